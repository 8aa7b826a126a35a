/*
 * Renders an engine's scene into a memory surface through SDL's software renderer, then lets
 * callers read single pixels or save the picture as a PNG. The constructor builds surface, SDL
 * renderer and Renderer in that order, each resting on the one before; if a step fails, renderer_
 * stays null and Render does nothing. PixelAt and SavePng read whatever the surface holds, so
 * Render has to run first for them to see a scene.
 */
#include "frontend/software_target.h"

#include <SDL2/SDL_image.h>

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
    engine.RootsForInput(roots_);
    list_.Build(roots_);
    renderer_->Draw(list_, engine.defaultFont);
    // SDL may queue draw commands; presenting flushes them, so the surface holds the finished
    // frame when Render returns.
    SDL_RenderPresent(sdl_.get());
}

std::uint32_t SoftwareTarget::PixelAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    // The pitch counts bytes and may include row padding, so the row is found on a byte pointer
    // before the cast to 32-bit pixels.
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(surface_->pixels) + y * surface_->pitch);
    return row[x];
}

namespace {

// An SDL stream that appends what is written to a string: the PNG is encoded in memory and
// written by WriteWholeFile, which checks every step.
SDL_RWops* StringWriter(std::string& bytes) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return nullptr;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &bytes;
    rw->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
        // Only "where am I" is answered; the encoder writes front to back.
        const auto size = static_cast<Sint64>(static_cast<std::string*>(self->hidden.unknown.data1)->size());
        if (offset == 0 && (whence == RW_SEEK_CUR || whence == RW_SEEK_END)) return size;
        return SDL_SetError("the PNG stream cannot seek");
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(self->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
        // SDL expects the number of objects written, not bytes; a smaller number than count would
        // mean an error.
        return count;
    };
    // Frees only the stream; the string belongs to SavePng and is still needed after the close.
    rw->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return rw;
}

}  // namespace

bool SoftwareTarget::SavePng(const std::filesystem::path& file, std::string* error) const {
    auto fail = [&](std::string msg) {
        if (error) *error = std::move(msg);
        return false;
    };
    if (!surface_) return fail("no picture to write");
    if (file.empty()) return fail("no file name given for the screenshot");
    IMG_Init(IMG_INIT_PNG);
    std::string png;
    SDL_RWops* stream = StringWriter(png);
    if (!stream) return fail("cannot write " + file.string() + ": " + SDL_GetError());
    // The last argument hands the stream over to be closed by the encoder, so it must not be
    // closed again here.
    if (IMG_SavePNG_RW(surface_.get(), stream, 1) != 0 || png.empty())
        return fail("cannot encode " + file.string() + " as PNG: " + IMG_GetError());
    return WriteWholeFile(file, png, error);
}

}  // namespace hd::frontend
