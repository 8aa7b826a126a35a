// The match record: the running state of a match, one per match, created when the game
// scene starts and dropped with it. Its fixed tables are the core's (match/core/match_tables.h).
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "match_ui/card.h"
#include "match/core/match_core.h"
#include "match/core/match_tables.h"
#include "match/draw_card.h"
#include "match_ui/hand_rank.h"
#include "platform/node.h"
#include "rules/hand_encoding.h"
#include "rules/match_economy.h"

namespace hd {

class Slot;

enum class MatchPhase { NotStarted = -1, Preparation = 0, Battle = 1 };

class MatchState {
public:
    // Builds the tables, the initial state and the card pool. The evaluator writes to
    // the running engine's log when there is one.
    MatchState();
    // The evaluator and storepool point into this object: it stays where it was made.
    MatchState(const MatchState&) = delete;
    MatchState& operator=(const MatchState&) = delete;

    // The opponent's level at this stage.
    int OpponentLevel() const { return OpponentLevelAtStage(stage); }

    // ---- state ----------------------------------------------------------------------------------
    // 53 entries: suits 0..3 with pool numbers 0..12 each, then the joker (13, suit 0).
    // Never resized during a match, so pointers into it stay valid.
    std::vector<DrawCard> cardpool;
    std::vector<DrawCard*> storepool;  // entries of cardpool offered in the store
    HandRank handRank{*this};
    std::vector<WeakRef<Slot>> hand_player;
    std::vector<WeakRef<Slot>> hand_opponent;
    std::vector<WeakRef<Slot>> grid_draw;
    std::vector<WeakRef<Card>> grid_merge;  // cards on the merge grid, in grid order
    // Cards of the merge grid that the last found hand uses. Only ever names cards of
    // grid_merge: a card that leaves the grid or is destroyed leaves this list too.
    std::vector<WeakRef<Card>> remove_candidates;
    WeakRef<Slot> merged;
    WeakRef<Slot> player;
    WeakRef<Slot> opponent;
    int level = rules::kFirstMatchLevel;
    int exp = 0;
    int level_threshold = rules::MatchLevelThreshold(rules::kFirstMatchLevel);  // experience that leaves `level`
    int stage = 1;
    int gold = 5;
    int HP = 0;
    int HP_Opponent = 0;
    float time = MatchCore::kPreparationSeconds;
    float merge_time = MatchCore::kPreparationSeconds;
    int player_card_score = 1;
    int opponent_card_score = 1;
    int merge_price = 0;
    bool bGameStart = false;
    bool bBattleStart = false;
    MatchPhase phase = MatchPhase::NotStarted;
    bool bSelectCard = false;
    bool bSell = false;
    int winstreak = 0;
    int losestreak = 0;
    int base_income = 5;
    std::vector<Hand> player_hands;
    std::vector<Hand> opponent_hands;
    int total_earned = 5;

    // ---- merge grid membership ---------------------------------------------------------------
    bool OnMergeGrid(const Card& c) const;
    // Takes `c` off the merge grid; it leaves remove_candidates as well.
    void LeaveMergeGrid(Card& c);
    // Drops destroyed cards (and cards queued for destruction) from grid_merge, and from
    // remove_candidates every card that is no longer on the grid. The evaluation does the
    // same before anything else; code that consumes remove_candidates calls this first.
    void DropGoneCards();
};

}  // namespace hd
