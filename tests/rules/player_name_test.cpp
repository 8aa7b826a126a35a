// Names typed into the rename popup: what is kept, what is dropped, where the cut falls,
// and when the popup may be closed.
#include <gtest/gtest.h>

#include <string>

#include "rules/player_name.h"

namespace hd {
namespace {

using rules::CleanPlayerName;

// Feeds raw byte strings to the name rules and checks the cleaned text, whether a name is long
// enough, and the character count. Cleaning and completeness work on what remains after dropping
// and trimming, while the count takes the bytes as given. This helper builds the long inputs that
// reach the 32-character limit; n of 0 gives an empty string.
std::string Repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Several bytes per character separate a cut by characters from one by bytes: 40 of these are 120
// bytes and must come out as 32 characters, 96 bytes.
const std::string kHan = "\xEA\xB9\x80";  // 김, three bytes

TEST(PlayerName, CleaningTypedNames) {
    struct Case {
        const char* what;
        std::string typed, clean;
    };
    // Order matters in the cut cases. Controls go before counting, so ten of them ahead of 32
    // letters cost nothing. Trimming must also follow the cut: 31 letters, a space and "yy" are
    // cut to 32 characters ending in the space, which then goes. The string with a nul needs its
    // explicit length, or it would end at "Ki".
    const Case cases[] = {
        {"empty", "", ""},
        {"plain", "Kim", "Kim"},
        {"spaces around", "  Kim  ", "Kim"},
        {"inner space kept", "Lee Min", "Lee Min"},
        {"tab and line break", "\tKim\r\n", "Kim"},
        {"controls inside", std::string("K\x07i\x1Bm\x7F", 6), "Kim"},
        {"line break inside", "Ki\nm", "Kim"},
        {"nul inside", std::string("Ki\0m", 4), "Kim"},
        {"C1 control", "Kim\xC2\x85", "Kim"},
        {"line separator", "Ki\xE2\x80\xA8m", "Kim"},
        {"right-to-left override", "\xE2\x80\xAEmiK", "miK"},
        {"ideographic spaces", "\xE3\x80\x80" + kHan + kHan + "\xE3\x80\x80", kHan + kHan},
        {"no-break spaces", "\xC2\xA0Kim\xC2\xA0", "Kim"},
        {"only invisible", "\xE2\x80\x8B\xEF\xBB\xBF\xE3\x85\xA4", ""},
        {"invisible inside kept", "K\xE2\x80\x8Bm", "K\xE2\x80\x8Bm"},
        {"invalid byte", "Ki\xFFm", "Kim"},
        {"overlong slash", "\xC0\xAF", ""},
        {"surrogate half", "Ki\xED\xA0\x80m", "Kim"},
        {"cut sequence at end", "Kim\xEA\xB9", "Kim"},
        {"markup left for display", "[FF0000]Red[-]", "[FF0000]Red[-]"},
        {"cut to 32 letters", std::string(40, 'x'), std::string(32, 'x')},
        {"cut to 32 characters, not bytes", Repeat(kHan, 40), Repeat(kHan, 32)},
        {"exactly 32 with spaces around", "  " + std::string(32, 'x') + "  ", std::string(32, 'x')},
        {"a space at the cut goes", std::string(31, 'x') + " yy", std::string(31, 'x')},
        {"controls do not count", Repeat("\x01", 10) + std::string(32, 'x'), std::string(32, 'x')},
        {"four-byte character", "\xF0\x9F\x82\xA1 ace", "\xF0\x9F\x82\xA1 ace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string clean = CleanPlayerName(c.typed);
        EXPECT_EQ(clean, c.clean);
        // Catches a space left at the end by the cut, since a second pass would trim it.
        EXPECT_EQ(CleanPlayerName(clean), clean);  // a clean name stays as it is
    }
}

TEST(PlayerName, CompleteFromTwoCharacters) {
    struct Case {
        std::string name;
        bool complete;
    };
    // Length is judged after cleaning: " a " has three characters but only one that counts. The
    // last literal is split because "a" is a hex digit and would otherwise extend the \x8B escape.
    const Case cases[] = {
        {"", false},         {"a", false},        {"ab", true},        {" a ", false},
        {"a b", true},       {kHan, false},       {kHan + kHan, true}, {"a\x01", false},
        {"a\xFF", false},    {"\xE2\x80\x8B" "a", false},
    };
    for (const Case& c : cases) EXPECT_EQ(rules::IsCompleteName(c.name), c.complete) << c.name;
}

TEST(PlayerName, CharacterCount) {
    EXPECT_EQ(rules::CharacterCount(""), 0u);
    EXPECT_EQ(rules::CharacterCount("abc"), 3u);
    EXPECT_EQ(rules::CharacterCount(kHan + "a"), 2u);
    // Nothing is dropped here, unlike in cleaning: each invalid byte counts as one character.
    EXPECT_EQ(rules::CharacterCount("\xFF\xFE"), 2u);
    EXPECT_EQ(rules::CharacterCount("\xEA\xB9"), 2u);  // a cut sequence: byte by byte
}

}  // namespace
}  // namespace hd
