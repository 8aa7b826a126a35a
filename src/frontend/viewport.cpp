/*
 * Converts between canvas, output and window coordinates through one Viewport: FitCanvas computes
 * it, CanvasToOutput and OutputToCanvas are inverses that both flip y, and WindowToCanvas first
 * rescales window points to output pixels.
 */
#include "frontend/viewport.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"

namespace hd::frontend {

namespace {
constexpr float kW = Engine::kCanvasWidth;
constexpr float kH = Engine::kCanvasHeight;
}  // namespace

Viewport FitCanvas(int outputWidth, int outputHeight) {
    Viewport vp;
    // At least 1 on each side keeps scale above zero, which OutputToCanvas divides by.
    vp.outputWidth = std::max(outputWidth, 1);
    vp.outputHeight = std::max(outputHeight, 1);
    // The tighter axis wins: 1920 by 1080 gives min(2.667, 0.84375) = 0.84375, a picture 607.5
    // wide and offsetX = floor(656.25 + 0.5) = 656.
    vp.scale = std::min(static_cast<float>(vp.outputWidth) / kW, static_cast<float>(vp.outputHeight) / kH);
    vp.offsetX = std::floor((static_cast<float>(vp.outputWidth) - kW * vp.scale) * 0.5f + 0.5f);
    vp.offsetY = std::floor((static_cast<float>(vp.outputHeight) - kH * vp.scale) * 0.5f + 0.5f);
    return vp;
}

Vec2 CanvasToOutput(const Viewport& vp, Vec2 c) {
    return {vp.offsetX + (c.x + kW * 0.5f) * vp.scale, vp.offsetY + (kH * 0.5f - c.y) * vp.scale};
}

Vec2 OutputToCanvas(const Viewport& vp, Vec2 o) {
    return {(o.x - vp.offsetX) / vp.scale - kW * 0.5f, kH * 0.5f - (o.y - vp.offsetY) / vp.scale};
}

Vec2 WindowToCanvas(const Viewport& vp, Vec2 p, int windowWidth, int windowHeight) {
    float rx = windowWidth > 0 ? static_cast<float>(vp.outputWidth) / static_cast<float>(windowWidth) : 1.f;
    float ry = windowHeight > 0 ? static_cast<float>(vp.outputHeight) / static_cast<float>(windowHeight) : 1.f;
    return OutputToCanvas(vp, {p.x * rx, p.y * ry});
}

}  // namespace hd::frontend
