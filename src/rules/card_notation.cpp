#include "rules/card_notation.h"

#include <charconv>

namespace hd {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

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

std::optional<int> ParseSuit(char c) {
    switch (Lower(c)) {
        case 'd': return 0;
        case 'h': return 1;
        case 'c': return 2;
        case 's': return 3;
        default: return std::nullopt;
    }
}

}  // namespace

std::optional<WrittenCard> ParseCardText(std::string_view token, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<WrittenCard> {
        if (error) *error = "bad card \"" + std::string(token) + "\": " + why;
        return std::nullopt;
    };
    if (!token.empty() && token.front() == '[') {
        if (token.back() != ']') return fail("a combined card is written [R-H]");
        std::string_view inner = token.substr(1, token.size() - 2);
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

}  // namespace hd
