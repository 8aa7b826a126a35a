// The opponent's line-up rules, shared by the match core and the screen's opponent
// (match_ui/opponent.h): the opening hands, the tutorial's script, the upgrades toward the
// hand statistics of real players, and a fresh hand from the opponent tables. Every draw
// comes from the random source given, in the order the rules make them.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/random.h"
#include "rules/hand_encoding.h"

namespace hd {

// One stage of the statistics: per line-up position (0 the strongest) the mean rank of the
// hands players held there and the share of line-ups that had one.
struct LineUpPosition {
    float rank = 0.f;
    float rate = 0.f;
};
using LineUpStageStatistics = std::array<LineUpPosition, 7>;

// What the rules note on the way, for a log: an upgrade tried at a position (the hand it
// left there), a new position rolled in (its rate and roll), an upgrade that failed its roll.
struct LineUpNote {
    enum class Kind { Upgrade, NewPosition, UpgradeFailed } kind;
    Hand hand{0, 0};
    float rate = 0.f;
    float roll = 0.f;
};
using LineUpNotes = std::function<void(const LineUpNote&)>;  // may be empty

// A candidate hand: replaces the hand it grew from when `upgraded`, otherwise it waits to
// replace a weaker hand of the line-up.
struct HandUpgrade {
    bool upgraded = false;
    Hand hand{0, 0};
};

// The opening line-up: one of the fixed pairs of two hands.
void OpeningLineUp(std::vector<Hand>& hands, Random& random);
// The tutorial's scripted line-up at `stage`.
void ScriptedLineUp(std::vector<Hand>& hands, int stage);
// The hands of the line-up grown toward the statistics of this stage; new positions rolled
// in by their rate.
void UpgradeLineUp(std::vector<Hand>& hands, const LineUpStageStatistics& stage, int profileRank, Random& random,
                   const LineUpNotes& notes);
// A fresh hand from the opponent tables at `stage` and opponent level `level`: added while the
// line-up is shorter than the level, else put in place of its weakest hand when not weaker.
void AddTableHand(std::vector<Hand>& hands, int stage, int level, Random& random);
// The nearest hand toward `target` that a hand of `rank` and `high` can grow into.
HandUpgrade UpgradedHand(int rank, int high, float target, int profileRank, Random& random, const LineUpNotes& notes);
HandUpgrade ClosestHand(int rank, int high, float target, std::initializer_list<int> candidates, int profileRank,
                        Random& random, const LineUpNotes& notes);

}  // namespace hd
