#include "rules/player_name.h"

namespace hd::rules {

namespace {

// The code point of the valid sequence of `n` bytes at `text[i]`.
char32_t Decode(std::string_view text, std::size_t i, std::size_t n) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (n == 1) return b(0);
    static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t c = b(0) & kLeadMask[n];
    for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (b(k) & 0x3F);
    return c;
}

// C0 controls, DEL, C1 controls, the line and paragraph separators and the bidirectional
// controls: nothing a name shows; they break lines in a label or turn the text after
// them around (an opponent's name shown reversed next to the player's).
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x061C || c == 0x200E ||
           c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// White space, and the invisible characters that show as nothing on their own (zero
// width space, word joiner, byte order mark, Hangul filler), so that a name cannot be
// padded with what looks like nothing.
bool IsBlank(char32_t c) {
    switch (c) {
        case 0x20: case 0xA0: case 0x1680: case 0x202F: case 0x205F: case 0x3000:
        case 0x200B: case 0x2060: case 0xFEFF: case 0x3164:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c == 0xE0) n = 3, lo = 0xA0;
    else if (c == 0xED) n = 3, hi = 0x9F;
    else if (c >= 0xE1 && c <= 0xEF) n = 3;
    else if (c == 0xF0) n = 4, lo = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) n = 4;
    else if (c == 0xF4) n = 4, hi = 0x8F;
    else return 0;
    if (i + n > text.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t n = Utf8SequenceLength(text, i);
        i += n == 0 ? 1 : n;
    }
    return count;
}

std::string CleanPlayerName(std::string_view typed) {
    std::string out;
    std::size_t length = 0;  // characters in `out`
    std::string blanks;      // blanks after the last character taken, kept only if one follows
    std::size_t blankCount = 0;
    for (std::size_t i = 0; i < typed.size();) {
        const std::size_t n = Utf8SequenceLength(typed, i);
        if (n == 0) {
            ++i;
            continue;
        }
        const std::string_view bytes = typed.substr(i, n);
        const char32_t c = Decode(typed, i, n);
        i += n;
        if (IsControl(c)) continue;
        if (IsBlank(c)) {
            if (length > 0) {  // leading blanks are dropped
                blanks.append(bytes);
                ++blankCount;
            }
            continue;
        }
        // The first character past the cut ends the name; the blanks before it go too.
        if (length + blankCount + 1 > kMaxPlayerNameLength) break;
        out += blanks;
        out.append(bytes);
        length += blankCount + 1;
        blanks.clear();
        blankCount = 0;
    }
    return out;
}

bool IsCompleteName(std::string_view name) {
    return CharacterCount(CleanPlayerName(name)) >= kMinPlayerNameLength;
}

}  // namespace hd::rules
