// Build-time tool: paints the pictures of BuildTimePictures (the rank emblems and the
// pictures of the first screens) with the game's own sprite painter, one PNG each named
// as the sprite cache looks them up, and VERSION, so that a game of another version
// paints its own (frontend/painted_sprites.h).
//   emblempaint <folder>
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/fonts.h"
#include "frontend/painted_sprites.h"
#include "frontend/sprite_painter.h"
#include "platform/log.h"

namespace {

// The game decodes these pictures at start-up: unfiltered rows at zlib's fastest level
// decode at 60 % of the instructions of the default filters, and the files stay as
// small (of no compression, the files are six times larger and decode barely faster).
constexpr int kCompressionLevel = 1;

// Writes ARGB8888 pixels (straight alpha) as an 8-bit RGBA PNG. False with a message when
// the file cannot be written.
bool WritePng(const std::filesystem::path& file, const hd::frontend::PaintedSprite& sprite, std::string& message) {
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        message = std::strerror(errno);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    if (ok && setjmp(png_jmpbuf(png))) {
        ok = false;
    } else if (ok) {
        png_init_io(png, out);
        png_set_IHDR(png, info, static_cast<png_uint_32>(sprite.width), static_cast<png_uint_32>(sprite.height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_compression_level(png, kCompressionLevel);
        png_write_info(png, info);
        png_set_bgr(png);  // ARGB8888 words are B, G, R, A in memory
        for (int y = 0; y < sprite.height; ++y) {
            auto* row = const_cast<std::uint32_t*>(sprite.pixels.data() + static_cast<std::size_t>(y) * sprite.width);
            png_write_row(png, reinterpret_cast<png_bytep>(row));
        }
        png_write_end(png, nullptr);
    }
    png_destroy_write_struct(&png, &info);
    if (std::fclose(out) != 0) ok = false;
    if (!ok) message = "libpng could not write it";
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: emblempaint <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "emblempaint: cannot make %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }
    hd::Log log;
    hd::frontend::FontCache fonts(log);
    hd::frontend::SpritePainter painter(fonts);
    hd::frontend::PaintedSprite sprite;
    for (const hd::frontend::BuildTimePicture& picture : hd::frontend::BuildTimePictures()) {
        painter.Paint(picture.name, picture.size, picture.detail, sprite);
        const std::filesystem::path file = folder / hd::frontend::PaintedSprites::FileName(
                                                        picture.name, sprite.width, sprite.height, picture.detail);
        std::string message;
        if (!WritePng(file, sprite, message)) {
            std::fprintf(stderr, "emblempaint: cannot write %s: %s\n", file.c_str(), message.c_str());
            return 1;
        }
    }
    std::ofstream version(folder / hd::frontend::PaintedSprites::kVersionFile);
    version << HANDDUEL_VERSION << "\n";
    if (!version.flush()) {
        std::fprintf(stderr, "emblempaint: cannot write the version into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
