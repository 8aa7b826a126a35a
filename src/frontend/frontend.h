// The SDL2 front-end: runs an Engine in a window or headless and paints its scene tree.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace hd {
class Engine;
}

namespace hd::frontend {

struct WindowOptions {
    int width = 540;   // initial window size in screen points; the 720 x 1280 canvas is letterboxed
    int height = 960;
    bool audio = true;  // open the audio device (SDL_mixer); silent when it fails
};

// Opens a resizable window and runs frames until the window is closed or the engine
// asks to quit. Returns the process exit status.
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
