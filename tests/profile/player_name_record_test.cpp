// A name the rename popup cleaned is one the profile stores and reads back as it is:
// random typed input, cleaned, goes through the record without any repair on loading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/markup.h"
#include "profile/player_data.h"
#include "rules/player_name.h"

namespace hd {
namespace {

TEST(PlayerNameRecord, CleanedNamesLoadBackUnrepaired) {
    const std::vector<std::string> pieces = {
        " ", "\t", "\n", "\x7F", "\xC2\x85", "\xE3\x80\x80", "\xE2\x80\xAE", "\xE2\x80\x8B", "\xEA\xB9\x80",
        "\xF0\x9F\x82\xA1", "\xED\xA0\x80", "\xC0\xAF", "[FF0000]", "[-]", "[", "\"", "\\", "Kim", "x",
    };
    const auto seed = fuzz::Seed();
    fuzz::Source src(seed);
    const auto runs = fuzz::Runs(2'000);
    for (std::uint64_t input = 0; input < runs; ++input) {
        const std::string typed = src.Pieces(pieces, src.Below(60));
        const std::string name = rules::CleanPlayerName(typed);
        SCOPED_TRACE(fuzz::Trace(seed, input));
        ASSERT_LE(rules::CharacterCount(name), PlayerData::kMaxNameLength);
        ASSERT_EQ(rules::CleanPlayerName(name), name);

        PlayerData p;
        p.name = name;
        const DecodedProfile d = PlayerData::Decode(p.Encode());
        ASSERT_TRUE(d.data);
        EXPECT_FALSE(d.textRepaired);
        EXPECT_TRUE(d.clamped.empty());
        EXPECT_EQ(d.data->name, name);
        // Shown through the markup escape, the label shows exactly the name.
        EXPECT_EQ(StripMarkup(EscapeMarkup(name)), name);
    }
}

}  // namespace
}  // namespace hd
