#include "frontend/soft_raster.h"

#include <algorithm>
#include <cmath>

namespace hd::frontend {

namespace {

struct Texel {
    float a, r, g, b;
};

Texel Fetch(const TexelImage& img, int x, int y) {
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    std::uint32_t p = img.pixels[static_cast<std::size_t>(y) * img.width + x];
    return {static_cast<float>(p >> 24), static_cast<float>((p >> 16) & 0xFF), static_cast<float>((p >> 8) & 0xFF),
            static_cast<float>(p & 0xFF)};
}

// Bilinear sample at texel coordinates (x, y), colours weighted by alpha.
Texel Sample(const TexelImage& img, float x, float y) {
    float fx = x - 0.5f, fy = y - 0.5f;
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    Texel s[4] = {Fetch(img, ix, iy), Fetch(img, ix + 1, iy), Fetch(img, ix, iy + 1), Fetch(img, ix + 1, iy + 1)};
    float w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    Texel out{0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        float wa = w[i] * s[i].a;
        out.a += wa;
        out.r += wa * s[i].r;
        out.g += wa * s[i].g;
        out.b += wa * s[i].b;
    }
    if (out.a > 0.f) {
        out.r /= out.a;
        out.g /= out.a;
        out.b /= out.a;
    }
    return out;
}

}  // namespace

void DrawTexelQuad(SDL_Surface& dst, const SDL_Rect& clip, const TexelImage& image, const TexelQuad& q,
                   SDL_Color colour) {
    if (!image.pixels || image.width <= 0 || image.height <= 0 || colour.a == 0) return;
    Vec2 o = q.p[0], a = q.p[1] - q.p[0], b = q.p[3] - q.p[0];
    float area = a.x * b.y - a.y * b.x;
    if (std::fabs(area) < 1e-3f) return;
    // Distances (pixels) to the edges per unit of s (along a) and t (along b).
    float perS = std::fabs(area) / std::sqrt(b.x * b.x + b.y * b.y);
    float perT = std::fabs(area) / std::sqrt(a.x * a.x + a.y * a.y);

    float minX = std::min({q.p[0].x, q.p[1].x, q.p[2].x, q.p[3].x}), maxX = std::max({q.p[0].x, q.p[1].x, q.p[2].x, q.p[3].x});
    float minY = std::min({q.p[0].y, q.p[1].y, q.p[2].y, q.p[3].y}), maxY = std::max({q.p[0].y, q.p[1].y, q.p[2].y, q.p[3].y});
    int x0 = std::max({clip.x, 0, static_cast<int>(std::floor(minX)) - 1});
    int y0 = std::max({clip.y, 0, static_cast<int>(std::floor(minY)) - 1});
    int x1 = std::min({clip.x + clip.w, dst.w, static_cast<int>(std::ceil(maxX)) + 1});
    int y1 = std::min({clip.y + clip.h, dst.h, static_cast<int>(std::ceil(maxY)) + 1});
    const float cr = colour.r / 255.f, cg = colour.g / 255.f, cb = colour.b / 255.f, ca = colour.a / 255.f;
    const float inv = 1.f / area;
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(dst.pixels) + y * dst.pitch);
        for (int x = x0; x < x1; ++x) {
            float dx = x + 0.5f - o.x, dy = y + 0.5f - o.y;
            float s = (dx * b.y - dy * b.x) * inv;
            float t = (a.x * dy - a.y * dx) * inv;
            // Coverage from the distance to the edges, half a pixel either side.
            float cover = 1.f;
            auto edge = [&](float dist) { cover = std::min(cover, std::clamp(dist + 0.5f, 0.f, 1.f)); };
            // Where two slices meet, each pixel belongs to exactly one of them.
            if (!q.smoothLeft && s < 0.f) continue;
            if (!q.smoothRight && s >= 1.f) continue;
            if (q.smoothLeft) edge(s * perS);
            if (q.smoothRight) edge((1.f - s) * perS);
            edge(t * perT);
            edge((1.f - t) * perT);
            if (cover <= 0.f) continue;
            float u = q.u0 + std::clamp(s, 0.f, 1.f) * (q.u1 - q.u0);
            Texel c = Sample(image, u * image.width, std::clamp(t, 0.f, 1.f) * image.height);
            float alpha = c.a / 255.f * ca * cover;
            if (alpha <= 0.f) continue;
            std::uint32_t& d = row[x];
            float keep = 1.f - alpha;
            float da = (d >> 24) / 255.f;
            float oa = alpha + da * keep;
            auto mix = [&](float src, int shift) {
                float v = (src * alpha + ((d >> shift) & 0xFF) * da * keep) / oa;
                return static_cast<std::uint32_t>(std::clamp(v, 0.f, 255.f) + 0.5f) << shift;
            };
            d = (static_cast<std::uint32_t>(oa * 255.f + 0.5f) << 24) | mix(c.r * cr, 16) | mix(c.g * cg, 8) | mix(c.b * cb, 0);
        }
    }
}

}  // namespace hd::frontend
