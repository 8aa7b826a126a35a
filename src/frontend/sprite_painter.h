// Paints named sprites procedurally into pixels: the whole vocabulary of card parts,
// suit and index marks, rank badges and UI pieces (docs/SPRITES.md). Unknown names get
// a plain rounded rectangle so that nothing is invisible.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "frontend/fonts.h"
#include "frontend/pixel_canvas.h"
#include "platform/math.h"

namespace hd::frontend {

struct PaintedSprite {
    int width = 0;  // texture pixels
    int height = 0;
    std::vector<std::uint32_t> pixels;  // ARGB8888, straight alpha, rows from the top
    // Drawn colour while the widget's colour is white. Pictures painted in grey take
    // their colour from it (or from the widget's colour); multi-coloured ones keep white.
    Color base;
    // A transparent margin around the picture, so that a turned picture's straight
    // edges are antialiased by texture filtering: pixels, and sprite units on each axis.
    // The texture covers the sprite's rectangle grown by the margin.
    int padPixels = 0;
    Vec2 padUnits;
    // Three-slice: `capPixels` columns at each side (margin included) keep their width
    // (`capUnits` in sprite units), the columns between stretch. 0: not sliced.
    int capPixels = 0;
    float capUnits = 0.f;
};

class SpritePainter {
public:
    static constexpr int kMaxTextureSide = 2048;
    static constexpr int kPadPixels = 1;

    explicit SpritePainter(FontCache& fonts) : fonts_(fonts) {}

    // Paints `name` for a sprite of `size` units at `detail` texture pixels per unit.
    void Paint(std::string_view name, Vec2 size, float detail, PaintedSprite& out);
    // All Paint gives but the pixels (left as they are): the texture's size, colour,
    // margin and slices.
    void Measure(std::string_view name, Vec2 size, float detail, PaintedSprite& out);

    // True for pictures that look the same at any size (a plain rectangle): one small
    // texture serves every size.
    static bool SizeIndependent(std::string_view name) { return name == "white"; }

private:
    struct Layout;
    Layout LayOut(std::string_view name, Vec2 size, float detail, PaintedSprite& out);

    FontCache& fonts_;
    PixelCanvas canvas_;
};

}  // namespace hd::frontend
