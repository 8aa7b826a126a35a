// The painter's raster: premultiplied float RGBA pixels addressed in sprite units (origin
// at the centre of the sprite, y up). Shapes are filled from signed distances with one
// pixel of antialiasing; shading is any function of the position and the distance.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "frontend/shapes.h"
#include "platform/math.h"

struct SDL_Surface;

namespace hd::frontend {

class PixelCanvas {
public:
    // Clears to `width` x `height` transparent pixels spanning a sprite of `size` units.
    void Reset(int width, int height, Vec2 size);

    int width() const { return width_; }
    int height() const { return height_; }
    Vec2 size() const { return size_; }
    // Texture pixels per sprite unit (the mean of both axes).
    float detail() const { return detail_; }
    float Pixel() const { return 1.f / detail_; }  // one pixel in sprite units
    Vec2 ToLocal(float px, float py) const { return {-size_.x * 0.5f + px / sx_, size_.y * 0.5f - py / sy_}; }
    Vec2 ToPixel(Vec2 local) const { return {(local.x + size_.x * 0.5f) * sx_, (size_.y * 0.5f - local.y) * sy_}; }

    // Composites a shape: `distance(p)` in units, `shade` the straight colour at p, either
    // `shade(p)` or `shade(p, d)` when the colour depends on the distance to the edge.
    // Only pixels of `bounds` (units) are visited; default: the whole canvas.
    template <class Distance, class Shade>
    void Fill(const Distance& distance, const Shade& shade, const Rect* bounds = nullptr) {
        constexpr bool kShadeByPosition = std::is_invocable_v<const Shade&, Vec2>;
        int x0 = 0, y0 = 0, x1 = width_, y1 = height_;
        if (bounds) {
            Vec2 a = ToPixel({bounds->Left(), bounds->Top()});
            Vec2 b = ToPixel({bounds->Right(), bounds->Bottom()});
            x0 = std::max(0, static_cast<int>(a.x) - 2);
            y0 = std::max(0, static_cast<int>(a.y) - 2);
            x1 = std::min(width_, static_cast<int>(b.x) + 3);
            y1 = std::min(height_, static_cast<int>(b.y) + 3);
        }
        // Tiles are classified by the distance at their centre: the distances are exact
        // or underestimate, so a tile further out than its reach is skipped, and one as
        // deep inside is fully covered (its pixels need no distance of their own unless
        // the shade asks for it).
        constexpr int kTile = 8;
        const float reach = kTile * 0.7072f + 2.f;
        for (int ty = y0; ty < y1; ty += kTile) {
            for (int tx = x0; tx < x1; tx += kTile) {
                int ex = std::min(tx + kTile, x1), ey = std::min(ty + kTile, y1);
                float dc = distance(ToLocal((tx + ex) * 0.5f, (ty + ey) * 0.5f)) * detail_;
                if (dc > reach) continue;
                bool inside = dc < -reach;
                for (int py = ty; py < ey; ++py) {
                    float* row = &pixels_[static_cast<std::size_t>(py) * width_ * 4];
                    for (int px = tx; px < ex; ++px) {
                        Vec2 p = ToLocal(px + 0.5f, py + 0.5f);
                        Color c;
                        float cover = 1.f;
                        if constexpr (kShadeByPosition) {
                            if (!inside) cover = sdf::Saturate(0.5f - distance(p) * detail_);
                            if (cover <= 0.f) continue;
                            c = shade(p);
                        } else {
                            float d = distance(p);
                            cover = sdf::Saturate(0.5f - d * detail_);
                            if (cover <= 0.f) continue;
                            c = shade(p, d);
                        }
                        float a = sdf::Saturate(c.a) * cover;
                        if (a <= 0.f) continue;
                        Over(row + px * 4, c, a);
                    }
                }
            }
        }
    }
    template <class Distance>
    void Fill(const Distance& distance, Color c, const Rect* bounds = nullptr) {
        Fill(distance, [c](Vec2) { return c; }, bounds);
    }

    // Composites the alpha of an ARGB8888 surface (rendered text) in colour `c`, its
    // top-left corner at pixel (x, y).
    void DrawMask(const SDL_Surface& mask, int x, int y, Color c);

    // Straight-alpha ARGB8888, rows from the top. Transparent pixels take the colour of
    // their painted neighbours so that filtering at the edges does not darken.
    void Export(std::vector<std::uint32_t>& out) const;

private:
    // Composites colour `c` at opacity `a` over the premultiplied pixel `q`.
    static void Over(float* q, Color c, float a) {
        const float keep = 1.f - a;
        q[0] = c.r * a + q[0] * keep;
        q[1] = c.g * a + q[1] * keep;
        q[2] = c.b * a + q[2] * keep;
        q[3] = a + q[3] * keep;
    }

    int width_ = 0;
    int height_ = 0;
    Vec2 size_{1.f, 1.f};
    float sx_ = 1.f, sy_ = 1.f, detail_ = 1.f;
    std::vector<float> pixels_;
};

// Gives each fully transparent pixel of an ARGB8888 image the mean colour of its painted
// neighbours (alpha stays 0), so that bilinear filtering does not pull in black.
// `stride` is in pixels.
void BleedTransparent(std::uint32_t* pixels, int width, int height, int stride);

}  // namespace hd::frontend
