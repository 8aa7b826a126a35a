// Speed of the merge-grid evaluator, and proof that an evaluation allocates nothing.
//
// Each benchmark puts a rotating set of prepared grids in turn on one match record (with
// the hand-name label and a log sink attached, as in a match), evaluates each, and reports
// evaluations per second and heap allocations per evaluation (allocation_count.h). A
// benchmark that sees an allocation reports an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mixed_grids.h"
#include "allocation_count.h"
#include "match_ui/card.h"
#include "match_ui/card_text.h"
#include "match_ui/match_state.h"
#include "platform/log.h"
#include "platform/widgets.h"

namespace hd {
namespace {

// Cards and the merge grids made of them, evaluated in turn on one match record (as in
// a match, where each evaluation follows a change of the grid).
struct Bench {
    MatchState match;
    Label name;
    Log log{0};  // a sink that keeps nothing: the line is formatted, not stored
    std::vector<std::unique_ptr<Card>> cards;
    std::vector<std::vector<WeakRef<Card>>> grids;

    Bench() {
        match.handRank.txt_CombineCard_Name = &name;
        match.handRank.log = &log;
    }
    Card& Make(const WrittenCard& s) {
        cards.push_back(std::make_unique<Card>());
        ApplyCardText(*cards.back(), s);
        return *cards.back();
    }
    void AddGrid(const std::vector<Card*>& grid) {
        grids.emplace_back();
        grids.back().reserve(match.grid_merge.capacity());
        for (Card* c : grid) grids.back().emplace_back(c);
    }
};

// A deck of 52 cards and random five-card hands of it.
void FiveCardHands(Bench& b, int count) {
    std::vector<Card*> deck;
    for (Suit suit : kAllSuits)
        for (int number = 2; number <= 14; ++number) {
            WrittenCard s;
            s.number = number;
            s.suit = suit;
            s.hand = {1, number};
            deck.push_back(&b.Make(s));
        }
    std::mt19937 rng(20240601);
    for (int i = 0; i < count; ++i) {
        std::shuffle(deck.begin(), deck.end(), rng);
        b.AddGrid({deck.begin(), deck.begin() + 5});
    }
}

// Grids mixing loose and combined cards, covering the combined-card rules.
void MixedGrids(Bench& b) {
    const auto& written = bench::kMixedGrids;
    for (const char* w : written) {
        std::vector<Card*> grid;
        std::istringstream in(w);
        for (std::string token; in >> token;) grid.push_back(&b.Make(*ParseCardText(token, nullptr)));
        b.AddGrid(grid);
    }
}

void Run(benchmark::State& state, Bench& b) {
    auto evaluate = [&](std::size_t i) {
        b.match.grid_merge.swap(b.grids[i]);  // no allocation: the vectors trade buffers
        benchmark::DoNotOptimize(b.match.handRank.GetHandRank());
        b.match.grid_merge.swap(b.grids[i]);
    };
    for (std::size_t i = 0; i < b.grids.size(); ++i) evaluate(i);  // warm: lists at working size

    const long long before = bench::AllocationCount();
    std::size_t i = 0;
    for (auto _ : state) {
        evaluate(i);
        if (++i == b.grids.size()) i = 0;
    }
    const long long allocations = bench::AllocationCount() - before;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["allocs_per_eval"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    if (allocations != 0) state.SkipWithError("an evaluation allocated on the heap");
}

void BM_GetHandRank_FiveLoose(benchmark::State& state) {
    Bench b;
    FiveCardHands(b, 4096);
    Run(state, b);
}
BENCHMARK(BM_GetHandRank_FiveLoose);

void BM_GetHandRank_Mixed(benchmark::State& state) {
    Bench b;
    MixedGrids(b);
    Run(state, b);
}
BENCHMARK(BM_GetHandRank_Mixed);

}  // namespace
}  // namespace hd
