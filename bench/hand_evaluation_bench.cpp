// Speed of rules::EvaluateHand over plain card values, single thread: five loose cards of
// a deck, and grids mixing loose and combined cards (the same grids as the HandRank
// benchmarks). Each benchmark evaluates a rotating set of prepared grids and reports
// evaluations per second and heap allocations per evaluation (allocation_count.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mixed_grids.h"
#include "allocation_count.h"
#include "rules/card_notation.h"
#include "rules/hand_evaluation.h"

namespace hd {
namespace {

struct PlainGrid {
    std::array<rules::CardValue, 5> cards;
    std::size_t size = 0;
};

rules::CardValue ValueOf(const WrittenCard& w) { return {w.number, w.suit, w.hand, w.combined}; }

std::vector<PlainGrid> FiveCardHands(int count) {
    std::vector<rules::CardValue> deck;
    for (Suit suit : kAllSuits)
        for (int number = 2; number <= 14; ++number) deck.push_back({number, suit, {1, number}, false});
    std::mt19937 rng(20240601);
    std::vector<PlainGrid> grids;
    for (int i = 0; i < count; ++i) {
        std::shuffle(deck.begin(), deck.end(), rng);
        PlainGrid g;
        std::copy(deck.begin(), deck.begin() + 5, g.cards.begin());
        g.size = 5;
        grids.push_back(g);
    }
    return grids;
}

std::vector<PlainGrid> MixedGrids() {
    const auto& written = bench::kMixedGrids;
    std::vector<PlainGrid> grids;
    for (const char* w : written) {
        PlainGrid g;
        std::istringstream in(w);
        for (std::string token; in >> token;) g.cards[g.size++] = ValueOf(*ParseCardText(token, nullptr));
        grids.push_back(g);
    }
    return grids;
}

void Run(benchmark::State& state, const std::vector<PlainGrid>& grids) {
    const long long before = bench::AllocationCount();
    std::size_t i = 0;
    for (auto _ : state) {
        const PlainGrid& g = grids[i];
        benchmark::DoNotOptimize(rules::EvaluateHand({g.cards.data(), g.size}, {}));
        if (++i == grids.size()) i = 0;
    }
    const long long allocations = bench::AllocationCount() - before;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["allocs_per_eval"] =
        benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
    if (allocations != 0) state.SkipWithError("an evaluation allocated on the heap");
}

void BM_EvaluateHand_FiveLoose(benchmark::State& state) { Run(state, FiveCardHands(4096)); }
BENCHMARK(BM_EvaluateHand_FiveLoose);

void BM_EvaluateHand_Mixed(benchmark::State& state) { Run(state, MixedGrids()); }
BENCHMARK(BM_EvaluateHand_Mixed);

}  // namespace
}  // namespace hd
