// The merge-grid evaluation over plain card values: which hand the grid forms, which of
// its cards a combination uses, and which of those stay inside the new card as material.
//
// Pure: no engine objects, no match record, no allocation, no state. The caller passes
// the used list the previous evaluation left (as grid positions), because an evaluation
// that finds nothing to replace it with keeps it.
//
// Loose cards are grouped with bit masks over their numbers (one bit per number, one
// mask per "seen at least k times"), so card numbers must lie in 0 to 15 (2 to 14, the
// joker 15; a card made without a number has 0).
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "rules/hand_encoding.h"
#include "rules/suit.h"

namespace hd::rules {

// Most cards one evaluation takes (the merge grid holds at most five).
inline constexpr int kMaxEvaluatedCards = 8;
// Longest used list an evaluation produces or keeps.
inline constexpr int kMaxUsedCards = kMaxEvaluatedCards + 2;

// One card of the merge grid as the evaluation sees it.
struct CardValue {
    int number = 0;       // loose card: its number, 0 to 15
    Suit suit = Suit::Diamond;  // loose card: its suit
    Hand hand{0, 0};      // a combined card's {rank, high}; {1, number} for a loose card
    bool combined = false;  // a combined card enters as a unit, with hand only
};

struct Evaluation {
    // The found hand; {kRefused, 0} for more than two combined cards, {kNone, 0} for none.
    Hand hand{hands::kNone, 0};
    // Grid positions of the cards a combination uses, in list order. A refused evaluation
    // and one that finds no hand leave the previous list.
    std::array<std::uint8_t, kMaxUsedCards> used{};
    int usedCount = 0;
    // Bit i set: used[i] stays inside the new card as material (its high is the hand's
    // high); clear: it goes back to the card pool. Not set for a refused evaluation,
    // which marks nothing.
    std::uint32_t keptMask = 0;

    bool refused() const { return hand.rank == hands::kRefused; }
    bool kept(int i) const { return (keptMask >> i & 1u) != 0; }
    std::span<const std::uint8_t> usedCards() const { return {used.data(), static_cast<std::size_t>(usedCount)}; }
};

// Evaluates `grid` (cards in grid order, at most kMaxEvaluatedCards). `previousUsed`:
// the grid positions of the previous used list that are still on the grid, at most
// kMaxUsedCards of them.
Evaluation EvaluateHand(std::span<const CardValue> grid, std::span<const std::uint8_t> previousUsed);

}  // namespace hd::rules
