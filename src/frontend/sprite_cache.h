// Textures of painted sprites, shared by every sprite of the same name, pixel size and
// detail. Entries not used for a number of frames are freed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/painted_sprites.h"
#include "frontend/sdl_handles.h"
#include "frontend/sprite_painter.h"

namespace hd {
class Log;
}

namespace hd::frontend {

class SpriteCache {
public:
    struct Entry {
        UniqueTexture texture;  // null when the texture could not be made
        int width = 0;
        int height = 0;
        Color base;
        Vec2 padUnits;
        int capPixels = 0;
        float capUnits = 0.f;
        std::uint64_t lastFrame = 0;
        std::vector<std::uint32_t> pixels;  // a copy, kept only for software drawing
        std::uint64_t id = 0;                // names these pixels (see PreparedCache)
    };

    SpriteCache(SpritePainter& painter, Log& log) : painter_(painter), log_(log) {}

    // The texture for a sprite of `size` units at `detail` texture pixels per unit,
    // painted on first use.
    const Entry& Get(SDL_Renderer* renderer, std::string_view name, Vec2 size, float detail, std::uint64_t frame);
    // Frees entries last used before `frame - keepFrames`.
    void Evict(std::uint64_t frame, std::uint64_t keepFrames);
    void Clear() { entries_.clear(); }
    // Keeps a copy of each texture's pixels from now on (see soft_raster.h).
    void KeepPixels(bool keep) { keepPixels_ = keep; }
    // Takes pictures painted at build time from `folder` (see painted_sprites.h) from now
    // on, where they are of the size asked for; once.
    void UsePainted(const std::filesystem::path& folder);
    bool usesPainted() const { return paintedTried_; }
    // Pictures taken from the painted folder so far.
    std::size_t paintedTaken() const { return paintedTaken_; }
    // Pictures painted at run time so far (a picture of one texture at any size aside).
    std::size_t paintedNow() const { return paintedNow_; }
    std::size_t size() const { return entries_.size(); }

private:
    struct Key {
        std::string name;
        int width;
        int height;
        float detail;
    };
    struct KeyView {
        std::string_view name;
        int width;
        int height;
        float detail;
    };
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const {
            std::size_t h = std::hash<std::string_view>{}(k.name);
            h ^= std::hash<int>{}(k.width) + 0x9e3779b9 + (h << 6) + (h >> 2);
            h ^= std::hash<int>{}(k.height) + 0x9e3779b9 + (h << 6) + (h >> 2);
            h ^= std::hash<float>{}(k.detail) + 0x9e3779b9 + (h << 6) + (h >> 2);
            return h;
        }
        std::size_t operator()(const Key& k) const { return (*this)(KeyView{k.name, k.width, k.height, k.detail}); }
    };
    struct Eq {
        using is_transparent = void;
        static KeyView View(const Key& k) { return {k.name, k.width, k.height, k.detail}; }
        static KeyView View(const KeyView& k) { return k; }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const {
            KeyView x = View(a), y = View(b);
            return x.width == y.width && x.height == y.height && x.detail == y.detail && x.name == y.name;
        }
    };

    SpritePainter& painter_;
    Log& log_;
    std::unordered_map<Key, Entry, Hash, Eq> entries_;
    PaintedSprite scratch_;
    PaintedSprites painted_;
    bool paintedTried_ = false;
    std::size_t paintedTaken_ = 0;
    std::size_t paintedNow_ = 0;
    bool keepPixels_ = false;
    std::uint64_t lastId_ = 0;
};

}  // namespace hd::frontend
