/*
 * Draws ARGB pictures on the CPU, straight into the memory of an SDL surface that must hold 32-bit
 * pixels with alpha in the top byte. DrawTexelQuad handles turned pictures: it maps each pixel
 * back into the picture and blends a filtered sample in floats. The upright blends work in
 * integers and come in two kinds: BlendPlain for untinted pixels, and Modulate followed by Over
 * for tinted ones. PreparedCache::Get scales and tints a part of a picture once and keeps the
 * result in the form that BlendUniform, BlendPremultiplied or BlendPixels takes, until Evict drops
 * it.
 */
#include "frontend/soft_raster.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace hd::frontend {

namespace {

// Channels run from 0 to 255 as floats, with the colour not multiplied by alpha.
struct Texel {
    float a, r, g, b;
};

[[gnu::always_inline]] inline Texel Fetch(const TexelImage& img, int x, int y) {
    // Coordinates beyond the image repeat its border texel, so Sample may ask for neighbours at -1
    // or at width.
    x = std::clamp(x, 0, img.width - 1);
    y = std::clamp(y, 0, img.height - 1);
    std::uint32_t p = img.pixels[static_cast<std::size_t>(y) * img.width + x];
    return {static_cast<float>(p >> 24), static_cast<float>((p >> 16) & 0xFF), static_cast<float>((p >> 8) & 0xFF),
            static_cast<float>(p & 0xFF)};
}

// Bilinear sample at texel coordinates (x, y), colours weighted by alpha.
[[gnu::always_inline]] inline Texel Sample(const TexelImage& img, float x, float y) {
    // Texel centres lie at half coordinates: x = 2.5 gives fx = 2, which is texel 2 alone with tx
    // = 0.
    float fx = x - 0.5f, fy = y - 0.5f;
    // Rounding must go down, not towards zero: fx = -0.25 needs ix = -1 and tx = 0.75, where a
    // plain cast would give 0 and a negative weight.
    int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    float tx = fx - ix, ty = fy - iy;
    Texel s[4] = {Fetch(img, ix, iy), Fetch(img, ix + 1, iy), Fetch(img, ix, iy + 1), Fetch(img, ix + 1, iy + 1)};
    float w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    Texel out{0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // Weighting by alpha keeps the colour stored in clear texels out of the result. Halfway
        // between opaque red and a clear black texel, a is 127.5 and r is 127.5 * 255 / 127.5 =
        // 255: half as opaque, but still pure red.
        float wa = w[i] * s[i].a;
        out.a += wa;
        out.r += wa * s[i].r;
        out.g += wa * s[i].g;
        out.b += wa * s[i].b;
    }
    // With no alpha at all there is no colour to recover, and the division would be by zero.
    if (out.a > 0.f) {
        out.r /= out.a;
        out.g /= out.a;
        out.b /= out.a;
    }
    return out;
}

}  // namespace

// Solves each pixel centre for s along p[0] to p[1] and t along p[0] to p[3], then samples the
// picture there. Only those three corners place the picture; p[2] merely widens the bounding box,
// so the quad has to be a parallelogram. A mirrored quad works too, since the signed area cancels
// out in s and t.
void DrawTexelQuad(SDL_Surface& dst, const SDL_Rect& clip, const TexelImage& image, const TexelQuad& q,
                   SDL_Color colour) {
    if (!image.pixels || image.width <= 0 || image.height <= 0 || colour.a == 0) return;
    Vec2 o = q.p[0], a = q.p[1] - q.p[0], b = q.p[3] - q.p[0];
    float area = a.x * b.y - a.y * b.x;
    // A quad squashed to a line covers nothing. Passing this test also means that both edge
    // vectors have a length, so the divisions below are by nonzero values.
    if (std::fabs(area) < 1e-3f) return;
    // Distances (pixels) to the edges per unit of s (along a) and t (along b).
    float perS = std::fabs(area) / std::sqrt(b.x * b.x + b.y * b.y);
    // The area divided by one side is the distance between the two edges parallel to it. For a 20
    // by 10 upright quad the area is 200, so perS is 200 / 10 = 20 and perT is 200 / 20 = 10.
    float perT = std::fabs(area) / std::sqrt(a.x * a.x + a.y * a.y);

    float minX = std::min({q.p[0].x, q.p[1].x, q.p[2].x, q.p[3].x}), maxX = std::max({q.p[0].x, q.p[1].x, q.p[2].x, q.p[3].x});
    float minY = std::min({q.p[0].y, q.p[1].y, q.p[2].y, q.p[3].y}), maxY = std::max({q.p[0].y, q.p[1].y, q.p[2].y, q.p[3].y});
    // The box is a pixel wider than the corners because smooth edges reach half a pixel outside
    // the quad. Cutting it to the surface as well as to the clip keeps every write inside the
    // pixel memory.
    int x0 = std::max({clip.x, 0, static_cast<int>(std::floor(minX)) - 1});
    int y0 = std::max({clip.y, 0, static_cast<int>(std::floor(minY)) - 1});
    int x1 = std::min({clip.x + clip.w, dst.w, static_cast<int>(std::ceil(maxX)) + 1});
    int y1 = std::min({clip.y + clip.h, dst.h, static_cast<int>(std::ceil(maxY)) + 1});
    const float cr = colour.r / 255.f, cg = colour.g / 255.f, cb = colour.b / 255.f, ca = colour.a / 255.f;
    const float inv = 1.f / area;
    // Pixels outside these ranges of s and t get no coverage. Per row, only the columns
    // where both may lie inside are visited (with a margin for rounding; the test per
    // pixel below still decides).
    const double sLo = q.smoothLeft ? -0.5 / perS : 0.0, sHi = q.smoothRight ? 1.0 + 0.5 / perS : 1.0;
    // Coverage reaches zero half a pixel outside an edge. With perT = 10 that is 0.05 in t, so the
    // range is -0.05 to 1.05.
    const double tLo = -0.5 / perT, tHi = 1.0 + 0.5 / perT;
    const double sPerX = static_cast<double>(b.y) * inv, tPerX = -static_cast<double>(a.y) * inv;
    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(dst.pixels) + y * dst.pitch);
        const double rowY = y + 0.5 - o.y;
        double from = x0, to = x1;
        // Narrows from and to to the columns where one coordinate lies between lo and hi. The two
        // calls only ever shrink the span, so a row found empty by the first stays empty after the
        // second.
        auto within = [&](double atZero, double perX, double lo, double hi) {
            // Values at column x: atZero + perX * x (x the pixel's left edge).
            if (std::fabs(perX) < 1e-9) {
                // The coordinate does not change along this row, so the row is either wholly in
                // range or skipped by making the span empty.
                if (atZero < lo - 1e-3 || atZero > hi + 1e-3) to = from - 1.0;
                return;
            }
            double xa = (lo - atZero) / perX, xb = (hi - atZero) / perX;
            // The coordinate may fall as x grows, in which case the upper limit is met first.
            if (xa > xb) std::swap(xa, xb);
            from = std::max(from, xa);
            to = std::min(to, xb);
        };
        within(((0.5 - o.x) * b.y - rowY * b.x) * inv, sPerX, sLo, sHi);
        within((a.x * rowY - a.y * (0.5 - o.x)) * inv, tPerX, tLo, tHi);
        // Past this test both ends lie between x0 and x1, so the casts to int below cannot
        // overflow even for a nearly level edge.
        if (to < from) continue;
        const int first = std::max(x0, static_cast<int>(std::floor(from)) - 2);
        const int last = std::min(x1, static_cast<int>(std::ceil(to)) + 2);
        for (int x = first; x < last; ++x) {
            float dx = x + 0.5f - o.x, dy = y + 0.5f - o.y;
            float s = (dx * b.y - dy * b.x) * inv;
            float t = (a.x * dy - a.y * dx) * inv;
            // Coverage from the distance to the edges, half a pixel either side.
            float cover = 1.f;
            auto edge = [&](float dist) { cover = std::min(cover, std::clamp(dist + 0.5f, 0.f, 1.f)); };
            // Where two slices meet, each pixel belongs to exactly one of them.
            if (!q.smoothLeft && s < 0.f) continue;
            // The range is half open: a pixel at exactly s = 1 is left to the next slice, which
            // has it at s = 0. Drawing it in both would blend a translucent picture twice and show
            // a seam.
            if (!q.smoothRight && s >= 1.f) continue;
            if (q.smoothLeft) edge(s * perS);
            if (q.smoothRight) edge((1.f - s) * perS);
            edge(t * perT);
            edge((1.f - t) * perT);
            if (cover <= 0.f) continue;
            // Pixels on a smooth edge can have s just outside 0 to 1; clamping makes them repeat
            // the border of this slice instead of reading the neighbouring part of the texture.
            float u = q.u0 + std::clamp(s, 0.f, 1.f) * (q.u1 - q.u0);
            Texel c = Sample(image, u * image.width, std::clamp(t, 0.f, 1.f) * image.height);
            float alpha = c.a / 255.f * ca * cover;
            if (alpha <= 0.f) continue;
            std::uint32_t& d = row[x];
            float keep = 1.f - alpha;
            float da = (d >> 24) / 255.f;
            // The destination may be translucent and is not premultiplied, so its colour counts by
            // its own alpha and the sum is divided by the resulting alpha. Source 200 at alpha 0.5
            // over an opaque 100 gives (100 + 50) / 1 = 150. oa is above zero because alpha is.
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

namespace hd::frontend {

namespace {

// `area` cut to the clip and the surface; false when nothing is left.
bool CutToTarget(const SDL_Surface& dst, const SDL_Rect& clip, SDL_Rect& area) {
    SDL_Rect bounds{0, 0, dst.w, dst.h};
    // SDL_IntersectRect is false for empty rectangles, so a picture without width or height also
    // ends here. The cut may move the top left corner, so callers must shift their source by the
    // same amount.
    return SDL_IntersectRect(&area, &clip, &area) && SDL_IntersectRect(&area, &bounds, &area);
}

// The pitch is in bytes and may include padding, so the row is found through a char pointer before
// the cast to pixels.
std::uint32_t* Row(SDL_Surface& dst, int y) {
    return reinterpret_cast<std::uint32_t*>(static_cast<char*>(dst.pixels) + static_cast<std::ptrdiff_t>(y) * dst.pitch);
}

// White at full alpha changes no pixel when multiplied in, which lets callers take the BlendPlain
// path.
bool Plain(SDL_Color c) { return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255; }

// x / 255 for x up to 255 * 255, two 16-bit lanes at once.
inline std::uint32_t Div255Lanes(std::uint32_t x) { return ((x + ((x >> 8) & 0x00FF00FF) + 0x00010001) >> 8) & 0x00FF00FF; }

// SDL's blend of an unmultiplied pixel (opaque white colour): each channel of both
// sides weighted by alpha and rounded down by 256ths, the source alpha counting as 255.
inline std::uint32_t BlendPlain(std::uint32_t s, std::uint32_t d) {
    // Two channels share one multiplication, each with 16 bits to itself. Source 200 at alpha 128
    // over 100 gives (200 * 128 >> 8) + (100 * 127 >> 8) = 100 + 49 = 149. The weights add up to
    // 255, so a sum stays below 256 and never carries into the next channel.
    const std::uint32_t a = s >> 24, keep = 255 - a;
    s |= 0xFF000000u;
    const std::uint32_t rb = (((s & 0x00FF00FF) * a >> 8) & 0x00FF00FF) + (((d & 0x00FF00FF) * keep >> 8) & 0x00FF00FF);
    const std::uint32_t ag =
        ((((s >> 8) & 0x00FF00FF) * a >> 8) & 0x00FF00FF) + ((((d >> 8) & 0x00FF00FF) * keep >> 8) & 0x00FF00FF);
    return rb | (ag << 8);
}

// The source side of SDL's modulated blend: colour and alpha multiplied in, the colour
// premultiplied by alpha (all by 255ths, rounded down). Returns ARGB.
inline std::uint32_t Modulate(std::uint32_t s, SDL_Color c) {
    std::uint32_t r = (s >> 16) & 0xFF, g = (s >> 8) & 0xFF, b = s & 0xFF, a = s >> 24;
    r = r * c.r / 255;
    g = g * c.g / 255;
    b = b * c.b / 255;
    a = a * c.a / 255;
    // At full alpha the multiplication would change nothing. Otherwise, red 200 with a tint of 128
    // becomes 100, and at a resulting alpha of 128 it ends as 100 * 128 / 255 = 50.
    if (a < 255) {
        r = r * a / 255;
        g = g * a / 255;
        b = b * a / 255;
    }
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The destination side: a premultiplied source over `d` by 255ths. No lane carries:
// a premultiplied channel is at most its alpha.
inline std::uint32_t Over(std::uint32_t pre, std::uint32_t d) {
    // A premultiplied 50 at alpha 128 over 100 gives 50 + 100 * 127 / 255 = 50 + 49 = 99. The
    // source must already be premultiplied, or a channel could overflow into its neighbour.
    const std::uint32_t keep = 255 - (pre >> 24);
    return pre + (Div255Lanes((d & 0x00FF00FF) * keep) | (Div255Lanes(((d >> 8) & 0x00FF00FF) * keep) << 8));
}

}  // namespace

// Takes unmultiplied pixels at their own size, with (x, y) as the unclipped top left corner, which
// may lie outside the surface. The colour decides the arithmetic for the whole picture: BlendPlain
// when it is opaque white, Modulate and Over otherwise.
void BlendPixels(SDL_Surface& dst, const SDL_Rect& clip, PixelView src, int x, int y, SDL_Color colour) {
    SDL_Rect area{x, y, src.width, src.height};
    if (!src.pixels || colour.a == 0 || !CutToTarget(dst, clip, area)) return;
    const bool plain = Plain(colour);
    for (int row = area.y; row < area.y + area.h; ++row) {
        // Skips the rows and columns cut off at the top and left: a picture at x = -3 starts at
        // its fourth column. Unlike the surface's pitch, src.pitch counts pixels.
        const std::uint32_t* s = src.pixels + static_cast<std::ptrdiff_t>(row - y) * src.pitch + (area.x - x);
        std::uint32_t* d = Row(dst, row) + area.x;
        if (plain) {
            int i = 0;
#if defined(__SSE2__)
            // Four pixels at a time, each channel in a 16-bit lane, as BlendPlain.
            const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
            const __m128i opaqueAlpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
            for (; i + 4 <= area.w; i += 4) {
                const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
                const __m128i alpha = _mm_srli_epi32(pixels, 24);
                const __m128i opaque = _mm_cmpeq_epi32(alpha, full), clear = _mm_cmpeq_epi32(alpha, zero);
                // Four opaque pixels are copied and four clear ones skipped without reading the
                // destination; only mixed or translucent groups need the blend.
                if (_mm_movemask_epi8(opaque) == 0xFFFF) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), pixels);
                    continue;
                }
                if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
                const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
                const __m128i source = _mm_or_si128(pixels, opaqueAlpha);
                // Alpha is copied into both 16-bit halves of its pixel, and the unpacking below
                // doubles that again, so all four channels of a pixel meet the same weight.
                __m128i weight = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
                __m128i keep = _mm_sub_epi32(full, alpha);
                keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
                auto half = [&](__m128i src, __m128i dst, __m128i w, __m128i k) {
                    // The products reach at most 255 * 255 = 65025, which fits an unsigned 16-bit
                    // lane, so keeping the low half loses nothing. Each product is shifted before
                    // the addition, as in BlendPlain, for the same rounding.
                    return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(src, w), 8), _mm_srli_epi16(_mm_mullo_epi16(dst, k), 8));
                };
                const __m128i low = half(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(dest, zero),
                                         _mm_unpacklo_epi32(weight, weight), _mm_unpacklo_epi32(keep, keep));
                const __m128i high = half(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(dest, zero),
                                          _mm_unpackhi_epi32(weight, weight), _mm_unpackhi_epi32(keep, keep));
                const __m128i blended = _mm_packus_epi16(low, high);
                // Clear and opaque pixels within a mixed group must bypass the blend, because its
                // shift by 8 loses a little: at alpha 0 a destination of 200 would become 200 *
                // 255 >> 8 = 199.
                const __m128i kept = _mm_or_si128(_mm_and_si128(clear, dest), _mm_andnot_si128(clear, blended));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                                 _mm_or_si128(_mm_and_si128(opaque, pixels), _mm_andnot_si128(opaque, kept)));
            }
#endif
            // Finishes the up to three pixels left over from the groups of four, or does the whole
            // row where SSE2 is not available.
            for (; i < area.w; ++i) {
                const std::uint32_t p = s[i], a = p >> 24;
                if (a == 255) d[i] = p;
                else if (a != 0) d[i] = BlendPlain(p, d[i]);
            }
        } else {
            for (int i = 0; i < area.w; ++i) {
                if ((s[i] >> 24) == 0) continue;
                // The tint can round a faint alpha down to zero, as 1 * 128 / 255 does, so alpha
                // is tested again after it.
                const std::uint32_t pre = Modulate(s[i], colour), a = pre >> 24;
                if (a == 255) d[i] = pre;
                else if (a != 0) d[i] = Over(pre, d[i]);
            }
        }
    }
}

// Takes no colour: the tint and alpha must already be multiplied in, as PreparedCache::Get does
// through Modulate. Unmultiplied pixels would break the bound that keeps each sum within its
// channel.
void BlendPremultiplied(SDL_Surface& dst, const SDL_Rect& clip, PixelView src, int x, int y) {
    SDL_Rect area{x, y, src.width, src.height};
    if (!src.pixels || !CutToTarget(dst, clip, area)) return;
    for (int row = area.y; row < area.y + area.h; ++row) {
        const std::uint32_t* s = src.pixels + static_cast<std::ptrdiff_t>(row - y) * src.pitch + (area.x - x);
        std::uint32_t* d = Row(dst, row) + area.x;
        int i = 0;
#if defined(__SSE2__)
        // Four pixels at a time, each channel in a 16-bit lane; the same arithmetic as
        // Over, which also leaves a clear pixel's destination as it is and puts an
        // opaque one in its place.
        const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi32(255);
        for (; i + 4 <= area.w; i += 4) {
            const __m128i pre = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i alpha = _mm_srli_epi32(pre, 24);
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, full)) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), pre);
                continue;
            }
            if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF) continue;
            __m128i keep = _mm_sub_epi32(full, alpha);
            keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
            const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            auto half = [&](__m128i channels, __m128i weights) {
                const __m128i x = _mm_mullo_epi16(channels, weights);
                // Divides by 255 as Div255Lanes does, so a pixel comes out the same whether it
                // falls in a group of four or in the remainder.
                return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), one), 8);
            };
            const __m128i low = half(_mm_unpacklo_epi8(dest, zero), _mm_unpacklo_epi32(keep, keep));
            const __m128i high = half(_mm_unpackhi_epi8(dest, zero), _mm_unpackhi_epi32(keep, keep));
            // The bytes cannot wrap: a premultiplied channel is at most alpha, and the
            // destination's share is at most 255 - alpha.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi8(pre, _mm_packus_epi16(low, high)));
        }
#endif
        for (; i < area.w; ++i) {
            const std::uint32_t pre = s[i], a = pre >> 24;
            if (a == 255) d[i] = pre;
            else if (a != 0) d[i] = Over(pre, d[i]);
        }
    }
}
// Fills rect as BlendPixels would with a picture of this one unmultiplied pixel, but blends
// through a lookup table instead of pixel by pixel.
void BlendUniform(SDL_Surface& dst, const SDL_Rect& clip, std::uint32_t pixel, const SDL_Rect& rect,
                  SDL_Color colour) {
    SDL_Rect area = rect;
    if (colour.a == 0 || (pixel >> 24) == 0 || !CutToTarget(dst, clip, area)) return;
    const bool plain = Plain(colour);
    const std::uint32_t pre = plain ? pixel : Modulate(pixel, colour);
    const std::uint32_t a = pre >> 24;
    if (a == 0) return;
    if (a == 255) {
        const std::uint32_t fill = plain ? pixel : pre;
        for (int row = area.y; row < area.y + area.h; ++row) std::fill_n(Row(dst, row) + area.x, area.w, fill);
        return;
    }
    // One result per destination value and channel, worked out once.
    std::uint8_t table[4][256];
    for (int c = 0; c < 4; ++c)
        for (std::uint32_t v = 0; v < 256; ++v) {
            // Each channel's result depends only on its own destination value, so it can be worked
            // out with the other channels at zero. That takes 4 * 256 blends, however large the
            // rectangle is.
            const std::uint32_t d = v << (8 * c);
            table[c][v] = static_cast<std::uint8_t>(((plain ? BlendPlain(pre, d) : Over(pre, d)) >> (8 * c)) & 0xFF);
        }
    for (int row = area.y; row < area.y + area.h; ++row) {
        std::uint32_t* d = Row(dst, row) + area.x;
        for (int i = 0; i < area.w; ++i) {
            const std::uint32_t p = d[i];
            d[i] = static_cast<std::uint32_t>(table[0][p & 0xFF]) | static_cast<std::uint32_t>(table[1][(p >> 8) & 0xFF]) << 8 |
                   static_cast<std::uint32_t>(table[2][(p >> 16) & 0xFF]) << 16 |
                   static_cast<std::uint32_t>(table[3][p >> 24]) << 24;
        }
    }
}

std::size_t PreparedCache::Hash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::uint64_t>{}(k.image);
    for (std::uint32_t v : {static_cast<std::uint32_t>(k.x), static_cast<std::uint32_t>(k.y), static_cast<std::uint32_t>(k.w),
                            static_cast<std::uint32_t>(k.h), static_cast<std::uint32_t>(k.width),
                            static_cast<std::uint32_t>(k.height), k.colour})
        h ^= std::hash<std::uint32_t>{}(v) + 0x9e3779b9 + (h << 6) + (h >> 2);
    return h;
}

// Returns the part scaled to width by height and tinted, preparing it on the first request for its
// key. The result points into the cache, so it must not be used after an Evict that removes the
// entry. Null means that nothing could be prepared.
const PreparedCache::Prepared* PreparedCache::Get(std::uint64_t image, PixelView picture, const SDL_Rect& part,
                                                  int width, int height, SDL_Color colour, std::uint64_t frame) {
    const std::uint32_t packed = static_cast<std::uint32_t>(colour.a) << 24 | static_cast<std::uint32_t>(colour.r) << 16 |
                                 static_cast<std::uint32_t>(colour.g) << 8 | colour.b;
    // The key holds the image's id, not its pixels, so a picture whose pixels change needs a new
    // id or the old result is returned.
    auto [it, fresh] = entries_.try_emplace(Key{image, part.x, part.y, part.w, part.h, width, height, packed});
    Prepared& p = it->second;
    p.lastFrame = frame;
    // The width is set only on success, so a request that failed keeps returning null without
    // another attempt while its entry lives.
    if (!fresh) return p.width > 0 ? &p : nullptr;
    SDL_Rect whole{0, 0, picture.width, picture.height}, inside{};
    // The part must lie wholly inside the picture: one that the intersection would trim is
    // refused, since the reads below go by part itself.
    if (!picture.pixels || width <= 0 || height <= 0 || !SDL_IntersectRect(&part, &whole, &inside) ||
        !SDL_RectEquals(&inside, &part))
        return nullptr;
    // A part of one colour stretches to that colour.
    const std::uint32_t first = picture.pixels[static_cast<std::ptrdiff_t>(part.y) * picture.pitch + part.x];
    bool uniform = true;
    for (int y = part.y; uniform && y < part.y + part.h; ++y) {
        const std::uint32_t* row = picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.pitch;
        uniform = std::all_of(row + part.x, row + part.x + part.w, [&](std::uint32_t v) { return v == first; });
    }
    // Only the one pixel is kept, with no buffer and with the colour not yet multiplied in, which
    // is the form BlendUniform expects.
    if (uniform) {
        p.uniform = true;
        p.pixel = first;
        p.width = width;
        p.height = height;
        return &p;
    }
    p.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // At its own size the part is copied exactly, row by row, into a buffer without padding.
    if (width == part.w && height == part.h) {
        for (int y = 0; y < height; ++y)
            std::copy_n(picture.pixels + static_cast<std::ptrdiff_t>(part.y + y) * picture.pitch + part.x, width,
                        p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    } else {
        // The picture is only read.
        SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(picture.pixels), picture.width,
                                                               picture.height, 32, picture.pitch * 4, SDL_PIXELFORMAT_ARGB8888);
        // This surface only wraps the vector's memory, so the stretch writes directly into the
        // entry. Freeing it leaves the pixels alone, but the vector must not be resized before
        // then.
        SDL_Surface* to =
            SDL_CreateRGBSurfaceWithFormatFrom(p.pixels.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
        const bool ok = from && to && SDL_SoftStretchLinear(from, &part, to, nullptr) == 0;
        SDL_FreeSurface(from);
        SDL_FreeSurface(to);
        if (!ok) {
            p.pixels = {};
            return nullptr;
        }
    }
    // Tinting comes after scaling, and once per entry rather than on each draw. The flag tells the
    // two forms apart: premultiplied pixels suit BlendPremultiplied, untinted ones BlendPixels
    // with opaque white.
    if (!Plain(colour)) {
        for (std::uint32_t& v : p.pixels) v = Modulate(v, colour);
        p.premultiplied = true;
    }
    p.width = width;
    p.height = height;
    return &p;
}

void PreparedCache::Evict(std::uint64_t frame, std::uint64_t keepFrames) {
    // With keepFrames = 4, an entry last requested in frame 10 survives frame 14 and goes in frame
    // 15. Adding rather than subtracting avoids an unsigned wrap when frame is smaller than
    // lastFrame.
    std::erase_if(entries_, [&](const auto& kv) { return kv.second.lastFrame + keepFrames < frame; });
}

}  // namespace hd::frontend
