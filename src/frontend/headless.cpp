// Headless runs: fixed frame times, no window, the last frame rendered in software.
#include <cmath>

#include "frontend/frontend.h"
#include "frontend/software_target.h"
#include "platform/engine.h"

namespace hd::frontend {

int RunHeadless(Engine& engine, const HeadlessOptions& options, std::string* error) {
    auto fail = [&](const std::string& msg) {
        engine.log().Error("headless: " + msg);
        if (error) *error = msg;
        return 1;
    };
    if (!(options.frameTime > 0.f) || !std::isfinite(options.frameTime)) return fail("the frame time must be positive");
    if (!std::isfinite(options.seconds)) return fail("the run time must be a finite number of seconds");

    // Frames are counted rather than game time summed: a paused game (time scale 0)
    // still ends its run.
    double frames = std::ceil(std::max(0.0, static_cast<double>(options.seconds)) / options.frameTime - 1e-6);
    auto count = static_cast<long long>(std::max(1.0, frames));
    for (long long i = 0; i < count; ++i) {
        engine.Frame(options.frameTime);
        if (engine.quitRequested) break;
    }
    // The last frame is always drawn, so a run without a screenshot still exercises
    // the whole renderer.
    if (!options.screenshot) {
        SoftwareTarget target(engine.log());
        if (!target.ok()) return fail(std::string("cannot make a software renderer: ") + SDL_GetError());
        target.Render(engine);
        return 0;
    }
    std::string msg;
    if (!WriteScreenshot(engine, *options.screenshot, &msg)) return fail(msg);
    return 0;
}

bool WriteScreenshot(Engine& engine, const std::filesystem::path& file, std::string* error) {
    SoftwareTarget target(engine.log());
    std::string msg;
    if (!target.ok())
        msg = std::string("cannot make a software renderer: ") + SDL_GetError();
    else {
        target.Render(engine);
        if (target.SavePng(file, &msg)) return true;
    }
    if (error) *error = msg;
    return false;
}

}  // namespace hd::frontend
