// A software-rendered picture of an engine's scene in an SDL_Surface (headless runs,
// screenshots, tests). Needs no display: no SDL video subsystem is started.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/renderer.h"
#include "frontend/sdl_handles.h"
#include "platform/render_list.h"

namespace hd {
class Engine;
class Log;
class Node;
}  // namespace hd

namespace hd::frontend {

class SoftwareTarget {
public:
    // An ARGB8888 surface of `width` x `height` pixels; the canvas is letterboxed into it.
    SoftwareTarget(Log& log, int width = 720, int height = 1280, FontFiles fonts = {});
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;
    ~SoftwareTarget();

    // False (and logged) when the surface or the renderer could not be made.
    bool ok() const { return renderer_ != nullptr; }

    // Draws the engine's current scene and persistent objects.
    void Render(Engine& engine);

    SDL_Surface* surface() const { return surface_.get(); }
    Renderer* renderer() const { return renderer_.get(); }
    // The ARGB value of a pixel (0 outside the surface).
    std::uint32_t PixelAt(int x, int y) const;
    // Writes the picture as a PNG by WriteWholeFile: a failed write leaves an existing
    // file alone and no partial file, a device or pipe is written, never replaced. False
    // with a message when any step fails.
    bool SavePng(const std::filesystem::path& file, std::string* error) const;

private:
    UniqueSurface surface_;
    UniqueRenderer sdl_;
    std::unique_ptr<Renderer> renderer_;
    RenderList list_;
    std::vector<Node*> roots_;
};

}  // namespace hd::frontend
