// A screenshot read back for checks by canvas position, shared by the screenshot tests,
// and where those tests write their pictures.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "frontend/frontend.h"
#include "platform/engine.h"
#include "platform/math.h"
#include "services/language.h"

namespace hd::test {

struct Rgb {
    int r, g, b;
};

// Near the given colour, each channel within `tolerance`.
inline std::function<bool(Rgb)> Near(Rgb want, int tolerance) {
    return [=](Rgb c) {
        return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
               std::abs(c.b - want.b) <= tolerance;
    };
}

// A PNG read back, addressed by canvas position (720 × 1280, origin at the centre, y up).
class Picture {
public:
    explicit Picture(const std::filesystem::path& png) {
        if (SDL_Surface* loaded = IMG_Load(png.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Picture() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }

    // The colours of every third pixel across and down: a real picture (felt, cards,
    // anti-aliased text) holds hundreds, a blank frame a few.
    std::size_t DistinctColours() const {
        std::set<Uint32> colours;
        const auto* px = static_cast<const Uint32*>(surface_->pixels);
        for (int y = 0; y < surface_->h; y += 3)
            for (int x = 0; x < surface_->w; x += 3) colours.insert(px[y * (surface_->pitch / 4) + x]);
        return colours.size();
    }

    Rgb At(Vec2 canvas) const {
        const int x = std::clamp(static_cast<int>((canvas.x + 360.f) * surface_->w / 720.f), 0, surface_->w - 1);
        const int y = std::clamp(static_cast<int>((640.f - canvas.y) * surface_->h / 1280.f), 0, surface_->h - 1);
        const auto* px = static_cast<const Uint32*>(surface_->pixels);
        const Uint32 v = px[y * (surface_->pitch / 4) + x];
        return {static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>(v & 0xFF)};
    }
    // Some pixel in the box of half size `half` around `centre` passes `test`.
    bool Any(Vec2 centre, Vec2 half, const std::function<bool(Rgb)>& test) const {
        for (float y = centre.y - half.y; y <= centre.y + half.y; y += 1.f)
            for (float x = centre.x - half.x; x <= centre.x + half.x; x += 1.f)
                if (test(At({x, y}))) return true;
        return false;
    }

private:
    SDL_Surface* surface_ = nullptr;
};

// The file of the picture `name` in `language`: in `dir`, or in HANDDUEL_SHOT_DIR when set,
// which keeps the pictures for a look by eye.
inline std::filesystem::path ShotFile(const std::filesystem::path& dir, const std::string& name, Language language) {
    const char* keep = std::getenv("HANDDUEL_SHOT_DIR");
    return (keep ? std::filesystem::path(keep) : dir) / (name + (language == Language::English ? "_en.png" : "_kr.png"));
}

// Runs `engine` headless for `seconds` of game time and writes its last frame to `png`:
// `ASSERT_TRUE(ShootHeadless(engine, png))`.
inline ::testing::AssertionResult ShootHeadless(Engine& engine, const std::filesystem::path& png, float seconds = 0.5f) {
    frontend::HeadlessOptions options;
    options.seconds = seconds;
    options.screenshot = png;
    std::string error;
    if (frontend::RunHeadless(engine, options, &error) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "headless run failed: " << error;
}

inline bool Red(Rgb c) { return c.r > 170 && c.g < 90 && c.b < 90; }

}  // namespace hd::test
