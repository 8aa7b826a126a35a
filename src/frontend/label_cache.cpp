#include "frontend/label_cache.h"

#include <cstring>

#include "frontend/pixel_canvas.h"
#include "frontend/text_render.h"

namespace hd::frontend {

namespace {
bool SameRgb(const Color& a, const Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
}  // namespace

const LabelCache::Entry& LabelCache::Get(SDL_Renderer* renderer, const Label& label, std::string_view font,
                                         int pixelSize, std::uint64_t frame) {
    Entry& e = entries_[label.uid()];
    e.lastFrame = frame;
    bool same = e.valid && e.revision == label.revision() && e.pixelSize == pixelSize && e.font == font &&
                SameRgb(e.color, label.color) && e.outline == label.outline && e.align == label.align &&
                (!label.outline || SameRgb(e.outlineColor, label.outlineColor));
    if (same) return e;

    e.valid = true;
    e.revision = label.revision();
    e.font.assign(font);
    e.pixelSize = pixelSize;
    e.color = label.color;
    e.outline = label.outline;
    e.outlineColor = label.outlineColor;
    e.align = label.align;
    e.texture.reset();
    e.pixels.clear();
    e.width = e.height = 0;
    ++renders_;

    TextStyle style;
    style.face = fonts_.FaceFor(font);
    style.pixelSize = pixelSize;
    style.color = label.color;
    style.align = label.align;
    style.outline = label.outline ? OutlineWidthFor(pixelSize) : 0;
    style.outlineColor = label.outlineColor;
    UniqueSurface text = RenderText(fonts_, label.text(), style, runs_);
    if (!text) return e;
    BleedTransparent(static_cast<std::uint32_t*>(text->pixels), text->w, text->h, text->pitch / 4);
    e.texture.reset(SDL_CreateTextureFromSurface(renderer, text.get()));
    if (!e.texture) return e;
    SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeLinear);
    e.width = text->w;
    e.height = text->h;
    if (keepPixels_) {
        e.pixels.resize(static_cast<std::size_t>(e.width) * static_cast<std::size_t>(e.height));
        for (int y = 0; y < e.height; ++y)
            std::memcpy(&e.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(e.width)],
                        static_cast<const char*>(text->pixels) + static_cast<std::size_t>(y) * static_cast<std::size_t>(text->pitch),
                        static_cast<std::size_t>(e.width) * 4);
    }
    return e;
}

void LabelCache::Evict(std::uint64_t frame, std::uint64_t keepFrames) {
    std::erase_if(entries_, [&](const auto& kv) { return kv.second.lastFrame + keepFrames < frame; });
}

}  // namespace hd::frontend
