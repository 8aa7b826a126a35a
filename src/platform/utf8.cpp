/*
 * Walks UTF-8 text by sequences. SequenceLength does the validation the others build on: Decode
 * expects a length it returned, while CharacterCount and PopBack treat its 0 as a single stray
 * byte.
 */
#include "platform/utf8.h"

namespace hd::utf8 {

std::size_t SequenceLength(std::string_view text, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n = 0;
    // Bounds of the second byte. Four lead bytes narrow them: E0 and F0 to shut out overlong
    // forms, ED surrogates, F4 code points above U+10FFFF.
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

char32_t Decode(std::string_view text, std::size_t i, std::size_t length) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (length <= 1) return b(0);
    static constexpr unsigned char kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    char32_t c = b(0) & kLeadMask[length];
    // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (b(k) & 0x3F);
    return c;
}

std::size_t CharacterCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const std::size_t n = SequenceLength(text, i);
        i += n == 0 ? 1 : n;
    }
    return count;
}

bool PopBack(std::string& text) {
    if (text.empty()) return false;
    // The last sequence starts at most three bytes before the end; a stray byte goes alone.
    const std::size_t end = text.size();
    // For 61 C3 A9, one byte back is a continuation byte, so the search goes on; two back, C3
    // starts a sequence of length 2, and the text is cut to 61.
    for (std::size_t back = 1; back <= 4 && back <= end; ++back) {
        const std::size_t start = end - back;
        if (SequenceLength(text, start) == back) {
            text.resize(start);
            return true;
        }
        const auto c = static_cast<unsigned char>(text[start]);
        if ((c & 0xC0) != 0x80) break;  // a lead byte whose sequence does not end here
    }
    text.pop_back();
    return true;
}

}  // namespace hd::utf8
