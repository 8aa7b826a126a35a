// Pictures painted at build time (tools/emblempaint) into the resource folder's
// "Sprites": the rank emblems at the sizes the lobby draws them and the pictures of the
// first screens a player sees (the start-up screen, the first match, the lobby) at the
// sizes they are drawn on a 720 x 1280 output, each a PNG named by its cache key, and "VERSION", the version of the game that painted
// them. A file is used only while the version is this game's, it decodes as PNG and it
// is exactly the size the painter would paint; anything else is painted at run time,
// with one log line per file that could not be used.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace hd {
class Log;
}

namespace hd::frontend {

// One picture painted at build time: the sprite's name and size in units, and the detail
// (texture pixels per unit) it is drawn at.
struct BuildTimePicture {
    std::string_view name;
    Vec2 size;
    float detail = 1.f;
};

// Every picture the build paints. A picture drawn at another size or detail than listed
// here is painted at run time: correct, but it costs start-up.
std::span<const BuildTimePicture> BuildTimePictures();

class PaintedSprites {
public:
    static constexpr const char* kFolder = "Sprites";
    static constexpr const char* kVersionFile = "VERSION";

    // The file name of a picture: name, texture size in pixels and detail in thousandths.
    static std::string FileName(std::string_view name, int width, int height, float detail);

    // Nothing is used until Open.
    PaintedSprites() = default;
    // Lists `folder` once; a missing folder, or one of another version, is not used.
    void Open(const std::filesystem::path& folder, Log& log);
    bool opened() const { return opened_; }

    // The pixels of the picture into `pixels` when a usable file has them at exactly
    // `width` x `height` (ARGB8888, straight alpha); false otherwise, and a file that
    // cannot be used is logged and not tried again.
    bool Read(std::string_view name, int width, int height, float detail, std::vector<std::uint32_t>& pixels,
              Log& log);
    bool Has(std::string_view name, int width, int height, float detail) const;

private:
    std::filesystem::path folder_;
    std::set<std::string, std::less<>> files_;
    bool opened_ = false;
};

}  // namespace hd::frontend
