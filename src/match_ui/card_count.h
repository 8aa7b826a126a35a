// A group of loose cards that share one number or one suit, built during an evaluation.
#pragma once

#include <array>
#include <cassert>
#include <span>

#include "match_ui/card.h"

namespace hd {

// Most cards one evaluation handles. The merge grid holds at most five; the fixed
// capacity keeps the evaluation free of heap allocation.
inline constexpr int kEvalCapacity = 8;

class CardCount {
public:
    int value = 0;  // the shared number (number group) or suit (suit group)

    void countNumber(Card& c) {
        value = c.number;
        Append(c);
    }
    void countSuit(Card& c) {
        value = SuitIndex(c.suit);
        Append(c);
    }

    // The cards in the order they were added.
    std::span<Card* const> cards() const { return {cards_.data(), static_cast<std::size_t>(count_)}; }
    int size() const { return count_; }

private:
    void Append(Card& c) {
        assert(count_ < kEvalCapacity);
        cards_[static_cast<std::size_t>(count_++)] = &c;
    }

    std::array<Card*, kEvalCapacity> cards_;
    int count_ = 0;
};

}  // namespace hd
