/*
 * Fills the card pool and keeps the two merge grid lists in step. Cards are matched by address
 * through weak references, so a destroyed card matches nothing until DropGoneCards removes its
 * entry.
 */
#include "match_ui/match_state.h"

#include <algorithm>

#include "match/core/store_draw.h"
#include "services/app_context.h"
#include "platform/engine.h"

namespace hd {

namespace {
constexpr int kSuits = 4;
constexpr int kNumbersPerSuit = 13;  // pool numbers 0..12
// A merge grid holds at most five cards; the lists never grow past this reserve.
constexpr std::size_t kGridReserve = 8;
}  // namespace

MatchState::MatchState() {
    // 4 * 13 + 1 = 53 entries, reserved at once so that filling the pool does not reallocate.
    cardpool.reserve(kSuits * kNumbersPerSuit + 1);
    for (Suit suit : kAllSuits)
        for (int n = 0; n < kNumbersPerSuit; ++n) cardpool.emplace_back(suit, n);
    cardpool.emplace_back(Suit::Diamond, kJokerPoolNumber);

    grid_merge.reserve(kGridReserve);
    remove_candidates.reserve(kGridReserve);
}

bool MatchState::OnMergeGrid(const Card& c) const {
    return std::any_of(grid_merge.begin(), grid_merge.end(),
                       [&](const WeakRef<Card>& r) { return r.get() == &c; });
}

void MatchState::LeaveMergeGrid(Card& c) {
    std::erase_if(grid_merge, [&](const WeakRef<Card>& r) { return r.get() == &c; });
    std::erase_if(remove_candidates, [&](const WeakRef<Card>& r) { return r.get() == &c; });
}

void MatchState::DropGoneCards() {
    std::erase_if(grid_merge, [](const WeakRef<Card>& r) {
        const Card* c = r.get();
        return !c || c->Gone();
    });
    // Must run after grid_merge is purged: membership is tested against that list, so a card just
    // dropped there goes here too.
    std::erase_if(remove_candidates, [this](const WeakRef<Card>& r) {
        const Card* c = r.get();
        return !c || !OnMergeGrid(*c);
    });
}

}  // namespace hd
