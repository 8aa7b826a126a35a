#include "rules/player_name.h"

#include "platform/utf8.h"

namespace hd::rules {

namespace {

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

std::string CleanPlayerName(std::string_view typed) {
    std::string out;
    std::size_t length = 0;  // characters in `out`
    std::string blanks;      // blanks after the last character taken, kept only if one follows
    std::size_t blankCount = 0;
    for (std::size_t i = 0; i < typed.size();) {
        const std::size_t n = utf8::SequenceLength(typed, i);
        if (n == 0) {
            ++i;
            continue;
        }
        const std::string_view bytes = typed.substr(i, n);
        const char32_t c = utf8::Decode(typed, i, n);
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
    return utf8::CharacterCount(CleanPlayerName(name)) >= kMinPlayerNameLength;
}

}  // namespace hd::rules
