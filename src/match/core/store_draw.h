// Which pool entry a store offer is: the one rule the match core and the screen's store
// (match_ui/card_store.cpp) draw by.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "match/core/match_tables.h"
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

// The card pool's entries: suit * 13 + pool number (card number - 2), then the joker.
inline constexpr int kPoolEntries = 53;
inline constexpr int kJokerPoolEntry = 52;
inline constexpr int kJokerPoolNumber = 13;

// The pool entry the next store offer takes: one of the entries below the draw bound of the
// stage and match level that `available(entry)` allows (none held, none offered yet),
// drawn by DrawStoreCandidate; none when no entry is left or the level has no bound.
template <class Available>
std::optional<int> DrawStoreEntry(int stage, int level, Available&& available, Random& random) {
    const int d = stage == 1 ? 0 : level - 1;
    if (d < 0 || d >= static_cast<int>(kStoreNumberBound.size())) return std::nullopt;
    const int bound = kStoreNumberBound[static_cast<std::size_t>(d)];
    std::array<int, kPoolEntries> candidates{};
    int count = 0;
    int joker = -1;
    for (int i = 0; i < kPoolEntries; ++i) {
        const int poolNumber = i == kJokerPoolEntry ? kJokerPoolNumber : i % 13;
        if (poolNumber < bound && available(i)) {
            if (i == kJokerPoolEntry) joker = count;
            candidates[static_cast<std::size_t>(count++)] = i;
        }
    }
    if (count == 0) return std::nullopt;
    return candidates[static_cast<std::size_t>(DrawStoreCandidate(count, joker, random))];
}

}  // namespace hd
