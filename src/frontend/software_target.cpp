#include "frontend/software_target.h"

#include <png.h>

#include "platform/engine.h"
#include "platform/file_write.h"
#include "platform/log.h"

namespace hd::frontend {

SoftwareTarget::SoftwareTarget(Log& log, int width, int height, FontFiles fonts) {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (surface_) sdl_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    // A failed surface leaves sdl_ null as well, so this one test covers both failures.
    if (!sdl_) {
        log.Error(std::string("headless: cannot make a software renderer: ") + SDL_GetError());
        return;
    }
    renderer_ = std::make_unique<Renderer>(sdl_.get(), log, std::move(fonts));
    renderer_->SetViewport(FitCanvas(width, height));
    renderer_->SetSoftwareTarget(surface_.get());
}

// The renderer's textures go before the SDL renderer, and that before its surface.
SoftwareTarget::~SoftwareTarget() {
    renderer_.reset();
    sdl_.reset();
}

void SoftwareTarget::Render(Engine& engine) {
    if (!renderer_) return;
    // Once: the pictures painted at build time beside the engine's resources.
    if (!renderer_->usesPaintedSprites()) renderer_->UsePaintedSprites(engine.resources().root() / PaintedSprites::kFolder);
    engine.RootsForInput(roots_);
    list_.Build(roots_);
    renderer_->Draw(list_, engine.defaultFont);
    SDL_RenderPresent(sdl_.get());
}

std::uint32_t SoftwareTarget::PixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    // The pitch counts bytes and may include row padding, so the row is found on a byte pointer
    // before the cast to 32-bit pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(surface_->pixels) + y * surface_->pitch);
    return row[x];
}

bool SoftwareTarget::SavePng(const std::filesystem::path& file, std::string* error) const {
    auto fail = [&](std::string msg) {
        if (error) *error = std::move(msg);
        return false;
    };
    if (!surface_) return fail("no picture to write");
    if (file.empty()) return fail("no file name given for the screenshot");
    // Encoded in memory by libpng's simplified interface (ARGB8888 words are B, G, R, A
    // bytes in memory), then written by WriteWholeFile, which checks every step.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface_->w);
    image.height = static_cast<png_uint_32>(surface_->h);
    image.format = PNG_FORMAT_BGRA;
    const png_int_32 stride = surface_->pitch;  // in components, each a byte
    png_alloc_size_t size = 0;
    std::string png;
    bool encoded = png_image_write_to_memory(&image, nullptr, &size, 0, surface_->pixels, stride, nullptr) != 0;
    if (encoded) {
        png.resize(size);
        encoded = png_image_write_to_memory(&image, png.data(), &size, 0, surface_->pixels, stride, nullptr) != 0;
        png.resize(size);
    }
    if (!encoded || png.empty()) {
        const std::string reason = image.message[0] ? image.message : "unknown error";
        png_image_free(&image);
        return fail("cannot encode " + file.string() + " as PNG: " + reason);
    }
    return WriteWholeFile(file, png, error);
}

}  // namespace hd::frontend
