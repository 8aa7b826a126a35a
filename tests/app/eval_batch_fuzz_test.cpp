// Seeded random input for `handduel eval --batch`: random lines of cards, near-cards,
// brackets, separators and bytes. Whatever the input: no crash, one JSON object per input
// line (an answer or an error), each line answered as if it were alone, and status 1
// exactly when some line was malformed. HANDDUEL_FUZZ_RUNS raises the number of inputs
// (default 300), HANDDUEL_FUZZ_SEED picks the seed (a failure names seed and input).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "../fuzz_support.h"
#include "app/eval_command.h"

namespace hd {
namespace {

const std::vector<std::string> kCards = {"7h", "7s", "7d", "Kd", "Kh", "Ac", "10h", "Td", "jh", "QS", "2c",
                                         "3c", "4c", "5c", "6c", "9d", "[2-8]", "[10-14]", "[2-5]", "[9-13]"};
const std::vector<std::string> kPieces = {
    "7h", "Kd", "[2-8]", "10h",
    // near-cards
    "1h", "7", "h", "77h", "[2-8", "2-8]", "[1-8]", "[11-8]", "[2-15]", "[-]", "[]", "[[2-8]]", "[2-8]]", "[2--8]",
    "[+2-8]", "[2-0x8]", "[99999999999999999999-8]", "10", "100h", "\"x", "\\", "{}", "\xe2\x99\xa5", "\xff",
    "\xed\xa0\x80", "\xc3",
    // separators and line breaks inside a line
    " ", "  ", "\t", "\r", "\v", "\f", std::string(1, '\0')};

// Lines as the batch reads them: split at '\n', a last line without one counted when it
// is not empty.
std::vector<std::string> InputLines(const std::string& input) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = input.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(input.substr(start, nl - start));
    if (start < input.size()) lines.push_back(input.substr(start));
    return lines;
}

std::vector<std::string> OutputLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

struct BatchRun {
    int status;
    std::string out;
    std::string err;
};

BatchRun Batch(const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out, err;
    int status = RunEvalCommand({}, true, in, out, err);
    return {status, out.str(), err.str()};
}

std::string RandomLine(fuzz::Source& source) {
    if (source.OneIn(40)) return std::string(1000 + source.Below(70000), source.OneIn(2) ? 'h' : ' ');
    std::string line;
    if (source.OneIn(2)) {  // a grid of real cards, sometimes one too many
        const std::size_t cards = source.Below(7);
        for (std::size_t c = 0; c < cards; ++c) {
            if (c > 0) line += ' ';
            line += source.Pick(kCards);
        }
        return line;
    }
    const std::size_t tokens = source.Below(9);
    for (std::size_t t = 0; t < tokens; ++t) {
        if (t > 0) line += source.OneIn(3) ? "\t" : " ";
        line += source.OneIn(6) ? source.Bytes(1 + source.Below(4)) : source.Pick(kPieces);
    }
    return line;
}

TEST(EvalBatchFuzz, EveryLineGetsOneAnswerAndTheStatusTellsOfErrors) {
    const std::uint64_t runs = fuzz::Runs(300);
    const std::uint64_t seed = fuzz::Seed();
    fuzz::Source source(seed);
    for (std::uint64_t i = 0; i < runs; ++i) {
        SCOPED_TRACE(fuzz::Trace(seed, i));
        std::string input;
        const std::size_t lines = source.Below(12);
        for (std::size_t l = 0; l < lines; ++l) {
            input += RandomLine(source);
            if (l + 1 < lines || source.OneIn(2)) input += source.OneIn(5) ? "\r\n" : "\n";
        }
        if (source.OneIn(10)) input += source.Bytes(source.Below(64));  // a raw tail

        const std::vector<std::string> in = InputLines(input);
        const BatchRun r = Batch(input);
        EXPECT_EQ(r.err, "");
        const std::vector<std::string> out = OutputLines(r.out);
        ASSERT_EQ(out.size(), in.size()) << r.out;
        bool anyError = false;
        for (std::size_t l = 0; l < out.size(); ++l) {
            auto answer = nlohmann::json::parse(out[l], nullptr, false);
            ASSERT_TRUE(answer.is_object()) << "line " << l << ": " << out[l];
            if (answer.contains("error")) {
                anyError = true;
                EXPECT_TRUE(answer["error"].is_string()) << out[l];
                EXPECT_EQ(answer.size(), 1u) << out[l];
            } else {
                for (const char* key : {"rank", "high", "name", "used", "keep"})
                    EXPECT_TRUE(answer.contains(key)) << key << " in " << out[l];
                EXPECT_LE(answer["keep"].size(), answer["used"].size()) << out[l];
                for (const auto& position : answer["used"]) {
                    EXPECT_GE(position.get<int>(), 0) << out[l];
                    EXPECT_LT(position.get<int>(), 5) << out[l];
                }
            }
            // A fresh record per line: the same answer as the line alone.
            EXPECT_EQ(Batch(in[l] + "\n").out, out[l] + "\n") << "line " << l;
        }
        EXPECT_EQ(r.status, anyError ? 1 : 0);
    }
}

}  // namespace
}  // namespace hd
