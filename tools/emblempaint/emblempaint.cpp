// Build-time tool: paints the rank emblems with the game's own sprite painter at the
// sizes the lobby draws them on a 720 x 1280 output (the rank, 120 units; the channels,
// 150), one PNG each named as the sprite cache looks them up, and VERSION, so that a game
// of another version paints its own (frontend/painted_sprites.h).
//   emblempaint <folder>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "frontend/fonts.h"
#include "frontend/painted_sprites.h"
#include "frontend/sprite_painter.h"
#include "platform/log.h"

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
    constexpr float kDetail = 1.f;  // texture pixels per canvas pixel of a 720 x 1280 output
    for (int tier = 1; tier <= 12; ++tier) {
        for (float side : {120.f, 150.f}) {
            const std::string name = "tier_" + std::to_string(tier);
            painter.Paint(name, {side, side}, kDetail, sprite);
            const std::filesystem::path file =
                folder / hd::frontend::PaintedSprites::FileName(name, sprite.width, sprite.height, kDetail);
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            image.width = static_cast<png_uint_32>(sprite.width);
            image.height = static_cast<png_uint_32>(sprite.height);
            image.format = PNG_FORMAT_BGRA;
            if (!png_image_write_to_file(&image, file.c_str(), 0, sprite.pixels.data(), sprite.width * 4, nullptr)) {
                std::fprintf(stderr, "emblempaint: cannot write %s: %s\n", file.c_str(), image.message);
                return 1;
            }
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
