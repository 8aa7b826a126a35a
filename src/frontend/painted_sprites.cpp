#include "frontend/painted_sprites.h"

#include <png.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/log.h"

namespace hd::frontend {

namespace {

// A file read whole, at most `limit` bytes; empty when it cannot be read or is larger.
std::string ReadSmallFile(const std::filesystem::path& file, std::uintmax_t limit) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size == 0 || size > limit) return {};
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in.read(bytes.data(), static_cast<std::streamsize>(size))) return {};
    return bytes;
}

}  // namespace

std::string PaintedSprites::FileName(std::string_view name, int width, int height, float detail) {
    return std::string(name) + "_" + std::to_string(width) + "x" + std::to_string(height) + "_" +
           std::to_string(std::lround(detail * 1000.f)) + ".png";
}

void PaintedSprites::Open(const std::filesystem::path& folder, Log& log) {
    opened_ = false;
    files_.clear();
    folder_ = folder;
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) return;
    std::string version = ReadSmallFile(folder / kVersionFile, 64);
    while (!version.empty() && (version.back() == '\n' || version.back() == '\r')) version.pop_back();
    if (version != HANDDUEL_VERSION) {
        log.Write("sprites: " + folder.string() + " holds pictures of version '" + version + "', not " +
                  HANDDUEL_VERSION + "; they are painted instead");
        return;
    }
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().extension() == ".png") files_.insert(it->path().filename().string());
    opened_ = true;
}

bool PaintedSprites::Has(std::string_view name, int width, int height, float detail) const {
    return opened_ && files_.count(FileName(name, width, height, detail)) > 0;
}

bool PaintedSprites::Read(std::string_view name, int width, int height, float detail, std::vector<std::uint32_t>& pixels,
                          Log& log) {
    if (!Has(name, width, height, detail)) return false;
    const std::filesystem::path file = folder_ / FileName(name, width, height, detail);
    // No painted picture is near this: larger files are not ours.
    constexpr std::uintmax_t kLimit = 16u << 20;
    const std::string bytes = ReadSmallFile(file, kLimit);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    bool ok = !bytes.empty() && png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0;
    ok = ok && image.width == static_cast<png_uint_32>(width) && image.height == static_cast<png_uint_32>(height);
    if (ok) {
        image.format = PNG_FORMAT_BGRA;  // ARGB8888 words in memory
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        ok = png_image_finish_read(&image, nullptr, pixels.data(), width * 4, nullptr) != 0;
    }
    png_image_free(&image);
    if (!ok) {
        log.Write("sprites: " + file.string() + " cannot be used (damaged or of another size), painted instead");
        files_.erase(FileName(name, width, height, detail));
    }
    return ok;
}

}  // namespace hd::frontend
