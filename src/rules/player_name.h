// The player's name as outside input: other players see it, so what the rename popup
// takes is cleaned first, and the popup can only be left with a name of some length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace hd::rules {

// Longest name, in characters (code points); the stored profile holds no longer one.
inline constexpr std::size_t kMaxPlayerNameLength = 32;
// Shortest name the rename popup accepts, in characters.
inline constexpr std::size_t kMinPlayerNameLength = 2;

// A name's length in characters, counted as the input field counts its text: each byte
// that starts no valid UTF-8 sequence counts as one.
using utf8::CharacterCount;

// A typed name made fit to be shown and stored: bytes that are no valid UTF-8 and
// control characters (C0, DEL, C1, line separators, bidirectional controls; line breaks
// and tabs included) dropped, white space
// (ASCII and Unicode spaces) trimmed from both ends, then cut to kMaxPlayerNameLength
// characters, and trimmed again where the cut left a space at the end. Colour markup is
// not touched here: labels show names through EscapeMarkup.
std::string CleanPlayerName(std::string_view typed);

// Whether `name`, once cleaned, is long enough to be taken: the rename popup accepts it
// and may be closed without choosing another; a stored name that is not makes the
// lobby ask for one with the popup's close button hidden.
bool IsCompleteName(std::string_view name);

}  // namespace hd::rules
