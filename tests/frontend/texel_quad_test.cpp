// Turned pictures drawn by DrawTexelQuad (integer stepping and filtering) against a plain
// floating-point drawing of the same quads: per pixel, the coverage of each edge, the
// bilinear sample weighted by alpha and the blend over the destination.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "frontend/sdl_handles.h"
#include "frontend/soft_raster.h"

namespace hd::frontend {
namespace {

// Channels are floats on the 0 to 255 scale. The same type holds straight texels from `Fetch` and
// the premultiplied sum built in `ReferenceQuad`.
struct Texel {
    float a, r, g, b;
};

// Coordinates outside the picture are clamped, so a bilinear neighbour past the border repeats the
// edge texel: x = -1 reads column 0.
Texel Fetch(const std::vector<std::uint32_t>& img, int w, int h, int x, int y) {
    const std::uint32_t p = img[static_cast<std::size_t>(std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1))];
    return {static_cast<float>(p >> 24), static_cast<float>((p >> 16) & 0xFF), static_cast<float>((p >> 8) & 0xFF),
            static_cast<float>(p & 0xFF)};
}

// The reference: every pixel in floats, straight from the straight-alpha picture.
void ReferenceQuad(SDL_Surface& dst, const std::vector<std::uint32_t>& img, int w, int h, const TexelQuad& q,
                   SDL_Color colour) {
    // The corner p[0] and the sides to p[1] (along the width) and p[3] (along the height) span the
    // quad. p[2] is never read, so the quad has to be a parallelogram.
    const Vec2 o = q.p[0], a = q.p[1] - q.p[0], b = q.p[3] - q.p[0];
    // Signed cross product of the sides. Its sign cancels in s and t below, so either winding
    // works, but a quad without area would divide by zero.
    const float area = a.x * b.y - a.y * b.x;
    // Pixel distance between opposite sides, which turns s and t into distances from an edge. A 60
    // by 80 rectangle has area 4800, so perS = 4800 / 80 = 60.
    const float perS = std::fabs(area) / std::hypot(b.x, b.y), perT = std::fabs(area) / std::hypot(a.x, a.y);
    for (int y = 0; y < dst.h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(dst.pixels) + y * dst.pitch);
        for (int x = 0; x < dst.w; ++x) {
            const float dx = x + 0.5f - o.x, dy = y + 0.5f - o.y;
            // Solves d = s * a + t * b for the pixel centre; s and t both run from 0 to 1 inside
            // the quad.
            const float s = (dx * b.y - dy * b.x) / area, t = (a.x * dy - a.y * dx) / area;
            // A side that is not smoothed is cut hard by pixel centre. Including s = 0 but not s =
            // 1 lets two slices that meet share no pixel.
            if (!q.smoothLeft && s < 0.f) continue;
            if (!q.smoothRight && s >= 1.f) continue;
            float cover = 1.f;
            // An edge through the pixel centre covers half of it; half a pixel further in covers
            // all, half a pixel out nothing. The nearest edge decides, as the minimum is kept.
            auto edge = [&](float dist) { cover = std::min(cover, std::clamp(dist + 0.5f, 0.f, 1.f)); };
            if (q.smoothLeft) edge(s * perS);
            if (q.smoothRight) edge((1.f - s) * perS);
            edge(t * perT);
            edge((1.f - t) * perT);
            if (cover <= 0.f) continue;
            // Smoothed pixels can have centres just outside the quad, so s is clamped before it is
            // mapped. With u0 = 1 and u1 = 0 the picture is mirrored.
            const float u = q.u0 + std::clamp(s, 0.f, 1.f) * (q.u1 - q.u0);
            // Texel centres lie at half units. For w = 60 and u = 0.5, fx is 29.5, an equal blend
            // of columns 29 and 30.
            const float fx = u * w - 0.5f, fy = std::clamp(t, 0.f, 1.f) * h - 0.5f;
            // floor, not a plain cast: fx = -0.5 must give ix = -1 and tx = 0.5, where truncation
            // would give a negative weight.
            const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
            const float tx = fx - ix, ty = fy - iy;
            const Texel n[4] = {Fetch(img, w, h, ix, iy), Fetch(img, w, h, ix + 1, iy), Fetch(img, w, h, ix, iy + 1),
                                Fetch(img, w, h, ix + 1, iy + 1)};
            const float weight[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
            Texel c{0, 0, 0, 0};  // premultiplied
            for (int i = 0; i < 4; ++i) {
                // Colour counts by its alpha, so transparent texels do not bleed their hidden
                // colour into the rim.
                const float wa = weight[i] * n[i].a / 255.f;
                c.a += weight[i] * n[i].a;
                c.r += wa * n[i].r;
                c.g += wa * n[i].g;
                c.b += wa * n[i].b;
            }
            const float k = colour.a / 255.f * cover;
            const float alpha = c.a / 255.f * k;
            // Besides saving work, this keeps oa above zero for the division in `mix`.
            if (alpha <= 0.f) continue;
            std::uint32_t& d = row[x];
            // Source-over onto a straight-alpha destination: with alpha 0.5 over a background
            // alpha of 0x40 (0.251), oa is 0.5 + 0.251 * 0.5 = 0.625.
            const float keep = 1.f - alpha, da = (d >> 24) / 255.f, oa = alpha + da * keep;
            auto mix = [&](float pre, float tint, int shift) {
                // `pre` already carries the texel's alpha, so only k is still applied. Dividing by
                // oa makes the result straight again.
                const float v = (pre * tint / 255.f * k + ((d >> shift) & 0xFF) * da * keep) / oa;
                return static_cast<std::uint32_t>(std::clamp(v, 0.f, 255.f) + 0.5f) << shift;
            };
            d = static_cast<std::uint32_t>(oa * 255.f + 0.5f) << 24 | mix(c.r, colour.r, 16) | mix(c.g, colour.g, 8) |
                mix(c.b, colour.b, 0);
        }
    }
}

// A picture with colour and alpha changing across it, a transparent rim and a hole.
std::vector<std::uint32_t> TestPicture(int w, int h) {
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool rim = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            const bool hole = std::abs(x - w / 2) < w / 6 && std::abs(y - h / 2) < h / 6;
            // Alpha rises from left to right: at w = 60 it runs from 122 in column 1 to 250 in
            // column 58.
            const std::uint32_t a = rim || hole ? 0u : static_cast<std::uint32_t>(120 + (x * 135) / w);
            const std::uint32_t r = static_cast<std::uint32_t>((x * 255) / w), g = static_cast<std::uint32_t>((y * 255) / h);
            // Blue alternates like a chessboard, so a sample taken slightly off shows up. Rim and
            // hole keep their colours under zero alpha, which exposes filtering that ignores
            // alpha.
            px[static_cast<std::size_t>(y * w + x)] = a << 24 | r << 16 | g << 8 | ((x + y) % 2 ? 200u : 40u);
        }
    return px;
}

struct Surface {
    explicit Surface(std::uint32_t fill) {
        s.reset(SDL_CreateRGBSurfaceWithFormat(0, 200, 200, 32, SDL_PIXELFORMAT_ARGB8888));
        SDL_FillRect(s.get(), nullptr, fill);
    }
    std::uint32_t At(int x, int y) const {
        // Rows are stepped by pitch, in bytes, before the cast to pixels.
        return reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(s->pixels) + y * s->pitch)[x];
    }
    UniqueSurface s;
};

// Alpha is returned as it is, colours as seen over black: red 0x10 at alpha 0x40 gives 16 * 64 /
// 255 = 4.
int Shown(std::uint32_t pixel, int shift) {
    const int channel = static_cast<int>((pixel >> shift) & 0xFF);
    return shift == 24 ? channel : channel * static_cast<int>(pixel >> 24) / 255;
}

// Corners go top left, top right, bottom right, bottom left before turning, the order
// `ReferenceQuad` relies on. As y points down, positive degrees turn clockwise on screen.
TexelQuad Turned(Vec2 centre, Vec2 half, float degrees, float u0 = 0.f, float u1 = 1.f) {
    const float r = degrees * 3.14159265f / 180.f, c = std::cos(r), s = std::sin(r);
    auto at = [&](float x, float y) { return centre + Vec2{x * c - y * s, x * s + y * c}; };
    return {{at(-half.x, -half.y), at(half.x, -half.y), at(half.x, half.y), at(-half.x, half.y)}, u0, u1};
}

TEST(TexelQuad, MatchesTheFloatingPointDrawingOfEveryKindOfQuad) {
    // Pictures drawn at their size, shrunk and enlarged, mirrored, as a slice without
    // smooth sides, tinted and faded, over an opaque and over a transparent background.
    struct Case {
        const char* what;
        int w, h;
        TexelQuad quad;
        SDL_Color colour;
        std::uint32_t background;
    };
    // The middle half of the picture, with its left and right sides cut hard.
    TexelQuad slice = Turned({100.3f, 99.6f}, {40.f, 55.f}, 21.f, 0.25f, 0.75f);
    slice.smoothLeft = slice.smoothRight = false;
    const SDL_Color plain{255, 255, 255, 255};
    const Case cases[] = {
        {"own size, slightly turned", 60, 80, Turned({100.f, 100.f}, {30.f, 40.f}, 7.f), plain, 0xFF0F3D2Au},
        {"own size, off the pixel grid", 60, 80, Turned({100.37f, 99.71f}, {30.f, 40.f}, -33.f), plain, 0xFF0F3D2Au},
        {"shrunk", 120, 90, Turned({100.f, 100.f}, {30.f, 22.5f}, 45.f), plain, 0xFF202020u},
        {"enlarged", 20, 30, Turned({100.f, 100.f}, {50.f, 75.f}, 120.f), plain, 0xFF202020u},
        {"mirrored", 60, 80, Turned({100.f, 100.f}, {30.f, 40.f}, 200.f, 1.f, 0.f), plain, 0xFF0F3D2Au},
        {"slice", 60, 80, slice, plain, 0xFF0F3D2Au},
        {"tinted and faded", 60, 80, Turned({100.f, 100.f}, {45.f, 60.f}, 60.f), {200, 90, 30, 140}, 0xFF808080u},
        {"over transparency", 60, 80, Turned({100.f, 100.f}, {30.f, 40.f}, 89.f), {255, 255, 255, 200}, 0x40102030u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint32_t> picture = TestPicture(c.w, c.h);
        std::vector<std::uint32_t> texels;
        PrepareTexels({picture.data(), c.w, c.h, c.w}, texels);
        Surface fast(c.background), reference(c.background);
        DrawTexelQuad(*fast.s, SDL_Rect{0, 0, 200, 200}, {texels.data(), c.w, c.h}, c.quad, c.colour);
        ReferenceQuad(*reference.s, picture, c.w, c.h, c.quad, c.colour);
        int largest = 0, changed = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const std::uint32_t p = fast.At(x, y), r = reference.At(x, y);
                // Counted on the reference; a quad missing from the fast drawing would show in
                // `largest` instead.
                changed += r != c.background ? 1 : 0;
                // Compared as they show over black: a faint pixel's colour counts by its alpha.
                for (int shift = 0; shift < 32; shift += 8)
                    largest = std::max(largest, std::abs(Shown(p, shift) - Shown(r, shift)));
            }
        EXPECT_GT(changed, 1000);  // the quad was drawn at all
        EXPECT_LE(largest, 4);  // the integer filter's four steps each round down
    }
}

// The clip lies wholly inside the turned quad: its farthest corner is about 64 pixels from the
// centre, the sides 90. Every pixel within must therefore be pure white, with no smoothed edge.
TEST(TexelQuad, DrawsOnlyWithinTheClip) {
    const std::vector<std::uint32_t> picture(40 * 40, 0xFFFFFFFFu);
    std::vector<std::uint32_t> texels;
    PrepareTexels({picture.data(), 40, 40, 40}, texels);
    Surface target(0xFF000000u);
    DrawTexelQuad(*target.s, SDL_Rect{50, 60, 70, 30}, {texels.data(), 40, 40}, Turned({100.f, 100.f}, {90.f, 90.f}, 30.f),
                  {255, 255, 255, 255});
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 50 && x < 120 && y >= 60 && y < 90;
            EXPECT_EQ(target.At(x, y), inside ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
}

}  // namespace
}  // namespace hd::frontend
