#include "frontend/software_target.h"

#include <SDL2/SDL_image.h>

#include <system_error>

#include "platform/engine.h"
#include "platform/log.h"

namespace hd::frontend {

SoftwareTarget::SoftwareTarget(Log& log, int width, int height, FontFiles fonts) {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (surface_) sdl_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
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
    engine.RootsForInput(roots_);
    list_.Build(roots_);
    renderer_->Draw(list_, engine.defaultFont);
    SDL_RenderPresent(sdl_.get());
}

std::uint32_t SoftwareTarget::PixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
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
    std::filesystem::path temp = file;
    temp += ".part";
    IMG_Init(IMG_INIT_PNG);
    if (IMG_SavePNG(surface_.get(), temp.c_str()) != 0) {
        std::string msg = "cannot write " + file.string() + ": " + IMG_GetError();
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return fail(msg);
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return fail("cannot write " + file.string() + ": " + ec.message());
    }
    return true;
}

}  // namespace hd::frontend
