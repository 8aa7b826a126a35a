// The hand encoding every card carries: {rank, high}, and the names of the ranks.
#pragma once

#include <compare>
#include <string_view>

namespace hd {

namespace hands {
inline constexpr int kRefused = -1;  // more than two combined cards on the merge grid
inline constexpr int kNone = 0;
inline constexpr int kSingle = 1;
inline constexpr int kPair = 2;
inline constexpr int kTwoPair = 3;
inline constexpr int kTriple = 4;
inline constexpr int kStraight = 5;
inline constexpr int kFlush = 6;
inline constexpr int kFullHouse = 7;
inline constexpr int kFourCard = 8;
inline constexpr int kStraightFlush = 9;
inline constexpr int kStraightFlushKing = 10;  // 9-10-J-Q-K of one suit
}  // namespace hands

// A hand's rank (one of hands::k*) and its high number (card numbers 2 to 14, the ace 14).
// Hands compare by rank, then by high; there are no kickers and no suit order.
struct Hand {
    int rank = hands::kNone;
    int high = 0;
    friend constexpr auto operator<=>(const Hand&, const Hand&) = default;
};

// The name the hand-name label shows for a rank; empty for ranks without a name.
constexpr std::string_view HandName(int rank) {
    switch (rank) {
        case hands::kPair: return "Pair";
        case hands::kTwoPair: return "2 Pair";
        case hands::kTriple: return "Triple";
        case hands::kStraight: return "Straight";
        case hands::kFlush: return "Flush";
        case hands::kFullHouse: return "FullHouse";
        case hands::kFourCard: return "FourCard";
        case hands::kStraightFlush:
        case hands::kStraightFlushKing: return "STFlush";
        default: return "";
    }
}

}  // namespace hd
