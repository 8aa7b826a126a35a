// The fixed tables of a match, defined once: the match core draws and prices by them, and the
// screen's store, cards and opponent read the same ones.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "rules/hand_encoding.h"

namespace hd {

// A store offer is drawn below this pool number (card number - 2), by draw level.
inline constexpr std::array<int, 7> kStoreNumberBound{3, 6, 14, 14, 14, 14, 14};
// What a card is worth by pool number (card number - 2): its store price, its sale, and a
// combined card's value beside its rank.
inline constexpr std::array<int, 14> kCardValue{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 6};
// The opponent's level at stage s, read at min(s - 1, 16).
inline constexpr std::array<int, 17> kOpponentLevelByStage{2, 2, 3, 3, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 6, 7};
// The opponent's opening line-ups: two hands "R-H" joined by "_".
inline constexpr std::array<std::string_view, 15> kOpeningLineUps{
    "1-2_1-2", "1-2_1-3", "1-2_1-4", "1-3_1-3", "1-3_1-4", "1-4_1-4", "1-2_2-2", "1-2_2-3",
    "1-2_2-4", "1-3_2-2", "1-3_2-3", "1-3_2-4", "1-4_2-2", "1-4_2-3", "1-4_2-4"};
// The opponent's number bound by opponent level - 1 (13 keeps the joker out).
inline constexpr std::array<int, 7> kOpponentNumberBound{3, 6, 13, 13, 13, 13, 13};
// Percent chances of the opponent's combined ranks 2..10, one row per opponent level.
inline constexpr std::array<std::array<float, 9>, 7> kOpponentRankChances{{
    {100, 0, 0, 0, 0, 0, 0, 0, 0},
    {50, 50, 0, 0, 0, 0, 0, 0, 0},
    {30, 50, 20, 0, 0, 0, 0, 0, 0},
    {20, 30, 30, 20, 0, 0, 0, 0, 0},
    {10, 20, 30, 20, 10, 10, 0, 0, 0},
    {0, 10, 20, 30, 20, 10, 10, 0, 0},
    {0, 0, 10, 20, 30, 20, 10, 7, 3},
}};
// Percent per stage that the opponent's new hand is a combined one.
inline constexpr float kCombinedPercentPerStage = 15.f;

// The value of a card of `number` (2 … 14; the joker's pool number 13 is number 15); 0 for
// a number outside the table.
constexpr int CardValueOfNumber(int number) {
    return number >= 2 && number - 2 < static_cast<int>(kCardValue.size())
               ? kCardValue[static_cast<std::size_t>(number - 2)]
               : 0;
}

// What a combined card of hand `hand` sells for: its rank plus the value of its high card.
constexpr int CombinedCardValue(Hand hand) { return hand.rank + CardValueOfNumber(hand.high); }

constexpr int OpponentLevelAtStage(int stage) {
    return kOpponentLevelByStage[static_cast<std::size_t>(std::clamp(stage - 1, 0, 16))];
}

}  // namespace hd
