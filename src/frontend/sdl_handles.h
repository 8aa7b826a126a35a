// Owning handles for SDL objects: unique_ptr with the matching destroy function.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <memory>

namespace hd::frontend {

// The handle's pointer type picks the overload, so one stateless deleter serves every alias below;
// unique_ptr skips the call when it holds null.
struct SdlDeleter {
    void operator()(SDL_Window* p) const { SDL_DestroyWindow(p); }
    void operator()(SDL_Renderer* p) const { SDL_DestroyRenderer(p); }
    // Must run before the owning renderer is destroyed, since SDL_DestroyRenderer frees that
    // renderer's textures too.
    void operator()(SDL_Texture* p) const { SDL_DestroyTexture(p); }
    void operator()(SDL_Surface* p) const { SDL_FreeSurface(p); }
    // Must run before TTF_Quit.
    void operator()(TTF_Font* p) const { TTF_CloseFont(p); }
};

using UniqueWindow = std::unique_ptr<SDL_Window, SdlDeleter>;
using UniqueRenderer = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using UniqueTexture = std::unique_ptr<SDL_Texture, SdlDeleter>;
using UniqueSurface = std::unique_ptr<SDL_Surface, SdlDeleter>;
using UniqueFont = std::unique_ptr<TTF_Font, SdlDeleter>;

}  // namespace hd::frontend
