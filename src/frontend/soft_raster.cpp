#include "frontend/soft_raster.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace hd::frontend {

namespace {

// ---- turned pictures ---------------------------------------------------------------------------
// Texel positions are fixed point, 16 fractional bits, measured from the centre of the
// first texel; filter weights have 8 bits. The texels are premultiplied, so interpolation
// weighs each colour by its alpha and needs no division, and bordered, so the four texels
// of any position inside the picture (within half a texel of its edge) are read without
// a check: the first lies at the position's whole part plus one, in both directions.
constexpr int kFixedOne = 1 << 16;

inline std::uint32_t Premultiply(std::uint32_t p) {
    const std::uint32_t a = p >> 24;
    if (a == 255) return p;
    auto channel = [a](std::uint32_t c) {
        const std::uint32_t x = c * a + 128;
        return (x + (x >> 8)) >> 8;
    };
    return (a << 24) | (channel((p >> 16) & 0xFF) << 16) | (channel((p >> 8) & 0xFF) << 8) | channel(p & 0xFF);
}

// Per-channel multipliers (0..256) of the colour, its alpha and the coverage.
struct Modulation {
    int a, r, g, b;
};

inline Modulation ModulationFor(SDL_Color colour, float cover) {
    const float k = colour.a * cover * (256.f / 255.f);
    return {static_cast<int>(k + 0.5f), static_cast<int>(k * colour.r / 255.f + 0.5f),
            static_cast<int>(k * colour.g / 255.f + 0.5f), static_cast<int>(k * colour.b / 255.f + 0.5f)};
}

// The bilinear sample at (fx, fy), modulated: ARGB premultiplied (each channel at most
// the alpha: the texels are, and every step rounds down or alike for all channels).
#if defined(__SSE2__)
using ModulationLanes = __m128i;
inline ModulationLanes LanesOf(const Modulation& m) {
    const __m128i low = _mm_cvtsi32_si128((m.g << 16) | m.b), high = _mm_cvtsi32_si128((m.a << 16) | m.r);
    return _mm_shuffle_epi32(_mm_unpacklo_epi32(low, high), _MM_SHUFFLE(1, 0, 1, 0));
}

[[gnu::always_inline]] inline std::uint32_t FilteredSample(const TexelImage& img, int fx, int fy, ModulationLanes modulation) {
    const int stride = img.width + 2;
    const std::uint32_t* p = img.pixels + static_cast<std::ptrdiff_t>((fy >> 16) + 1) * stride + ((fx >> 16) + 1);
    const int wx = (fx >> 8) & 0xFF, wy = (fy >> 8) & 0xFF;
    const __m128i zero = _mm_setzero_si128();
    // Upper and lower texel of each column side by side per channel, in 16-bit lanes.
    const __m128i pairs = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                                            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)));
    const __m128i down = _mm_shuffle_epi32(_mm_cvtsi32_si128((wy << 16) | (256 - wy)), 0);
    // Down each column (at most 255 * 256), then across.
    const __m128i left = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), down), 8);
    const __m128i right = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), down), 8);
    const __m128i columns = _mm_packs_epi32(left, right);
    const __m128i across = _mm_shuffle_epi32(_mm_cvtsi32_si128((wx << 16) | (256 - wx)), 0);
    const __m128i sum =
        _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(columns, _mm_srli_si128(columns, 8)), across), 8);
    const __m128i sample = _mm_srli_epi16(_mm_mullo_epi16(_mm_packs_epi32(sum, sum), modulation), 8);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sample, zero)));
}
#else
using ModulationLanes = Modulation;
inline ModulationLanes LanesOf(const Modulation& m) { return m; }

inline std::uint32_t FilteredSample(const TexelImage& img, int fx, int fy, const ModulationLanes& m) {
    const int stride = img.width + 2;
    const std::uint32_t* p = img.pixels + static_cast<std::ptrdiff_t>((fy >> 16) + 1) * stride + ((fx >> 16) + 1);
    const std::uint32_t wx = (fx >> 8) & 0xFF, wy = (fy >> 8) & 0xFF;
    const int mods[4] = {m.b, m.g, m.r, m.a};
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto c = [shift](std::uint32_t v) { return (v >> shift) & 0xFF; };
        const std::uint32_t left = (c(p[0]) * (256 - wy) + c(p[stride]) * wy) >> 8;
        const std::uint32_t right = (c(p[1]) * (256 - wy) + c(p[stride + 1]) * wy) >> 8;
        const std::uint32_t v = (left * (256 - wx) + right * wx) >> 8;
        out |= (v * static_cast<std::uint32_t>(mods[shift / 8]) >> 8) << shift;
    }
    return out;
}
#endif

// A premultiplied sample over a destination pixel; an opaque destination by 255ths in
// integers, any other (straight alpha kept) in floats.
[[gnu::always_inline]] inline std::uint32_t Composite(std::uint32_t pre, std::uint32_t d) {
    const std::uint32_t a = pre >> 24;
    if (a == 255) return pre;
    if (a == 0) return d;
    if ((d >> 24) == 255) {
        const std::uint32_t keep = 255 - a;
        const std::uint32_t rb = (d & 0x00FF00FF) * keep + 0x00800080;
        const std::uint32_t g = ((d >> 8) & 0xFF) * keep + 0x80;
        const std::uint32_t kept = (((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF) | ((((g + (g >> 8)) >> 8) & 0xFF) << 8);
        return 0xFF000000u | ((pre & 0x00FFFFFF) + kept);
    }
    const float alpha = static_cast<float>(a) / 255.f, keep = 1.f - alpha;
    const float da = static_cast<float>(d >> 24) / 255.f, oa = alpha + da * keep;
    auto mix = [&](int shift) {
        const float v = (static_cast<float>((pre >> shift) & 0xFF) + static_cast<float>((d >> shift) & 0xFF) * da * keep) / oa;
        return static_cast<std::uint32_t>(std::clamp(v, 0.f, 255.f) + 0.5f) << shift;
    };
    return (static_cast<std::uint32_t>(oa * 255.f + 0.5f) << 24) | mix(16) | mix(8) | mix(0);
}

// Pixels covered whole, the texel position stepping by a constant per column.
void DrawWholePixels(std::uint32_t* out, int count, const TexelImage& image, int fx, int fy, int fxStep, int fyStep,
                     ModulationLanes modulation) {
    // Four equal texels filter to themselves: the last such sample is kept, as flat areas
    // repeat it.
    const int stride = image.width + 2;
    std::uint32_t flatTexel = 0, flatSample = 0;
    bool flatKnown = false;
    for (int i = 0; i < count; ++i, fx += fxStep, fy += fyStep) {
        const std::uint32_t* p = image.pixels + static_cast<std::ptrdiff_t>((fy >> 16) + 1) * stride + ((fx >> 16) + 1);
        std::uint32_t sample;
        if (p[0] == p[1] && p[0] == p[stride] && p[0] == p[stride + 1]) {
            if (!flatKnown || p[0] != flatTexel) {
                flatTexel = p[0];
                flatSample = FilteredSample(image, fx, fy, modulation);
                flatKnown = true;
            }
            sample = flatSample;
        } else {
            sample = FilteredSample(image, fx, fy, modulation);
        }
        out[i] = Composite(sample, out[i]);
    }
}

}  // namespace

void PrepareTexels(PixelView picture, std::vector<std::uint32_t>& out) {
    const int w = picture.width, h = picture.height, stride = w + 2;
    out.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h + 2));
    for (int y = -1; y <= h; ++y) {
        const std::uint32_t* from = picture.pixels + static_cast<std::ptrdiff_t>(std::clamp(y, 0, h - 1)) * picture.pitch;
        std::uint32_t* to = out.data() + static_cast<std::ptrdiff_t>(y + 1) * stride;
        for (int x = 0; x < w; ++x) to[x + 1] = Premultiply(from[x]);
        to[0] = to[1];
        to[w + 1] = to[w];
    }
}

TexelImage TexelCache::Get(std::uint64_t image, PixelView picture, std::uint64_t frame) {
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0) return {};
    auto [it, fresh] = entries_.try_emplace(image);
    Entry& e = it->second;
    e.lastFrame = frame;
    if (fresh) PrepareTexels(picture, e.texels);
    return {e.texels.data(), picture.width, picture.height};
}

void TexelCache::Evict(std::uint64_t frame, std::uint64_t keepFrames) {
    std::erase_if(entries_, [&](const auto& kv) { return kv.second.lastFrame + keepFrames < frame; });
}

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
    const double inv = 1.0 / area;
    // Pixels outside these ranges of s and t get no coverage; inside the inner ranges they
    // are covered whole. Per row, only the columns where both may lie inside are visited
    // (with a margin for rounding; the test per pixel still decides).
    const double sLo = q.smoothLeft ? -0.5 / perS : 0.0, sHi = q.smoothRight ? 1.0 + 0.5 / perS : 1.0;
    const double tLo = -0.5 / perT, tHi = 1.0 + 0.5 / perT;
    const double sInLo = q.smoothLeft ? 0.5 / perS : 0.0, sInHi = q.smoothRight ? 1.0 - 0.5 / perS : 1.0;
    const double tInLo = 0.5 / perT, tInHi = 1.0 - 0.5 / perT;
    const double sPerX = static_cast<double>(b.y) * inv, tPerX = -static_cast<double>(a.y) * inv;

    // Texel position (fixed point, less half a texel: the filter's origin) of s and t.
    const double texelsPerS = static_cast<double>(q.u1 - q.u0) * image.width, texelsPerT = image.height;
    const double texelAtS0 = static_cast<double>(q.u0) * image.width - 0.5;
    // Rounded to the nearest without a library call (the edge pixels take one each).
    const auto nearest = [](double v) { return static_cast<int>(v < 0.0 ? v - 0.5 : v + 0.5); };
    const auto fixedX = [&](double s) { return nearest((texelAtS0 + s * texelsPerS) * kFixedOne); };
    const auto fixedY = [&](double t) { return nearest((t * texelsPerT - 0.5) * kFixedOne); };
    const int fxPerX = nearest(sPerX * texelsPerS * kFixedOne);
    const int fyPerX = nearest(tPerX * texelsPerT * kFixedOne);
    const ModulationLanes fullCover = LanesOf(ModulationFor(colour, 1.f));

    for (int y = y0; y < y1; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<char*>(dst.pixels) + y * dst.pitch);
        const double rowY = y + 0.5 - o.y;
        // s and t at column x: atZero + perX * x (x the pixel's left edge).
        const double sAtZero = ((0.5 - o.x) * b.y - rowY * b.x) * inv;
        const double tAtZero = (a.x * rowY - a.y * (0.5 - o.x)) * inv;
        auto span = [&](double lo0, double hi0, double lo1, double hi1, double& from, double& to) {
            from = x0, to = x1;
            auto within = [&](double atZero, double perX, double lo, double hi) {
                if (std::fabs(perX) < 1e-9) {
                    if (atZero < lo - 1e-3 || atZero > hi + 1e-3) to = from - 1.0;
                    return;
                }
                double xa = (lo - atZero) / perX, xb = (hi - atZero) / perX;
                if (xa > xb) std::swap(xa, xb);
                from = std::max(from, xa);
                to = std::min(to, xb);
            };
            within(sAtZero, sPerX, lo0, hi0);
            within(tAtZero, tPerX, lo1, hi1);
        };
        double from, to;
        span(sLo, sHi, tLo, tHi, from, to);
        if (to < from) continue;
        const int first = std::max(x0, static_cast<int>(std::floor(from)) - 1);
        const int last = std::min(x1, static_cast<int>(std::ceil(to)) + 1);
        // Columns covered whole.
        double inFrom, inTo;
        span(sInLo, sInHi, tInLo, tInHi, inFrom, inTo);
        int innerFirst = last, innerLast = last;
        if (inTo >= inFrom) {
            innerFirst = std::clamp(static_cast<int>(std::ceil(inFrom + 1e-6)), first, last);
            innerLast = std::clamp(static_cast<int>(std::floor(inTo - 1e-6)) + 1, innerFirst, last);
        }

        // Edge pixels: coverage from the distance to the edges, half a pixel either side.
        auto edgePixel = [&](int x) {
            const double s = sAtZero + sPerX * x, t = tAtZero + tPerX * x;
            // Where two slices meet, each pixel belongs to exactly one of them.
            if (!q.smoothLeft && s < 0.0) return;
            if (!q.smoothRight && s >= 1.0) return;
            float cover = 1.f;
            auto edge = [&](double dist) { cover = std::min(cover, std::clamp(static_cast<float>(dist) + 0.5f, 0.f, 1.f)); };
            if (q.smoothLeft) edge(s * perS);
            if (q.smoothRight) edge((1.0 - s) * perS);
            edge(t * perT);
            edge((1.0 - t) * perT);
            if (cover <= 0.f) return;
            const int fx = fixedX(std::clamp(s, 0.0, 1.0)), fy = fixedY(std::clamp(t, 0.0, 1.0));
            row[x] = Composite(FilteredSample(image, fx, fy, LanesOf(ModulationFor(colour, cover))), row[x]);
        };
        for (int x = first; x < innerFirst; ++x) edgePixel(x);
        if (innerFirst < innerLast) {
            const int fx = fixedX(sAtZero + sPerX * innerFirst), fy = fixedY(tAtZero + tPerX * innerFirst);
            const int count = innerLast - innerFirst;
            // Every position read must lie within half a texel of the picture: so at both
            // ends of the run (the steps are constant), else each pixel is clamped.
            const auto inside = [&](long long x, long long y) {
                return x >= -kFixedOne / 2 - 1024 && x <= (image.width - 0.5) * kFixedOne + 1024 && y >= -kFixedOne / 2 - 1024 &&
                       y <= (image.height - 0.5) * kFixedOne + 1024;
            };
            const long long lastX = fx + static_cast<long long>(fxPerX) * (count - 1);
            const long long lastY = fy + static_cast<long long>(fyPerX) * (count - 1);
            if (inside(fx, fy) && inside(lastX, lastY)) {
                DrawWholePixels(row + innerFirst, count, image, fx, fy, fxPerX, fyPerX, fullCover);
            } else {
                for (int x = innerFirst; x < innerLast; ++x) edgePixel(x);
            }
        }
        for (int x = innerLast; x < last; ++x) edgePixel(x);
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

namespace {

// ---- eight pixels at a time where the processor has AVX2 -------------------------------------
// The same arithmetic as the four-pixel forms below, each 128-bit half of a register doing
// what one of their registers does; each returns how many pixels it did (a multiple of 8).
#if defined(__x86_64__)
bool HasAvx2() { return __builtin_cpu_supports("avx2"); }

#define HD_AVX2 __attribute__((target("avx2"), always_inline)) inline
// Sixteen 16-bit lanes: (channels * weights) / 256, rounded down (SDL's plain blend).
HD_AVX2 __m256i ScaleBy256(__m256i channels, __m256i weights) {
    return _mm256_srli_epi16(_mm256_mullo_epi16(channels, weights), 8);
}
// (channels * weights) / 255 for products up to 255 * 255, as Div255Lanes.
HD_AVX2 __m256i ScaleBy255(__m256i channels, __m256i weights) {
    const __m256i x = _mm256_mullo_epi16(channels, weights);
    return _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), _mm256_set1_epi16(1)), 8);
}
#undef HD_AVX2

__attribute__((target("avx2"))) int BlendPlainRowAvx2(const std::uint32_t* s, std::uint32_t* d, int count) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi32(255);
    const __m256i opaqueAlpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i alpha = _mm256_srli_epi32(pixels, 24);
        const __m256i opaque = _mm256_cmpeq_epi32(alpha, full), clear = _mm256_cmpeq_epi32(alpha, zero);
        if (_mm256_movemask_epi8(opaque) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), pixels);
            continue;
        }
        if (_mm256_movemask_epi8(clear) == -1) continue;
        const __m256i dest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i source = _mm256_or_si256(pixels, opaqueAlpha);
        const __m256i weight = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
        __m256i keep = _mm256_sub_epi32(full, alpha);
        keep = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
        const __m256i low =
            _mm256_add_epi16(ScaleBy256(_mm256_unpacklo_epi8(source, zero), _mm256_unpacklo_epi32(weight, weight)),
                             ScaleBy256(_mm256_unpacklo_epi8(dest, zero), _mm256_unpacklo_epi32(keep, keep)));
        const __m256i high =
            _mm256_add_epi16(ScaleBy256(_mm256_unpackhi_epi8(source, zero), _mm256_unpackhi_epi32(weight, weight)),
                             ScaleBy256(_mm256_unpackhi_epi8(dest, zero), _mm256_unpackhi_epi32(keep, keep)));
        const __m256i blended = _mm256_packus_epi16(low, high);
        const __m256i kept = _mm256_blendv_epi8(blended, dest, clear);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(kept, pixels, opaque));
    }
    return i;
}

__attribute__((target("avx2"))) int BlendPremultipliedRowAvx2(const std::uint32_t* s, std::uint32_t* d, int count) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi32(255);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i pre = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i alpha = _mm256_srli_epi32(pre, 24);
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, full)) == -1) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), pre);
            continue;
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alpha, zero)) == -1) continue;
        __m256i keep = _mm256_sub_epi32(full, alpha);
        keep = _mm256_or_si256(keep, _mm256_slli_epi32(keep, 16));
        const __m256i dest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i low = ScaleBy255(_mm256_unpacklo_epi8(dest, zero), _mm256_unpacklo_epi32(keep, keep));
        const __m256i high = ScaleBy255(_mm256_unpackhi_epi8(dest, zero), _mm256_unpackhi_epi32(keep, keep));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_add_epi8(pre, _mm256_packus_epi16(low, high)));
    }
    return i;
}

// A translucent run of one pixel: out = constant + the kept part of d (see BlendRunOfOne).
__attribute__((target("avx2"))) int BlendRunOfOneAvx2(std::uint32_t* d, int count, std::uint32_t constant,
                                                      std::uint32_t alpha, bool plain) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i keep = _mm256_set1_epi16(static_cast<short>(255 - alpha));
    const __m256i add = _mm256_set1_epi32(static_cast<int>(constant));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i dest = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        const __m256i low = _mm256_unpacklo_epi8(dest, zero), high = _mm256_unpackhi_epi8(dest, zero);
        const __m256i kept = plain ? _mm256_packus_epi16(ScaleBy256(low, keep), ScaleBy256(high, keep))
                                   : _mm256_packus_epi16(ScaleBy255(low, keep), ScaleBy255(high, keep));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_add_epi8(kept, add));
    }
    return i;
}
#endif

// One row of each blend: `count` source pixels over as many destination pixels.
void BlendPlainRow(const std::uint32_t* s, std::uint32_t* d, int count) {
    int i = 0;
#if defined(__x86_64__)
    if (count >= 8 && HasAvx2()) i = BlendPlainRowAvx2(s, d, count);
#endif
#if defined(__SSE2__)
    // Four pixels at a time, each channel in a 16-bit lane, as BlendPlain.
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi32(255);
    const __m128i opaqueAlpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 4 <= count; i += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i alpha = _mm_srli_epi32(pixels, 24);
        const __m128i opaque = _mm_cmpeq_epi32(alpha, full), clear = _mm_cmpeq_epi32(alpha, zero);
        if (_mm_movemask_epi8(opaque) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), pixels);
            continue;
        }
        if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
        const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i source = _mm_or_si128(pixels, opaqueAlpha);
        __m128i weight = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
        __m128i keep = _mm_sub_epi32(full, alpha);
        keep = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
        auto half = [&](__m128i src, __m128i dst, __m128i w, __m128i k) {
            return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(src, w), 8), _mm_srli_epi16(_mm_mullo_epi16(dst, k), 8));
        };
        const __m128i low = half(_mm_unpacklo_epi8(source, zero), _mm_unpacklo_epi8(dest, zero),
                                 _mm_unpacklo_epi32(weight, weight), _mm_unpacklo_epi32(keep, keep));
        const __m128i high = half(_mm_unpackhi_epi8(source, zero), _mm_unpackhi_epi8(dest, zero),
                                  _mm_unpackhi_epi32(weight, weight), _mm_unpackhi_epi32(keep, keep));
        const __m128i blended = _mm_packus_epi16(low, high);
        const __m128i kept = _mm_or_si128(_mm_and_si128(clear, dest), _mm_andnot_si128(clear, blended));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                         _mm_or_si128(_mm_and_si128(opaque, pixels), _mm_andnot_si128(opaque, kept)));
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t p = s[i], a = p >> 24;
        if (a == 255) d[i] = p;
        else if (a != 0) d[i] = BlendPlain(p, d[i]);
    }
}

void BlendModulatedRow(const std::uint32_t* s, std::uint32_t* d, int count, SDL_Color colour) {
    for (int i = 0; i < count; ++i) {
        if ((s[i] >> 24) == 0) continue;
        const std::uint32_t pre = Modulate(s[i], colour), a = pre >> 24;
        if (a == 255) d[i] = pre;
        else if (a != 0) d[i] = Over(pre, d[i]);
    }
}

void BlendPremultipliedRow(const std::uint32_t* s, std::uint32_t* d, int count) {
    int i = 0;
#if defined(__x86_64__)
    if (count >= 8 && HasAvx2()) i = BlendPremultipliedRowAvx2(s, d, count);
#endif
#if defined(__SSE2__)
    // Four pixels at a time, each channel in a 16-bit lane; the same arithmetic as
    // Over, which also leaves a clear pixel's destination as it is and puts an
    // opaque one in its place.
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1), full = _mm_set1_epi32(255);
    for (; i + 4 <= count; i += 4) {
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
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), one), 8);
        };
        const __m128i low = half(_mm_unpacklo_epi8(dest, zero), _mm_unpacklo_epi32(keep, keep));
        const __m128i high = half(_mm_unpackhi_epi8(dest, zero), _mm_unpackhi_epi32(keep, keep));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi8(pre, _mm_packus_epi16(low, high)));
    }
#endif
    for (; i < count; ++i) {
        const std::uint32_t pre = s[i], a = pre >> 24;
        if (a == 255) d[i] = pre;
        else if (a != 0) d[i] = Over(pre, d[i]);
    }
}

}  // namespace

void BlendPixels(SDL_Surface& dst, const SDL_Rect& clip, PixelView src, int x, int y, SDL_Color colour) {
    SDL_Rect area{x, y, src.width, src.height};
    if (!src.pixels || colour.a == 0 || !CutToTarget(dst, clip, area)) return;
    const bool plain = Plain(colour);
    for (int row = area.y; row < area.y + area.h; ++row) {
        const std::uint32_t* s = src.pixels + static_cast<std::ptrdiff_t>(row - y) * src.pitch + (area.x - x);
        std::uint32_t* d = Row(dst, row) + area.x;
        if (plain) BlendPlainRow(s, d, area.w);
        else BlendModulatedRow(s, d, area.w, colour);
    }
}

void BlendPremultiplied(SDL_Surface& dst, const SDL_Rect& clip, PixelView src, int x, int y) {
    SDL_Rect area{x, y, src.width, src.height};
    if (!src.pixels || !CutToTarget(dst, clip, area)) return;
    for (int row = area.y; row < area.y + area.h; ++row)
        BlendPremultipliedRow(src.pixels + static_cast<std::ptrdiff_t>(row - y) * src.pitch + (area.x - x),
                              Row(dst, row) + area.x, area.w);
}

namespace {

// `count` destination pixels under one source pixel whose blend is
// out = constant + (d * keep) / 256 (plain: SDL's blend of an unmultiplied pixel) or
// / 255 (a premultiplied one), per channel, as BlendPlain and Over compute it.
void BlendRunOfOne(std::uint32_t* d, int count, std::uint32_t pre, bool plain) {
    const std::uint32_t a = pre >> 24;
    if (a == 255) {
        std::fill_n(d, count, pre);
        return;
    }
    if (a == 0) return;
    int i = 0;
#if defined(__SSE2__)
    // The constant part is what the blend gives over a black, transparent pixel.
    const std::uint32_t constant = plain ? BlendPlain(pre, 0) : pre;
#if defined(__x86_64__)
    if (count >= 8 && HasAvx2()) i = BlendRunOfOneAvx2(d, count, constant, a, plain);
#endif
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const __m128i keep = _mm_set1_epi16(static_cast<short>(255 - a));
    const __m128i add = _mm_set1_epi32(static_cast<int>(constant));
    auto scale = [&](__m128i channels) {
        const __m128i x = _mm_mullo_epi16(channels, keep);
        return plain ? _mm_srli_epi16(x, 8) : _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), one), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i dest = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i kept = _mm_packus_epi16(scale(_mm_unpacklo_epi8(dest, zero)), scale(_mm_unpackhi_epi8(dest, zero)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi8(kept, add));
    }
#endif
    for (; i < count; ++i) d[i] = plain ? BlendPlain(pre, d[i]) : Over(pre, d[i]);
}

}  // namespace

void BlendUniform(SDL_Surface& dst, const SDL_Rect& clip, std::uint32_t pixel, const SDL_Rect& rect,
                  SDL_Color colour) {
    SDL_Rect area = rect;
    if (colour.a == 0 || (pixel >> 24) == 0 || !CutToTarget(dst, clip, area)) return;
    const bool plain = Plain(colour);
    const std::uint32_t pre = plain ? pixel : Modulate(pixel, colour);
    for (int row = area.y; row < area.y + area.h; ++row) BlendRunOfOne(Row(dst, row) + area.x, area.w, pre, plain);
}

void BlendPrepared(SDL_Surface& dst, const SDL_Rect& clip, const PreparedCache::Prepared& part, int x, int y) {
    SDL_Rect area{x, y, part.width, part.height};
    if ((part.pixels.empty() && part.runs.empty()) || !CutToTarget(dst, clip, area)) return;
    const bool plain = !part.premultiplied;
    const int from = area.x - x, to = from + area.w;  // the part's columns drawn
    for (int row = area.y; row < area.y + area.h; ++row) {
        const int r = row - y;
        std::uint32_t* d = Row(dst, row) + (area.x - from);  // column c of the part lands at d[c]
        // Columns [begin, end) of the part's row r (a part kept as runs alone has none
        // outside its runs).
        auto blend = [&](int begin, int end) {
            if (end <= begin) return;
            const std::uint32_t* s = part.pixels.data() + static_cast<std::ptrdiff_t>(r) * part.width;
            if (plain) BlendPlainRow(s + begin, d + begin, end - begin);
            else BlendPremultipliedRow(s + begin, d + begin, end - begin);
        };
        if (part.runs.empty()) {
            blend(from, to);
            continue;
        }
        const PreparedCache::Prepared::Run& run = part.runs[static_cast<std::size_t>(r)];
        const int begin = std::clamp(run.begin, from, to), end = std::clamp(run.end, begin, to);
        blend(from, begin);
        if (end > begin) BlendRunOfOne(d + begin, end - begin, run.pixel, plain);
        blend(end, to);
    }
}

namespace {

// Whether every row of `part` (inside `picture`) holds one value.
bool FlatRows(PixelView picture, const SDL_Rect& part) {
    for (int y = part.y; y < part.y + part.h; ++y) {
        const std::uint32_t* row = picture.pixels + static_cast<std::ptrdiff_t>(y) * picture.pitch + part.x;
        if (!std::all_of(row + 1, row + part.w, [&](std::uint32_t v) { return v == row[0]; })) return false;
    }
    return true;
}

// SDL's linear stretch of `part` of `picture` into `width` x `height` pixels at `out`.
bool StretchLinear(PixelView picture, const SDL_Rect& part, std::uint32_t* out, int width, int height) {
    // The picture is only read.
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(picture.pixels), picture.width,
                                                           picture.height, 32, picture.pitch * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(out, width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    const bool ok = from && to && SDL_SoftStretchLinear(from, &part, to, nullptr) == 0;
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
    return ok;
}

}  // namespace

std::size_t PreparedCache::Hash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::uint64_t>{}(k.image);
    for (std::uint32_t v : {static_cast<std::uint32_t>(k.x), static_cast<std::uint32_t>(k.y), static_cast<std::uint32_t>(k.w),
                            static_cast<std::uint32_t>(k.h), static_cast<std::uint32_t>(k.width),
                            static_cast<std::uint32_t>(k.height), k.colour})
        h ^= std::hash<std::uint32_t>{}(v) + 0x9e3779b9 + (h << 6) + (h >> 2);
    return h;
}

void PreparedCache::FindRuns(Prepared& p) {
    p.runsFound = true;
    // Kept when some row has a run long enough to pay.
    constexpr int kLongRun = 32;
    std::vector<Prepared::Run> runs(static_cast<std::size_t>(p.height));
    bool worth = false;
    for (int y = 0; y < p.height; ++y) {
        const std::uint32_t* row = p.pixels.data() + static_cast<std::ptrdiff_t>(y) * p.width;
        Prepared::Run& best = runs[static_cast<std::size_t>(y)];
        for (int x = 0; x < p.width;) {
            int end = x + 1;
            while (end < p.width && row[end] == row[x]) ++end;
            if (end - x > best.end - best.begin) best = {x, end, row[x]};
            x = end;
        }
        if (best.end - best.begin < kLongRun) best = {};
        worth = worth || best.end > best.begin;
    }
    if (worth) p.runs = std::move(runs);
}

const PreparedCache::Prepared* PreparedCache::Get(std::uint64_t image, PixelView picture, const SDL_Rect& part,
                                                  int width, int height, SDL_Color colour, std::uint64_t frame) {
    const std::uint32_t packed = static_cast<std::uint32_t>(colour.a) << 24 | static_cast<std::uint32_t>(colour.r) << 16 |
                                 static_cast<std::uint32_t>(colour.g) << 8 | colour.b;
    auto [it, fresh] = entries_.try_emplace(Key{image, part.x, part.y, part.w, part.h, width, height, packed});
    Prepared& p = it->second;
    p.lastFrame = frame;
    if (!fresh) {
        // Drawn a second time: likely to stay, so its runs are worth finding (a part
        // drawn once, as a fade's each step, never pays for them).
        if (p.width > 0 && !p.uniform && !p.runsFound) FindRuns(p);
        return p.width > 0 ? &p : nullptr;
    }
    SDL_Rect whole{0, 0, picture.width, picture.height}, inside{};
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
    if (uniform) {
        p.uniform = true;
        p.pixel = first;
        p.width = width;
        p.height = height;
        return &p;
    }
    if ((width != part.w || height != part.h) && part.w >= 2 && FlatRows(picture, part)) {
        // Each row one value (the stretched middle of a panel or a bar): SDL's linear
        // stretch mixes equal neighbours across into that same value, so every output row
        // is one value too, the rows' vertical mix. Stretched as a column of one pixel and
        // kept as each row's run alone: BlendPrepared blends a run as its value, the same
        // pixels, and no pixel of the part is stored.
        std::vector<std::uint32_t> column(static_cast<std::size_t>(height));
        if (!StretchLinear(picture, part, column.data(), 1, height)) return nullptr;
        const bool tinted = !Plain(colour);
        p.runs.resize(static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y) {
            const std::uint32_t v = column[static_cast<std::size_t>(y)];
            p.runs[static_cast<std::size_t>(y)] = {0, width, tinted ? Modulate(v, colour) : v};
        }
        p.runsFound = true;
        p.premultiplied = tinted;
        p.width = width;
        p.height = height;
        return &p;
    }
    p.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (width == part.w && height == part.h) {
        for (int y = 0; y < height; ++y)
            std::copy_n(picture.pixels + static_cast<std::ptrdiff_t>(part.y + y) * picture.pitch + part.x, width,
                        p.pixels.begin() + static_cast<std::ptrdiff_t>(y) * width);
    } else if (!StretchLinear(picture, part, p.pixels.data(), width, height)) {
        p.pixels = {};
        return nullptr;
    }
    if (!Plain(colour)) {
        // Flat over long runs: a pixel equal to the one before it takes that one's result.
        std::uint32_t in = p.pixels.empty() ? 0u : ~p.pixels.front(), result = 0;
        for (std::uint32_t& v : p.pixels) {
            if (v != in) {
                in = v;
                result = Modulate(v, colour);
            }
            v = result;
        }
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
