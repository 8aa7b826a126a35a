// Markup text to pixels: colour runs ("[RRGGBB]" … "[-]"), "\n" line breaks, lines
// wrapped at a width (at spaces), alignment of lines within the block, an optional
// outline, and per-character fallback to the other face for characters the chosen font
// lacks (Hangul in a Latin label).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "frontend/fonts.h"
#include "frontend/sdl_handles.h"
#include "platform/markup.h"
#include "platform/math.h"
#include "platform/widgets.h"

namespace hd::frontend {

struct TextStyle {
    FontFace face = FontFace::Latin;
    int pixelSize = 32;
    bool bold = false;
    Color color;  // outside any markup; alpha ignored (applied when drawing)
    TextAlign align = TextAlign::Center;
    int outline = 0;  // pixels; 0: none
    Color outlineColor{0.f, 0.f, 0.f, 1.f};
    // Lines wider than this (pixels, outline not counted; 0: no bound) break at the last
    // space that fits, in any script. A word wider than the whole line is broken between
    // characters when `breakLongWords` is set and otherwise kept whole on its own line.
    int wrapWidth = 0;
    bool breakLongWords = true;
    // Lines wider than this (pixels, outline not counted; 0: no bound) are cut after the
    // last character that fits together with an ellipsis ("…") after it.
    int ellipsisWidth = 0;
};

// Bounds on what one label draws, whatever its text holds: the bytes of text read
// (markup included) and the block's sides and area in pixels (the font cache bounds the
// pixel size).
// Text beyond them is cut off: the end of a long line, the lines below the last that fits.
inline constexpr std::size_t kMaxLabelTextBytes = 4096;
inline constexpr int kMaxTextBlockSide = 8192;
inline constexpr std::int64_t kMaxTextBlockPixels = std::int64_t{16} * 1024 * 1024;

// Outline width used for labels of this pixel size.
int OutlineWidthFor(int pixelSize);

// A new ARGB8888 surface, straight alpha, holding the text block (lines stacked at the
// line spacing of the face, padded by the outline) and kept within the bounds above. Null
// when nothing can be drawn (empty text, no font). `runs` is scratch space kept by the
// caller.
UniqueSurface RenderText(FontCache& fonts, std::string_view text, const TextStyle& style, std::vector<TextRun>& runs);

// Composites `src` over `dst` at (x, y); both ARGB8888 with straight alpha.
void BlendOver(const SDL_Surface& src, SDL_Surface& dst, int x, int y);

}  // namespace hd::frontend
