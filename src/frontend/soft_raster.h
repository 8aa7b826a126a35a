// Drawing of turned pictures straight into a software target: SDL's software renderer
// samples turned textures without filtering, which leaves stair steps along card edges.
// This draws a textured parallelogram with bilinear filtering and antialiased edges.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "platform/math.h"

namespace hd::frontend {

struct TexelImage {
    const std::uint32_t* pixels = nullptr;  // ARGB8888, straight alpha
    int width = 0;
    int height = 0;
};

// Corners in output pixels: p[0] top-left (u0, 0), p[1] top-right (u1, 0), p[3]
// bottom-left (u0, 1); p[2] completes the parallelogram. `smoothLeft`/`smoothRight`
// antialias those edges (off where two slices of one picture meet); top and bottom
// are always smooth. Multiplies by `colour` and blends over `dst` within `clip`.
struct TexelQuad {
    Vec2 p[4];
    float u0 = 0.f;
    float u1 = 1.f;
    bool smoothLeft = true;
    bool smoothRight = true;
};

void DrawTexelQuad(SDL_Surface& dst, const SDL_Rect& clip, const TexelImage& image, const TexelQuad& quad,
                   SDL_Color colour);

}  // namespace hd::frontend
