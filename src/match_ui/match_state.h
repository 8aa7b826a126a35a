// The match record: the fixed tables of a match and its running state. One per match,
// created when the game scene starts and dropped with it.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "match_ui/card.h"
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

    // ---- tables (fixed) --------------------------------------------------------------------
    // The opponent's possible line-ups at stage 1: two hands "R-H" joined by "_".
    const std::array<std::string_view, 15> opponent_first_lineups{
        "1-2_1-2", "1-2_1-3", "1-2_1-4", "1-3_1-3", "1-3_1-4", "1-4_1-4", "1-2_2-2", "1-2_2-3",
        "1-2_2-4", "1-3_2-2", "1-3_2-3", "1-3_2-4", "1-4_2-2", "1-4_2-3", "1-4_2-4"};
    // Store draw bound by draw level: a pool entry is offered only below this pool number.
    const std::array<int, 7> store_number_bound{3, 6, 14, 14, 14, 14, 14};
    // The opponent's number bound by opponent level - 1 (13 keeps the joker out).
    const std::array<int, 7> opponent_number_bound{3, 6, 13, 13, 13, 13, 13};
    // Value of a card by pool number: store price, and part of a combined card's value.
    const std::array<int, 14> cardValueTable{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 6};
    // Percent chances of the opponent's combined ranks 2..10, one row per opponent level.
    const std::array<std::array<float, 9>, 7> opponent_rank_chances{{
        {100, 0, 0, 0, 0, 0, 0, 0, 0},
        {50, 50, 0, 0, 0, 0, 0, 0, 0},
        {30, 50, 20, 0, 0, 0, 0, 0, 0},
        {20, 30, 30, 20, 0, 0, 0, 0, 0},
        {10, 20, 30, 20, 10, 10, 0, 0, 0},
        {0, 10, 20, 30, 20, 10, 10, 0, 0},
        {0, 0, 10, 20, 30, 20, 10, 7, 3},
    }};
    // The opponent's level at stage s, read at min(s - 1, 16).
    const std::array<int, 17> opponent_level_by_stage{2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 7};
    int OpponentLevel() const {
        return opponent_level_by_stage[static_cast<std::size_t>(std::min(stage - 1, 16))];
    }
    // Percent per stage that the opponent's new hand is a combined one.
    const float opponent_combined_percent = 15.0f;

    // ---- state ----------------------------------------------------------------------------------
    // 53 entries: suits 0..3 with pool numbers 0..12 each, then the joker (13, suit 0).
    // Never resized during a match, so pointers into it stay valid.
    std::vector<DrawCard> cardpool;
    std::vector<DrawCard*> storepool;  // entries of cardpool offered in the store
    HandRank handRank{*this};
    std::vector<WeakRef<Slot>> hand_player;
    std::vector<WeakRef<Slot>> hand_enemy;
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
    float time = 30.0f;
    float merge_time = 30.0f;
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
    std::vector<Hand> enemy_hands;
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
