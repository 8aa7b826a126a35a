// Build-time tool: paints the game's desktop icon with the game's own sprite painter (a
// card face with a spade, a small heart in its corner) and writes it as a PNG.
//   iconpaint <out.png> [side in pixels, default 256]
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/fonts.h"
#include "frontend/sprite_painter.h"
#include "platform/log.h"

namespace {

using hd::Color;
using hd::Vec2;
using hd::frontend::PaintedSprite;

struct Picture {
    int side = 0;
    std::vector<std::uint32_t> pixels;  // ARGB8888, straight alpha
};

float Channel(std::uint32_t argb, int shift) { return static_cast<float>((argb >> shift) & 0xFF) / 255.f; }

// Lays `sprite` over the picture with its top-left corner at (left, top), tinted by its
// base colour as the renderer draws it under a white widget.
void Over(Picture& picture, const PaintedSprite& sprite, int left, int top) {
    for (int y = 0; y < sprite.height; ++y) {
        int py = top + y;
        if (py < 0 || py >= picture.side) continue;
        for (int x = 0; x < sprite.width; ++x) {
            int px = left + x;
            if (px < 0 || px >= picture.side) continue;
            std::uint32_t s = sprite.pixels[static_cast<std::size_t>(y) * sprite.width + x];
            float sa = Channel(s, 24) * sprite.base.a;
            if (sa <= 0.f) continue;
            float sr = Channel(s, 16) * sprite.base.r, sg = Channel(s, 8) * sprite.base.g,
                  sb = Channel(s, 0) * sprite.base.b;
            std::uint32_t& d = picture.pixels[static_cast<std::size_t>(py) * picture.side + px];
            float da = Channel(d, 24), oa = sa + da * (1.f - sa);
            auto mix = [&](float sc, float dc) { return (sc * sa + dc * da * (1.f - sa)) / oa; };
            auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
            d = byte(oa) << 24 | byte(mix(sr, Channel(d, 16))) << 16 | byte(mix(sg, Channel(d, 8))) << 8 |
                byte(mix(sb, Channel(d, 0)));
        }
    }
}

// Paints `name` at `size` pixels and lays it centred on `centre` (fractions of the side).
void Place(hd::frontend::SpritePainter& painter, Picture& picture, const char* name, Vec2 size, Vec2 centre) {
    PaintedSprite sprite;
    painter.Paint(name, size, 1.f, sprite);
    int left = static_cast<int>(centre.x * picture.side - sprite.width * 0.5f);
    int top = static_cast<int>(centre.y * picture.side - sprite.height * 0.5f);
    Over(picture, sprite, left, top);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: iconpaint <out.png> [side]\n");
        return 2;
    }
    int side = argc == 3 ? std::atoi(argv[2]) : 256;
    if (side < 16 || side > 1024) {
        std::fprintf(stderr, "iconpaint: side must be 16..1024 pixels\n");
        return 2;
    }
    hd::Log log;
    hd::frontend::FontCache fonts(log);
    hd::frontend::SpritePainter painter(fonts);
    Picture picture{side, std::vector<std::uint32_t>(static_cast<std::size_t>(side) * side, 0)};
    const float s = static_cast<float>(side);
    Place(painter, picture, "card_bg", {0.66f * s, 0.92f * s}, {0.5f, 0.5f});
    Place(painter, picture, "Spade", {0.46f * s, 0.46f * s}, {0.5f, 0.54f});
    Place(painter, picture, "Heart", {0.16f * s, 0.16f * s}, {0.30f, 0.16f});

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(picture.pixels.data(), side, side, 32, side * 4,
                                                              SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        std::fprintf(stderr, "iconpaint: %s\n", SDL_GetError());
        return 1;
    }
    int rc = IMG_SavePNG(surface, argv[1]);
    SDL_FreeSurface(surface);
    if (rc != 0) {
        std::fprintf(stderr, "iconpaint: cannot write %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    return 0;
}
