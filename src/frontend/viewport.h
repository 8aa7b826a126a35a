// Letterboxing of the 720 x 1280 canvas (origin at the centre, y up) into an output of
// any size (pixels, origin at the top-left, y down), and back for pointer input.
#pragma once

#include "platform/math.h"

namespace hd::frontend {

struct Viewport {
    int outputWidth = 720;
    int outputHeight = 1280;
    float scale = 1.f;    // output pixels per canvas pixel
    float offsetX = 0.f;  // output position of the canvas's top-left corner
    float offsetY = 0.f;
};

// The largest centred fit of the canvas; the rest of the output is bars. Offsets are
// whole pixels so that text drawn 1:1 stays sharp.
Viewport FitCanvas(int outputWidth, int outputHeight);

Vec2 CanvasToOutput(const Viewport& vp, Vec2 canvas);
Vec2 OutputToCanvas(const Viewport& vp, Vec2 output);

// A window position in screen points to canvas coordinates. With HiDPI the output has
// more pixels than the window has points; the ratio is taken from the two sizes.
Vec2 WindowToCanvas(const Viewport& vp, Vec2 windowPoint, int windowWidth, int windowHeight);

}  // namespace hd::frontend
