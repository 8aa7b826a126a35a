/*
 * Looks up sprite textures by name, pixel size and detail, filling a miss from the pre-painted
 * folder or else from the painter. Both sources write into one shared scratch picture, from which
 * the entry and its texture are made. Each lookup stamps the entry with the frame number, which
 * eviction later compares.
 */
#include "frontend/sprite_cache.h"

#include <cmath>

#include "platform/log.h"

namespace hd::frontend {

const SpriteCache::Entry& SpriteCache::Get(SDL_Renderer* renderer, std::string_view name, Vec2 size, float detail,
                                           std::uint64_t frame) {
    KeyView key{name, 0, 0, 0.f};
    // Size-independent names keep the zero key, so every size and detail shares one entry.
    if (!SpritePainter::SizeIndependent(name)) {
        key.width = static_cast<int>(std::ceil(size.x * detail - 1e-3f));
        key.height = static_cast<int>(std::ceil(size.y * detail - 1e-3f));
        key.detail = detail;
    }
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        // A picture painted at build time at this very size, else painted now.
        painter_.Measure(name, size, detail, scratch_);
        // Needs the size Measure just put in scratch_, which also supplies the margin and slices
        // copied below.
        if (painted_.Read(name, scratch_.width, scratch_.height, detail, scratch_.pixels, log_))
            ++paintedTaken_;
        else {
            painter_.Paint(name, size, detail, scratch_);
            if (!SpritePainter::SizeIndependent(name)) ++paintedNow_;
        }
        Entry e;
        e.width = scratch_.width;
        e.height = scratch_.height;
        e.base = scratch_.base;
        e.padUnits = scratch_.padUnits;
        e.capPixels = scratch_.capPixels;
        e.capUnits = scratch_.capUnits;
        e.texture.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, e.width, e.height));
        if (e.texture) {
            SDL_UpdateTexture(e.texture.get(), nullptr, scratch_.pixels.data(), e.width * 4);
            SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeLinear);
        } else {
            log_.Error("renderer: cannot make the texture of sprite '" + std::string(name) + "': " + SDL_GetError());
        }
        if (keepPixels_) e.pixels = scratch_.pixels;
        // Ids are not reused, so a picture evicted and made again gets a new one.
        e.id = ++lastId_;
        it = entries_.emplace(Key{std::string(name), key.width, key.height, key.detail}, std::move(e)).first;
    }
    it->second.lastFrame = frame;
    return it->second;
}

void SpriteCache::UsePainted(const std::filesystem::path& folder) {
    if (paintedTried_) return;
    // Set before opening, so a second call does nothing whatever came of the first.
    paintedTried_ = true;
    painted_.Open(folder, log_);
}

void SpriteCache::Evict(std::uint64_t frame, std::uint64_t keepFrames) {
    // Adding on the left avoids unsigned wrap-around in early frames. With lastFrame 100 and
    // keepFrames 60, an entry survives frame 160 and goes at 161.
    std::erase_if(entries_, [&](const auto& kv) { return kv.second.lastFrame + keepFrames < frame; });
}

}  // namespace hd::frontend
