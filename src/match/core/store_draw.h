// Which candidate a store offer is: the one rule the match core and the screen's store
// (match_ui/card_store.cpp) draw by.
#pragma once

#include "platform/random.h"

namespace hd {

// The joker takes the place of any of the first ten candidates of a draw.
inline constexpr int kJokerOfferDraws = 10;

// Draws one of `count` candidates (at least one); `jokerIndex` is the joker's position among
// them, or -1 without one. The joker comes up through the first ten draws only
// (min(10, count) / count of the time); a draw past them that falls on the joker's own
// place takes one of the others instead. Returns the position drawn.
inline int DrawStoreCandidate(int count, int jokerIndex, Random& random) {
    const int drawn = random.Range(0, count);
    if (jokerIndex >= 0 && drawn < (count < kJokerOfferDraws ? count : kJokerOfferDraws)) return jokerIndex;
    if (drawn != jokerIndex) return drawn;
    const int other = random.Range(0, count - 1);
    return other < jokerIndex ? other : other + 1;
}

}  // namespace hd
