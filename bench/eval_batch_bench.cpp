// Throughput of `handduel eval --batch` in process: a prepared input of written grids
// (five loose cards of a deck, and mixed grids with combined cards) read from a string
// stream, the answers written to a stream that discards them; grids per second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mixed_grids.h"
#include "app/eval_command.h"

namespace hd {
namespace {

constexpr int kLines = 1 << 16;

std::string FiveCardInput() {
    std::vector<std::string> deck;
    for (const char* suit : {"d", "h", "c", "s"})
        for (const char* number : {"2", "3", "4", "5", "6", "7", "8", "9", "T", "J", "Q", "K", "A"})
            deck.push_back(std::string(number) + suit);
    std::mt19937 rng(20240601);
    std::string input;
    for (int i = 0; i < kLines; ++i) {
        std::shuffle(deck.begin(), deck.end(), rng);
        for (int k = 0; k < 5; ++k) input += deck[static_cast<std::size_t>(k)] + (k == 4 ? "\n" : " ");
    }
    return input;
}

std::string MixedInput() {
    const auto& written = bench::kMixedGrids;
    std::string input;
    for (int i = 0; i < kLines; ++i) input += std::string(written[i % std::size(written)]) + "\n";
    return input;
}

// Takes every character and keeps none, so that only the command is measured.
class DiscardBuffer : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void Run(benchmark::State& state, const std::string& input) {
    std::ostringstream err;
    DiscardBuffer discard;
    for (auto _ : state) {
        std::istringstream in(input);
        std::ostream out(&discard);
        benchmark::DoNotOptimize(RunEvalCommand({}, true, in, out, err));
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kLines);
}

void BM_EvalBatch_FiveLoose(benchmark::State& state) { Run(state, FiveCardInput()); }
BENCHMARK(BM_EvalBatch_FiveLoose)->Unit(benchmark::kMillisecond);

void BM_EvalBatch_Mixed(benchmark::State& state) { Run(state, MixedInput()); }
BENCHMARK(BM_EvalBatch_Mixed)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hd
