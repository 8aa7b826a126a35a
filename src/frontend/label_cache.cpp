/*
 * Renders a label's text into a texture and hands the same one back until the request differs. Get
 * first compares the request with the one stored in the label's entry; on a mismatch it stores the
 * new request, draws the text with RenderText, at several sizes if there is a fit box, and uploads
 * the chosen surface. Get also stamps the entry with the frame number, which Evict reads to drop
 * entries left unused, so both need the same frame counter.
 */
#include "frontend/label_cache.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "frontend/pixel_canvas.h"
#include "frontend/text_render.h"

namespace hd::frontend {

namespace {
// Alpha is left out on purpose: a label that only fades keeps its texture.
bool SameRgb(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
}  // namespace

const LabelCache::Entry& LabelCache::Get(SDL_Renderer* renderer, const Label& label, std::string_view font,
                                         int pixelSize, std::uint64_t frame, int fitWidth, int fitHeight,
                                         int wrapWidth, int ellipsisWidth) {
    // A new uid gets an entry with `valid` false, which forces the first render. The returned
    // reference survives later insertions into the map, but not the entry's removal by Evict or
    // Clear.
    Entry& e = entries_[label.uid()];
    e.lastFrame = frame;
    bool same = e.valid && e.revision == label.revision() && e.pixelSize == pixelSize && e.font == font &&
                SameRgb(e.color, label.color) && e.outline == label.outline && e.align == label.align &&
                e.fitWidth == fitWidth && e.fitHeight == fitHeight && e.wrapWidth == wrapWidth &&
                e.ellipsisWidth == ellipsisWidth &&
                (!label.outline || SameRgb(e.outlineColor, label.outlineColor));
    if (same) return e;

    // Set before rendering, so a failed render is remembered as well: the entry stays without a
    // texture and is not tried again on each frame, only when the request changes.
    e.valid = true;
    e.revision = label.revision();
    e.font.assign(font);
    e.pixelSize = pixelSize;
    e.color = label.color;
    e.outline = label.outline;
    e.outlineColor = label.outlineColor;
    e.align = label.align;
    e.fitWidth = fitWidth;
    e.fitHeight = fitHeight;
    e.wrapWidth = wrapWidth;
    e.ellipsisWidth = ellipsisWidth;
    e.texture.reset();
    e.pixels.clear();
    e.width = e.height = 0;
    // One counter serves all entries and Clear does not reset it, so an evicted label that returns
    // gets an id not used before.
    e.id = ++lastId_;
    ++renders_;

    TextStyle style;
    style.face = fonts_.FaceFor(font);
    style.color = label.color;
    style.align = label.align;
    style.outlineColor = label.outlineColor;
    // Shrinking to fit leaves a word too long for a line whole, so that it shrinks rather
    // than breaks.
    style.breakLongWords = fitWidth <= 0 && fitHeight <= 0;
    auto render = [&](int size, int wrap) {
        style.pixelSize = size;
        style.outline = label.outline ? OutlineWidthFor(size) : 0;
        // The outline adds its width on both sides: a wrap width of 200 with an outline of 3
        // leaves 194 for the text. The floor of 1 matters because 0 stands for no limit.
        style.wrapWidth = wrap > 0 ? std::max(1, wrap - 2 * style.outline) : 0;
        style.ellipsisWidth = ellipsisWidth > 0 ? std::max(1, ellipsisWidth - 2 * style.outline) : 0;
        return RenderText(fonts_, label.text(), style, runs_);
    };
    // The share of a surface that still fits the box (1: all of it).
    auto overflow = [&](const SDL_Surface& s) {
        // The tighter side decides: a 300 x 40 surface in a 200 x 50 box gives 200 / 300, about
        // 0.67.
        float f = 1.f;
        if (fitWidth > 0 && s.w > fitWidth) f = std::min(f, static_cast<float>(fitWidth) / static_cast<float>(s.w));
        if (fitHeight > 0 && s.h > fitHeight) f = std::min(f, static_cast<float>(fitHeight) / static_cast<float>(s.h));
        return f;
    };
    // Too large for the fit box: smaller sizes, each from the last one's overflow, until
    // the text fits (a few steps, since the width is nearly proportional to the size).
    // Returns the text and the size it is drawn at once the renderer has scaled off what
    // still overflows.
    auto fitted = [&](int wrap) {
        UniqueSurface text = render(pixelSize, wrap);
        int size = pixelSize;
        for (int step = 0; text && step < 4; ++step) {
            const float f = overflow(*text);
            if (f >= 1.f || size <= 1) break;
            // Size 40 with a share of 0.67 goes to 26. The cap at size - 1 makes each step shrink,
            // and the floor of 1 keeps the size valid.
            size = std::max(1, std::min(size - 1, static_cast<int>(std::floor(static_cast<float>(size) * f))));
            if (UniqueSurface smaller = render(size, wrap)) text = std::move(smaller);
            else break;
            ++renders_;
        }
        const float drawn = text ? static_cast<float>(size) * overflow(*text) : 0.f;
        return std::pair{std::move(text), drawn};
    };
    UniqueSurface text;
    if (fitWidth <= 0 && fitHeight <= 0) {
        text = render(pixelSize, wrapWidth);
    } else {
        auto [alone, aloneSize] = fitted(0);
        text = std::move(alone);
        // At pixel size 40 the limit is 32: text that fits alone only at 25 is tried wrapped, and
        // replaces the single line if it comes out larger than 25. On a tie the single line stays.
        if (wrapWidth > 0 && aloneSize < kWrapBelowShare * static_cast<float>(pixelSize)) {
            auto [wrapped, wrappedSize] = fitted(wrapWidth);
            ++renders_;
            if (wrapped && wrappedSize > aloneSize) text = std::move(wrapped);
        }
    }
    if (!text) return e;
    // Must come before the upload, which copies the pixels. The pitch is in bytes, the stride in
    // 4-byte pixels.
    BleedTransparent(static_cast<std::uint32_t*>(text->pixels), text->w, text->h, text->pitch / 4);
    e.texture.reset(SDL_CreateTextureFromSurface(renderer, text.get()));
    if (!e.texture) return e;
    SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeLinear);
    e.width = text->w;
    e.height = text->h;
    if (keepPixels_) {
        // Rows are copied one at a time because the surface's pitch may include padding, while
        // `pixels` is packed at exactly `width` per row.
        e.pixels.resize(static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height));
        for (int y = 0; y < e.height; ++y)
            std::memcpy(&e.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(e.width)],
                        static_cast<const char*>(text->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(text->pitch),
                        static_cast<std::size_t>(e.width) * 4);
    }
    return e;
}

void LabelCache::Evict(std::uint64_t frame, std::uint64_t keepFrames) {
    // With keepFrames 60, an entry last used in frame 100 survives frame 160 and goes in 161.
    // Adding on the left avoids an unsigned wrap in the first frames, when frame is less than
    // keepFrames.
    std::erase_if(entries_, [&](const auto& kv) { return kv.second.lastFrame + keepFrames < frame; });
}

}  // namespace hd::frontend
