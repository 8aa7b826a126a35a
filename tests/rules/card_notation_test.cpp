// The written card forms: the common forms read at once and every other token read step
// by step must agree, on the card and on the exact message of a malformed one.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "rules/card_notation.h"

namespace hd {
namespace {

struct TokenCase {
    std::string_view token;
    // A card: its values; otherwise `why`, the end of the message.
    bool valid;
    rules::CardValue card;
    std::string_view why;
};

const TokenCase kTokens[] = {
    // loose cards, both cases, and 10 in both spellings
    {"7h", true, {7, Suit::Heart, {1, 7}, false}, ""},
    {"2d", true, {2, Suit::Diamond, {1, 2}, false}, ""},
    {"As", true, {14, Suit::Spade, {1, 14}, false}, ""},
    {"kC", true, {13, Suit::Club, {1, 13}, false}, ""},
    {"Td", true, {10, Suit::Diamond, {1, 10}, false}, ""},
    {"10H", true, {10, Suit::Heart, {1, 10}, false}, ""},
    {"1h", false, {}, "number must be 2-9, T or 10, J, Q, K or A"},
    {"0h", false, {}, "number must be 2-9, T or 10, J, Q, K or A"},
    {"11h", false, {}, "number must be 2-9, T or 10, J, Q, K or A"},
    {"10", false, {}, "number must be 2-9, T or 10, J, Q, K or A"},
    {"7x", false, {}, "suit must be d, h, c or s"},
    {"10x", false, {}, "suit must be d, h, c or s"},
    {"7", false, {}, "expected a number (2-9, T, J, Q, K, A) and a suit (d, h, c, s)"},
    // combined cards at and past the ends of their ranges, with leading zeros
    {"[2-8]", true, {8, Suit::Diamond, {2, 8}, true}, ""},
    {"[10-14]", true, {14, Suit::Diamond, {10, 14}, true}, ""},
    {"[2-2]", true, {2, Suit::Diamond, {2, 2}, true}, ""},
    {"[02-08]", true, {8, Suit::Diamond, {2, 8}, true}, ""},
    {"[002-8]", true, {8, Suit::Diamond, {2, 8}, true}, ""},
    {"[1-8]", false, {}, "hand rank must be 2 to 10"},
    {"[11-8]", false, {}, "hand rank must be 2 to 10"},
    {"[2-1]", false, {}, "high must be 2 to 14"},
    {"[2-15]", false, {}, "high must be 2 to 14"},
    {"[2--8]", false, {}, "high must be 2 to 14"},  // a high of -8
    {"[-2-8]", false, {}, "a combined card is written [R-H] with decimal R and H"},
    {"[2-8-9]", false, {}, "a combined card is written [R-H] with decimal R and H"},
    {"[ 2-8]", false, {}, "a combined card is written [R-H] with decimal R and H"},
    {"[+2-8]", false, {}, "a combined card is written [R-H] with decimal R and H"},
    {"[2-8", false, {}, "a combined card is written [R-H]"},
    {"[28]", false, {}, "a combined card is written [R-H]"},
};

TEST(CardNotationTest, EveryReadingAgreesOnCardsAndMessages) {
    for (const TokenCase& c : kTokens) {
        SCOPED_TRACE(std::string(c.token));
        std::string textError, valueError;
        const auto written = ParseCardText(c.token, &textError);
        rules::CardValue value{-1, static_cast<Suit>(0xFF), {-1, -1}, false};  // no suit: shows a field left unwritten
        const bool read = ParseCardValue(c.token, value, &valueError);
        ASSERT_EQ(written.has_value(), c.valid);
        ASSERT_EQ(read, c.valid);
        if (c.valid) {
            EXPECT_EQ(written->number, c.card.number);
            EXPECT_EQ(written->suit, c.card.suit);
            EXPECT_EQ(written->hand, c.card.hand);
            EXPECT_EQ(written->combined, c.card.combined);
            EXPECT_EQ(value.number, c.card.number);
            EXPECT_EQ(value.suit, c.card.suit);
            EXPECT_EQ(value.hand, c.card.hand);
            EXPECT_EQ(value.combined, c.card.combined);
        } else {
            const std::string want = "bad card \"" + std::string(c.token) + "\": " + std::string(c.why);
            EXPECT_EQ(textError, want);
            EXPECT_EQ(valueError, want);
        }
    }
}

}  // namespace
}  // namespace hd
