// What a match did, stage by stage and battle by battle: written as the match goes and
// read by tools that study many matches (the simulator's balance report). Nothing in the
// match reads it back, so keeping it changes no outcome.
#pragma once

#include <vector>

#include "rules/battle.h"
#include "rules/hand_encoding.h"

namespace hd {

enum class StageEnd { Undecided, Won, Drawn, Lost };

// One stage, as its preparation phase begins (after the income and the experience of the
// new stage), and how its battles ended.
struct StageRecord {
    int stage = 1;
    int opponentLevel = 1;  // the level the opponent's new hands are drawn at
    int gold = 0;
    int exp = 0;  // the match experience gathered so far
    int level = 0;
    StageEnd end = StageEnd::Undecided;  // until the stage's battles are counted
    bool operator==(const StageRecord&) const = default;
};

// One battle of two cards, from the player's side.
struct BattleRecord {
    int stage = 1;
    Hand player{};
    Hand opponent{};
    BattleResult result = BattleResult::Drawn;
    bool operator==(const BattleRecord&) const = default;
};

struct MatchHistory {
    std::vector<StageRecord> stages;
    std::vector<BattleRecord> battles;
    bool operator==(const MatchHistory&) const = default;
};

}  // namespace hd
