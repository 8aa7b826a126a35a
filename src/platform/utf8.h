// UTF-8 text handled one character (code point) at a time: what a text input field
// needs to take typed text, count it against a limit and delete its last character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hd::utf8 {

// Length of the valid UTF-8 sequence at `text[i]`, 0 when none starts there (overlong
// forms, surrogates and code points above U+10FFFF included).
std::size_t SequenceLength(std::string_view text, std::size_t i);

// The code point of the valid sequence of `length` bytes at `text[i]`.
char32_t Decode(std::string_view text, std::size_t i, std::size_t length);

// Characters of a text; each byte that starts no valid sequence counts as one.
std::size_t CharacterCount(std::string_view text);

// Removes the last character of `text` (a whole sequence, or one stray byte); false when
// `text` is empty.
bool PopBack(std::string& text);

}  // namespace hd::utf8
