// `handduel eval`: answers per grid, batches, malformed grids and the written card forms.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/eval_command.h"
#include "rules/card_notation.h"

namespace hd {
namespace {

// What one call leaves behind. The tests below expect status 0 when all is answered, 1 for a
// malformed grid or answers that cannot be written, and 2 for a wrong use of the options.
struct EvalRun {
    int status;
    std::string out;
    std::string err;
};

EvalRun Eval(const std::vector<std::string>& cards, bool batch = false, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    int status = RunEvalCommand(cards, batch, in, out, err);
    return {status, out.str(), err.str()};
}

// getline yields no extra empty line after a final line break, so the size is the number of
// answers, while an empty answer in the middle would still be counted.
std::vector<std::string> Lines(const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(EvalCommandTest, OneGrid) {
    EvalRun r = Eval({"9h", "9d", "9c", "4s", "4d"});
    EXPECT_EQ(r.status, 0);
    // The lists hold positions in the grid, not cards: all five make the full house, but only the
    // nines at 0, 1 and 2 are kept.
    EXPECT_EQ(r.out, "{\"rank\":7,\"high\":9,\"name\":\"FullHouse\",\"used\":[0,1,2,3,4],\"keep\":[0,1,2]}\n");
    EXPECT_EQ(r.err, "");
}

TEST(EvalCommandTest, WrittenForms) {
    // 10h and Th are the same card written two ways. The numbers 10, 11, 12, 13, 10 make no
    // straight, so the flush decides, and the king at position 3 is kept.
    EXPECT_EQ(Eval({"10h", "jh", "QH", "Kh", "Th"}).out,
              "{\"rank\":6,\"high\":13,\"name\":\"Flush\",\"used\":[0,1,2,3,4],\"keep\":[3]}\n");
    // Two positions make a triple, since [2-8] alone supplies two of the three eights.
    EXPECT_EQ(Eval({"[2-8]", "8d"}).out, "{\"rank\":4,\"high\":8,\"name\":\"Triple\",\"used\":[0,1],\"keep\":[0,1]}\n");
    EXPECT_EQ(Eval({}).out, "{\"rank\":0,\"high\":0,\"name\":\"\",\"used\":[],\"keep\":[]}\n");
}

TEST(EvalCommandTest, BatchAnswersEveryLineOnAFreshRecord) {
    EvalRun r = Eval({}, true,
                 "7h 7s\n"
                 "7h Kd\n"
                 "\n"
                 "7h \"x\n"
                 "2h 3h 4h 5h 6h 7h\n"
                 "[2-5] [2-7] [4-9]\r\n"
                 "Ah 2d 3c 4s 5h");
    // The two malformed lines are enough for status 1, yet the lines around them are answered, the
    // last one without a line break too.
    EXPECT_EQ(r.status, 1);
    auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "{\"rank\":2,\"high\":7,\"name\":\"Pair\",\"used\":[1,0],\"keep\":[1,0]}");
    // Nothing of the line before carries over: no stale cards listed.
    EXPECT_EQ(lines[1], "{\"rank\":0,\"high\":0,\"name\":\"\",\"used\":[],\"keep\":[]}");
    EXPECT_EQ(lines[2], lines[1]);  // an empty line is an empty grid
    auto error = nlohmann::json::parse(lines[3]);
    // The token itself starts with a quote, so it shows two in a row once the JSON is parsed.
    EXPECT_EQ(error["error"], "bad card \"\"x\": number must be 2-9, T or 10, J, Q, K or A");
    EXPECT_EQ(nlohmann::json::parse(lines[4])["error"], "a merge grid holds at most 5 cards");
    // Rank -1 is still an answer, not an error: the line parsed, and its \r did no harm.
    EXPECT_EQ(lines[5], "{\"rank\":-1,\"high\":0,\"name\":\"\",\"used\":[],\"keep\":[]}");
    // The ace counts low here, so the high card is the five at position 4.
    EXPECT_EQ(lines[6], "{\"rank\":5,\"high\":5,\"name\":\"Straight\",\"used\":[0,1,2,3,4],\"keep\":[4]}");
}

// Memory never grows with a line: an over-long line gets one short error and the lines
// after it are answered; a long token is quoted only in part.
TEST(EvalCommandTest, OverLongLinesAndTokensGetOneShortError) {
    struct Case {
        const char* name;
        std::string line;
        const char* error;  // a fragment of the line's answer
    };
    const Case cases[] = {
        {"10 MB of cards", [] {
             std::string s;
             while (s.size() < (10u << 20)) s += "7h ";
             return s;
         }(), "line longer than 4096 bytes"},
        {"10 MB of NUL bytes", std::string(10u << 20, '\0'), "line longer than 4096 bytes"},
        {"a line just too long", std::string(4097, 'x'), "line longer than 4096 bytes"},
        {"a long token", std::string(3000, 'Q') + "h", "bad card \"QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ...\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The long line is tried both with a line after it (three answers) and as the unterminated
        // end of the input (two answers).
        for (const char* end : {"\n", ""}) {
            const std::string input = "7h 7s\n" + c.line + end + (*end ? "Kd Kh\n" : "");
            EvalRun r = Eval({}, true, input);
            EXPECT_EQ(r.status, 1);
            const auto lines = Lines(r.out);
            ASSERT_EQ(lines.size(), *end ? 3u : 2u);
            EXPECT_LT(lines[1].size(), 200u);
            // Falls back to an empty text when the line was answered as a grid, so the next check
            // fails with a message instead of throwing.
            const std::string error = nlohmann::json::parse(lines[1]).value("error", "");
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            if (*end) {
                EXPECT_EQ(nlohmann::json::parse(lines[2])["name"], "Pair");
            }
        }
    }
    // A line of the longest length taken is still read.
    EvalRun r = Eval({}, true, "7h" + std::string(4094, ' ') + "\n");
    // 2 + 4094 bytes is exactly 4096, one less than the refused line above. A lone card has an
    // empty name, while an error object would give null here and fail.
    EXPECT_EQ(nlohmann::json::parse(r.out)["name"], "");
}

TEST(EvalCommandTest, MalformedCards) {
    const char* bad[] = {"1h", "Xd", "7x", "7", "", "[2-8", "[1-8]", "[11-8]", "[2-15]", "[2-K]", "[-]", "77h"};
    for (const char* token : bad) {
        std::string error;
        EXPECT_FALSE(ParseCardText(token, &error)) << token;
        EXPECT_NE(error.find("bad card"), std::string::npos) << token;
    }
    EvalRun r = Eval({"7h", "Zz"});
    // A malformed grid is answered on the normal output as a JSON error, with status 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(nlohmann::json::parse(r.out)["error"], "bad card \"Zz\": number must be 2-9, T or 10, J, Q, K or A");
}

// A stream that accepts nothing, as standard output on a full disk.
class FullBuffer : public std::streambuf {
protected:
    // Both ways into the buffer refuse, single characters and blocks, so the stream fails however
    // the answer is written.
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(EvalCommandTest, AnswersThatCannotBeWrittenFailTheRun) {
    for (bool batch : {false, true}) {
        FullBuffer full;
        std::ostream out(&full);
        std::istringstream in("7h 7s\n");
        std::ostringstream err;
        // The batch run gets no cards, because cards together with a batch end in status 2 and
        // would hide the write failure.
        EXPECT_EQ(RunEvalCommand(batch ? std::vector<std::string>{} : std::vector<std::string>{"7h"}, batch, in, out, err),
                  1)
            << batch;
        EXPECT_NE(err.str().find("cannot write"), std::string::npos) << err.str();
    }
}

TEST(EvalCommandTest, BatchTakesNoCardArguments) {
    EvalRun r = Eval({"7h"}, true, "7h 7s\n");
    // The input line is valid, but nothing is answered: the wrong use is reported on the error
    // stream alone.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--batch"), std::string::npos);
}

}  // namespace
}  // namespace hd
