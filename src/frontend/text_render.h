// Markup text to pixels: colour runs ("[RRGGBB]" … "[-]"), "\n" line breaks, alignment
// of lines within the block, an optional outline, and per-character fallback to the
// other face for characters the chosen font lacks (Hangul in a Latin label).
#pragma once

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
};

// Outline width used for labels of this pixel size.
int OutlineWidthFor(int pixelSize);

// A new ARGB8888 surface, straight alpha, holding the text block (lines stacked at the
// line spacing of the face, padded by the outline). Null when nothing can be drawn
// (empty text, no font). `runs` is scratch space kept by the caller.
UniqueSurface RenderText(FontCache& fonts, std::string_view text, const TextStyle& style, std::vector<TextRun>& runs);

// Composites `src` over `dst` at (x, y); both ARGB8888 with straight alpha.
void BlendOver(const SDL_Surface& src, SDL_Surface& dst, int x, int y);

}  // namespace hd::frontend
