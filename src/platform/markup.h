// The widget toolkit's colour markup: "[RRGGBB]" opens a colour, "[-]" returns to the
// colour before it, "[[]" is a literal "[". Anything else in brackets is ordinary text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace hd {

struct TextRun {
    std::string text;
    Color color;
};

// Splits `text` into runs of one colour each; `base` is the colour outside any markup.
// Empty runs are dropped; a "\n" inside a run is kept for the renderer to break lines.
void ParseMarkup(std::string_view text, Color base, std::vector<TextRun>& out);
std::vector<TextRun> ParseMarkup(std::string_view text, Color base);

// The text without its markup.
std::string StripMarkup(std::string_view text);

// `text` written so that it shows as it is: every "[" becomes "[[]", so no tag in it
// takes effect. For texts from outside (player and opponent names) put into labels.
std::string EscapeMarkup(std::string_view text);
// The same appended to `out` (whose capacity a caller may keep from frame to frame).
void AppendEscapedMarkup(std::string& out, std::string_view text);

}  // namespace hd
