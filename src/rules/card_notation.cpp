/*
 * Turns a written card token into its number, suit and hand. Both public readers try a
 * table-driven quick path first; what it declines goes through a slower parse that either finds
 * the token valid after all or words the reason it is not. The two paths must agree on every token
 * both accept, so a change to the notation belongs in both. On success the error string is left as
 * it was.
 */
#include "rules/card_notation.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

namespace hd {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The whole of `s` must be one decimal int: "8x" stops early, "+8" does not start, and an
// overflowing value sets `ec`. A minus sign does parse, so callers check the range.
std::optional<int> ParseInt(std::string_view s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::optional<int> ParseNumber(std::string_view s) {
    if (s == "10") return 10;
    if (s.size() != 1) return std::nullopt;
    char c = Lower(s[0]);
    if (c >= '2' && c <= '9') return c - '0';
    switch (c) {
        case 't': return 10;
        case 'j': return 11;
        case 'q': return 12;
        case 'k': return 13;
        case 'a': return 14;
        default: return std::nullopt;
    }
}

std::optional<Suit> ParseSuit(char c) {
    switch (Lower(c)) {
        case 'd': return Suit::Diamond;
        case 'h': return Suit::Heart;
        case 'c': return Suit::Club;
        case 's': return Suit::Spade;
        default: return std::nullopt;
    }
}

// Numbers (0: none) and suits (-1: none) by character, for the common forms read at once.
constexpr auto kNumberOf = [] {
    // Zero-filled, so every character not set below reads as no number.
    std::array<std::int8_t, 256> numbers{};
    for (char c = '2'; c <= '9'; ++c) numbers[static_cast<unsigned char>(c)] = static_cast<std::int8_t>(c - '0');
    for (auto [c, n] : {std::pair{'t', 10}, {'j', 11}, {'q', 12}, {'k', 13}, {'a', 14}}) {
        numbers[static_cast<unsigned char>(c)] = static_cast<std::int8_t>(n);
        numbers[static_cast<unsigned char>(c - 'a' + 'A')] = static_cast<std::int8_t>(n);
    }
    return numbers;
}();
constexpr auto kSuitOf = [] {
    std::array<std::int8_t, 256> suits{};
    suits.fill(-1);
    for (auto [c, s] : {std::pair{'d', Suit::Diamond}, {'h', Suit::Heart}, {'c', Suit::Club}, {'s', Suit::Spade}}) {
        suits[static_cast<unsigned char>(c)] = static_cast<std::int8_t>(SuitIndex(s));
        suits[static_cast<unsigned char>(c - 'a' + 'A')] = static_cast<std::int8_t>(SuitIndex(s));
    }
    return suits;
}();

// One or two decimal digits at `p` up to `end`; -1 for anything else.
int SmallDecimal(const char* p, const char* end) {
    // A character below '0' wraps to a huge unsigned value, so one comparison checks both ends.
    const auto digit = [](char c) { return static_cast<unsigned>(c - '0') <= 9u; };
    if (end - p == 1 && digit(p[0])) return p[0] - '0';
    if (end - p == 2 && digit(p[0]) && digit(p[1])) return (p[0] - '0') * 10 + (p[1] - '0');
    return -1;
}

// The common forms of valid cards ("7h", "10d", "[2-8]"), read without the steps that
// name a fault; false for every other token, valid or not.
bool ParseCommonCard(std::string_view token, rules::CardValue& card) {
    // Through unsigned char, since a plain char may be negative for bytes above 127 and would
    // index outside the tables.
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(token[i]); };
    if (token.size() == 2 || (token.size() == 3 && token[0] == '1' && token[1] == '0')) {
        const int number = token.size() == 2 ? kNumberOf[at(0)] : 10;
        const int suit = kSuitOf[at(token.size() - 1)];
        // `card` is written only after the checks, so a false return leaves it untouched.
        if (number == 0 || suit < 0) return false;
        card.number = number;
        // Undoes SuitIndex, so this relies on the index being the enumerator's own value.
        card.suit = static_cast<Suit>(suit);
        card.hand = {hands::kSingle, number};
        card.combined = false;
        return true;
    }
    // From "[2-8]" at 5 characters to "[10-14]" at 7.
    if (token.size() < 5 || token.size() > 7 || token.front() != '[' || token.back() != ']') return false;
    const char* const inner = token.data() + 1;
    const char* const end = token.data() + token.size() - 1;
    // The rank needs at least one character, so the search starts at the second. For "[10-14]" it
    // stops after "10", giving rank 10 and high 14; without a dash it reaches `end` and the high
    // becomes -1.
    const char* dash = inner + 1;
    while (dash < end && *dash != '-') ++dash;
    const int rank = SmallDecimal(inner, dash);
    const int high = dash < end ? SmallDecimal(dash + 1, end) : -1;
    if (rank < hands::kPair || rank > hands::kStraightFlushKing || high < 2 || high > 14) return false;
    card.number = high;
    // The same suit a WrittenCard has by default, so both paths give a combined card equal values.
    card.suit = Suit::Diamond;
    card.hand = {rank, high};
    card.combined = true;
    return true;
}

// A token as an error message quotes it: at most kMaxEchoedToken bytes, cut at a
// character's start, then "...", so a message never grows with its input.
std::string EchoedToken(std::string_view token) {
    if (token.size() <= kMaxEchoedToken) return std::string(token);
    // Index of the first byte dropped. It steps back over UTF-8 continuation bytes (10xxxxxx): a
    // three-byte character starting at byte 31 is left out whole, and 31 bytes are kept.
    std::size_t cut = kMaxEchoedToken;
    while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80) --cut;
    return std::string(token.substr(0, cut)) + "...";
}

}  // namespace

std::optional<WrittenCard> ParseCardText(std::string_view token, std::string* error) {
    if (rules::CardValue card; ParseCommonCard(token, card)) {
        WrittenCard written;
        written.combined = card.combined;
        written.number = card.number;
        written.suit = card.suit;
        written.hand = card.hand;
        return written;
    }
    auto fail = [&](std::string why) -> std::optional<WrittenCard> {
        if (error) *error = "bad card \"" + EchoedToken(token) + "\": " + why;
        return std::nullopt;
    };
    if (!token.empty() && token.front() == '[') {
        if (token.back() != ']') return fail("a combined card is written [R-H]");
        // A lone "[" has already failed the check for "]", so the size is at least 2 and the
        // subtraction cannot wrap.
        std::string_view inner = token.substr(1, token.size() - 2);
        // Splits at the first dash: "[2--3]" gives a high of -3, which the range check refuses,
        // and "[-2-8]" gives an empty rank, which ParseInt refuses.
        auto dash = inner.find('-');
        if (dash == std::string_view::npos) return fail("a combined card is written [R-H]");
        auto rank = ParseInt(inner.substr(0, dash));
        auto high = ParseInt(inner.substr(dash + 1));
        if (!rank || !high) return fail("a combined card is written [R-H] with decimal R and H");
        if (*rank < hands::kPair || *rank > hands::kStraightFlushKing) return fail("hand rank must be 2 to 10");
        if (*high < 2 || *high > 14) return fail("high must be 2 to 14");
        WrittenCard s;
        s.combined = true;
        s.number = *high;
        s.hand = {*rank, *high};
        return s;
    }
    if (token.size() < 2) return fail("expected a number (2-9, T, J, Q, K, A) and a suit (d, h, c, s)");
    // All but the last character is the number, which lets "10d" through with its two digits.
    auto number = ParseNumber(token.substr(0, token.size() - 1));
    if (!number) return fail("number must be 2-9, T or 10, J, Q, K or A");
    auto suit = ParseSuit(token.back());
    if (!suit) return fail("suit must be d, h, c or s");
    WrittenCard s;
    s.number = *number;
    s.suit = *suit;
    s.hand = {hands::kSingle, *number};
    return s;
}

bool ParseCardValue(std::string_view token, rules::CardValue& card, std::string* error) {
    if (ParseCommonCard(token, card)) return true;
    // Reached by faulty tokens and by valid ones the quick path declines, such as "[2-008]" with
    // its three-digit high.
    const std::optional<WrittenCard> written = ParseCardText(token, error);
    if (!written) return false;
    card = {written->number, written->suit, written->hand, written->combined};
    return true;
}

}  // namespace hd
