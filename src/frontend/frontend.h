// The SDL2 front-end: runs an Engine in a window or headless and paints its scene tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace hd {
class Engine;
}

namespace hd::frontend {

// What a windowed run did, for tests.
struct WindowStats {
    std::uint64_t frames = 0;       // engine frames run
    std::uint64_t framesDrawn = 0;  // of those, drawn and presented
};

struct WindowOptions {
    int width = 540;   // initial window size in screen points; the 720 x 1280 canvas is letterboxed
    int height = 960;
    bool audio = true;  // open the audio device (SDL_mixer); silent when it fails
    bool fullscreen = false;  // start fullscreen on the desktop's resolution (F11 toggles)
    WindowStats* stats = nullptr;  // counted into when set
};

// Opens a resizable window and runs frames until the window is closed or the engine
// asks to quit. A frame is drawn and presented only when its picture differs from the
// one on screen (or the window was exposed, resized or lost its textures); between
// frames the loop waits on the event queue: out the frame budget while something moves,
// otherwise until input, the game's next timed wait or a short idle tick, so an idle
// screen costs next to nothing. Returns the process exit status.
int RunWindowed(Engine& engine, const WindowOptions& options);

struct HeadlessOptions {
    float seconds = 1.f;        // game time to run
    float frameTime = 1.f / 60.f;
    std::optional<std::filesystem::path> screenshot;  // PNG of the last frame
};

// Runs the engine without a window for `seconds` of game time at a fixed frame time,
// rendering into a software surface; writes the last frame when asked. Returns the
// process exit status (non-zero when the screenshot cannot be written).
int RunHeadless(Engine& engine, const HeadlessOptions& options, std::string* error = nullptr);

// Draws the scene as it stands into a software surface and writes it as PNG. False with
// `error` set when no renderer can be made or the file cannot be written.
bool WriteScreenshot(Engine& engine, const std::filesystem::path& file, std::string* error = nullptr);

}  // namespace hd::frontend
