// Drawing straight into a software target. Turned pictures: SDL's software renderer
// samples turned textures without filtering, which leaves stair steps along card edges;
// DrawTexelQuad draws a textured parallelogram with bilinear filtering and antialiased
// edges, from texels prepared once per picture (TexelCache). Upright pictures: SDL's per-pixel path for tinted or faded copies costs about
// 10 ns a pixel; BlendPixels and BlendUniform compute the same pixels with the same
// integer arithmetic in a fraction of that (four pixels at a time, eight where the
// processor has AVX2, chosen at run time), and PreparedCache keeps SDL's own linear
// stretch of a picture drawn at a size other than its own.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/math.h"

namespace hd::frontend {

// A picture made ready for DrawTexelQuad by PrepareTexels: ARGB8888 premultiplied by
// alpha, with a border of one texel repeating its edge, (width + 2) x (height + 2) texels
// in rows from the top; `width` and `height` are the picture's own.
struct TexelImage {
    const std::uint32_t* pixels = nullptr;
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

// Texel positions step by whole numbers (fixed point) along each row, the filter runs in
// integers, and pixels inside every edge take no coverage of their own.
void DrawTexelQuad(SDL_Surface& dst, const SDL_Rect& clip, const TexelImage& image, const TexelQuad& quad,
                   SDL_Color colour);

// Part of an ARGB8888 picture (straight alpha); `pitch` counts pixels.
struct PixelView {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

// The texels of `picture` (at least one pixel) as TexelImage wants them, into `out`.
void PrepareTexels(PixelView picture, std::vector<std::uint32_t>& out);

// Pictures prepared for DrawTexelQuad, kept while they are drawn turned; named by an id
// their owner changes whenever the pixels change (as in PreparedCache).
class TexelCache {
public:
    // Empty for a picture without pixels.
    TexelImage Get(std::uint64_t image, PixelView picture, std::uint64_t frame);
    // Frees pictures last used before `frame - keepFrames`.
    void Evict(std::uint64_t frame, std::uint64_t keepFrames);
    void Clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::vector<std::uint32_t> texels;
        std::uint64_t lastFrame = 0;
    };
    std::unordered_map<std::uint64_t, Entry> entries_;
};

// Blends `src` with its top-left corner at (x, y) over `dst` within `clip`, multiplied
// by `colour`, as SDL's software blit of a blended surface does: while `colour` is opaque
// white, per-pixel alpha rounded down by 256ths; otherwise the colour and alpha are
// multiplied in, the colour premultiplied and blended by 255ths.
void BlendPixels(SDL_Surface& dst, const SDL_Rect& clip, PixelView src, int x, int y, SDL_Color colour);
// The same for a picture whose every pixel is `pixel`, covering `rect`.
void BlendUniform(SDL_Surface& dst, const SDL_Rect& clip, std::uint32_t pixel, const SDL_Rect& rect,
                  SDL_Color colour);
// `src` multiplied by a colour other than opaque white (see Prepare) blended the same way.
void BlendPremultiplied(SDL_Surface& dst, const SDL_Rect& clip, PixelView src, int x, int y);

// Parts of pictures ready to blend at the size they are drawn at: stretched by SDL's
// linear stretch (so equal to what SDL's software renderer draws), and with a colour
// other than opaque white multiplied in once instead of at every pixel of every frame.
// Kept while they are drawn. A picture is named by an id its owner changes whenever its
// pixels change. A part of one colour is kept as that colour alone.
class PreparedCache {
public:
    struct Prepared {
        bool uniform = false;
        std::uint32_t pixel = 0;  // a uniform part's own colour
        bool premultiplied = false;  // pixels hold the colour multiplied in (BlendPremultiplied)
        // Rows from the top; none at all for a part whose every row is one run (below).
        std::vector<std::uint32_t> pixels;
        int width = 0;
        int height = 0;
        std::uint64_t lastFrame = 0;
        // Per row (or none at all), its longest run of one value, columns [begin, end):
        // blended as that value alone, without reading the pixels (panels are flat across).
        // Found once the part is drawn a second time; a stretched part whose every source
        // row is one value is made as these runs alone, each the whole row.
        struct Run {
            int begin = 0, end = 0;
            std::uint32_t pixel = 0;
        };
        std::vector<Run> runs;
        bool runsFound = false;
    };
    // Part `part` of `picture` (named `image`) at `width` x `height`, multiplied by
    // `colour`; null when SDL cannot stretch it.
    const Prepared* Get(std::uint64_t image, PixelView picture, const SDL_Rect& part, int width, int height,
                        SDL_Color colour, std::uint64_t frame);
    // Frees parts last used before `frame - keepFrames`.
    void Evict(std::uint64_t frame, std::uint64_t keepFrames);
    void Clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }

private:
    static void FindRuns(Prepared& p);
    struct Key {
        std::uint64_t image;
        int x, y, w, h, width, height;
        std::uint32_t colour;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        std::size_t operator()(const Key& k) const;
    };
    std::unordered_map<Key, Prepared, Hash> entries_;
};

// A prepared part that is not uniform, its top-left corner at (x, y): BlendPremultiplied
// when premultiplied, else BlendPixels with opaque white; each row's run blended as one
// value. The same pixels either way.
void BlendPrepared(SDL_Surface& dst, const SDL_Rect& clip, const PreparedCache::Prepared& part, int x, int y);

}  // namespace hd::frontend
