// SDL events to engine input: the mouse and the first finger as the pointer (canvas
// coordinates), Escape and the Android back key as the back key, window focus.
#pragma once

#include <SDL2/SDL.h>

#include <optional>

#include "frontend/viewport.h"

namespace hd {
class Engine;
}

namespace hd::frontend {

class EventMapper {
public:
    // Feeds one event to the engine. Returns false when it asks to close the application.
    // `windowWidth` x `windowHeight` is the window size in screen points.
    bool Handle(const SDL_Event& e, Engine& engine, const Viewport& vp, int windowWidth, int windowHeight);

private:
    std::optional<SDL_FingerID> finger_;  // the finger acting as the pointer
};

}  // namespace hd::frontend
