/*
 * Checks how colour tags in a text become coloured runs, how stripping leaves just the visible
 * characters, and that escaping undoes the meaning of brackets. The table gives each text with the
 * runs expected from it: tags nest, "[-]" returns to the colour before, and anything that is not a
 * complete tag stays as text. The escape test then combines all three functions on the same
 * strings.
 */
#include <gtest/gtest.h>

#include "platform/markup.h"

namespace hd {
namespace {

struct MarkupCase {
    const char* text;
    std::vector<std::pair<std::string, std::uint32_t>> runs;  // text, rgb
};

class MarkupTest : public ::testing::TestWithParam<MarkupCase> {};

TEST_P(MarkupTest, SplitsIntoColouredRuns) {
    // The half alpha shows that a tag replaces red, green and blue while the alpha of the base
    // colour stays.
    const Color base = Color::FromRgb24(0xFFFFFF, 0.5f);
    auto runs = ParseMarkup(GetParam().text, base);
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same count.
    ASSERT_EQ(runs.size(), GetParam().runs.size()) << GetParam().text;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, GetParam().runs[i].first);
        EXPECT_EQ(runs[i].color, Color::FromRgb24(GetParam().runs[i].second, 0.5f)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkupTest,
    ::testing::Values(
        MarkupCase{"plain", {{"plain", 0xFFFFFF}}},
        MarkupCase{"a[FF0000]red[-]b", {{"a", 0xFFFFFF}, {"red", 0xFF0000}, {"b", 0xFFFFFF}}},
        MarkupCase{"[00ff00]g[0000FF]b[-]g[-]w", {{"g", 0x00FF00}, {"b", 0x0000FF}, {"g", 0x00FF00}, {"w", 0xFFFFFF}}},
        MarkupCase{"[-]extra close", {{"extra close", 0xFFFFFF}}},
        MarkupCase{"[GG0000]not a tag [b]x", {{"[GG0000]not a tag [b]x", 0xFFFFFF}}},
        MarkupCase{"unclosed [FF0000", {{"unclosed [FF0000", 0xFFFFFF}}},
        MarkupCase{"[FF0000]", {}},
        MarkupCase{"[[]FF0000]x[[]-]", {{"[FF0000]x[-]", 0xFFFFFF}}},
        MarkupCase{"[00FF00][[]-]g[-][[]", {{"[-]g", 0x00FF00}, {"[", 0xFFFFFF}}}));

TEST(MarkupStrip, RemovesOnlyTags) { EXPECT_EQ(StripMarkup("[FFD24A]Hand[-] Duel [x]"), "Hand Duel [x]"); }

// An escaped text shows exactly as written, in the colour around it, even inside markup.
TEST(MarkupEscape, EscapedTextsShowAsWritten) {
    const Color base = Color::FromRgb24(0xFFFFFF, 1.f);
    const std::string texts[] = {"[ff0000]x[-]", "[-][-]", "[[]", "[", "]", "[[ff0000]]", "plain", "",
                                 "[00ff00", "a[b]c", "\xff[-]\n[123456]"};
    for (const std::string& t : texts) {
        std::string escaped = EscapeMarkup(t);
        EXPECT_EQ(StripMarkup(escaped), t) << t;
        // The blue tag around the text exposes a failed escape: a live "[-]" inside would end the
        // blue early and split the run.
        auto runs = ParseMarkup("[0000FF]<" + escaped + ">[-]", base);
        ASSERT_EQ(runs.size(), 1u) << t;
        EXPECT_EQ(runs[0].text, "<" + t + ">");
        EXPECT_EQ(runs[0].color, Color::FromRgb24(0x0000FF, 1.f));
    }
}

}  // namespace
}  // namespace hd
