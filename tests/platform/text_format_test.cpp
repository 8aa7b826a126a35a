#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/text_format.h"

namespace hd {
namespace {

std::string Fmt(std::string_view f, std::vector<FormatArg> args) {
    std::string out;
    AppendComposite(out, f, args);
    return out;
}

TEST(TextFormat, CompositePlaceholders) {
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
        const char* expected;
    };
    // A placeholder that cannot be filled stays in the text as written: {2} with one argument,
    // {x}, and a brace that is never closed. 9.96 with one decimal carries to 10.0, and # then
    // drops the zero.
    const std::vector<Case> cases{
        {"Stage {0}", {5}, "Stage 5"},
        {"{1} beats {0}", {"Pair", "Triple"}, "Triple beats Pair"},
        {"{0:N0} gold", {1234567}, "1,234,567 gold"},
        {"{0:N0}", {-1234}, "-1,234"},
        {"{0:N0}", {999}, "999"},
        {"{0:N0}", {2853.5}, "2,854"},
        {"{0:D2}:{1:D2}", {7, 5}, "07:05"},
        {"{0:0.#}%", {12.25}, "12.3%"},
        {"{0:0.#}", {3.0}, "3"},
        {"{0:0.###}", {0.1f}, "0.1"},
        {"{0:0.###}", {2.0004}, "2"},
        {"{0:0.#}", {9.96}, "10"},
        {"{{0}} {0}", {1}, "{0} 1"},
        {"{2} missing", {1}, "{2} missing"},
        {"{x} {0", {1}, "{x} {0"},
        {"{0}", {1.5f}, "1.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fmt(c.format, c.args), c.expected) << c.format;
}

TEST(TextFormat, NumberHelpers) {
    EXPECT_EQ(FormatN0(std::int64_t{0}), "0");
    EXPECT_EQ(FormatN0(std::int64_t{1000}), "1,000");
    EXPECT_EQ(FormatN0(-0.4), "0");
    EXPECT_EQ(FormatDecimals(1.05, 1), "1.1");  // half away from zero on the decimal form
    // The double nearest to -2.55 lies slightly closer to zero, so rounding its binary value would
    // give -2.5.
    EXPECT_EQ(FormatDecimals(-2.55, 1), "-2.6");
    EXPECT_EQ(FormatDecimals(1e-7, 3), "0");
    EXPECT_EQ(FormatDecimals(1.5e20, 1), "150000000000000000000");
    EXPECT_EQ(FormatPadded(3, 2), "03");
    EXPECT_EQ(FormatPadded(123, 2), "123");
}

// Padding widths from the text are bounded: a huge or overflowing width pads to the cap,
// and the most negative integer keeps its sign and digits.
TEST(TextFormat, WidthsAreBounded) {
    // The cap counts digits without the sign: kMaxFormatWidth - 1 zeros and the 7 follow the
    // minus.
    const std::string capped = "-" + std::string(kMaxFormatWidth - 1, '0') + "7";
    struct Case {
        const char* format;
        FormatArg arg;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"{0:D1000000}", -7, capped},
        {"{0:D99999999999999999999999}", -7, capped},
        {"{0:D64}", -7, capped},
        {"{0:D-5}", 7, "7"},
        {"{0:D}", 7, "7"},
        {"{0:D3}", std::numeric_limits<long long>::min(), "-9223372036854775808"},
        {"{0:N0}", std::numeric_limits<long long>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) EXPECT_EQ(Fmt(c.format, {c.arg}), c.expected) << c.format;
    // 19 digits padded to 25 take six zeros. The magnitude, 2^63, does not fit a signed 64-bit
    // integer, so plain negation would overflow.
    EXPECT_EQ(FormatPadded(std::numeric_limits<std::int64_t>::min(), 25), "-0000009223372036854775808");
}

}  // namespace
}  // namespace hd
