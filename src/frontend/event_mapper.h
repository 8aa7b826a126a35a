// SDL events to engine input: the mouse and the first finger as the pointer (canvas
// coordinates), the mouse also as the hovering pointer until it leaves the window or a
// finger touches, Escape and the Android back key as the back key, window focus, and for
// the focused input field the typed text, an input method's composition (Korean
// syllables while they are being put together), Backspace, Enter and pasting
// (Ctrl+V). TextInput turns the platform's text input on while a field wants it.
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

// Keeps SDL's text input (on-screen keyboard, input method) on exactly while the engine
// has a focused input field, with the candidate window placed at the field.
class TextInput {
public:
    // Called once per frame, after the engine's frame.
    void Update(const Engine& engine, const Viewport& vp, int windowWidth, int windowHeight);
    bool on() const { return on_; }

private:
    bool on_ = false;
    SDL_Rect area_{};
};

}  // namespace hd::frontend
