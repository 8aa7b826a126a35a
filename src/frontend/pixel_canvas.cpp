#include "frontend/pixel_canvas.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

namespace hd::frontend {

void PixelCanvas::Reset(int width, int height, Vec2 size) {
    // The lower bounds keep the scales finite and above zero, since ToLocal and Pixel divide by
    // them.
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    size_ = {std::max(size.x, 1e-3f), std::max(size.y, 1e-3f)};
    sx_ = width_ / size_.x;
    sy_ = height_ / size_.y;
    detail_ = (sx_ + sy_) * 0.5f;
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0.f);
}

void PixelCanvas::DrawMask(const SDL_Surface& mask, int x, int y, Color c) {
    int x0 = std::max(0, x), y0 = std::max(0, y);
    int x1 = std::min(width_, x + mask.w), y1 = std::min(height_, y + mask.h);
    for (int py = y0; py < y1; ++py) {
        const auto* src =
            reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(mask.pixels) + (py - y) * mask.pitch);
        float* row = &pixels_[static_cast<std::size_t>(py) * width_ * 4];
        for (int px = x0; px < x1; ++px) {
            // Only the mask's alpha byte counts; its own colour is ignored.
            float a = (src[px - x] >> 24) / 255.f * c.a;
            if (a <= 0.f) continue;
            Over(row + px * 4, c, a);
        }
    }
}

namespace {

// std::lround(Saturate(v) * 255) without a library call: for x in [0, 255] its fraction
// x - trunc(x) is exact, so this rounds halves up as lround does.
std::uint32_t RoundedByte(float v) {
    const float x = sdf::Saturate(v) * 255.f;
    const auto whole = static_cast<std::uint32_t>(x);
    return whole + (x - static_cast<float>(whole) >= 0.5f ? 1u : 0u);
}

}  // namespace

void PixelCanvas::Export(std::vector<std::uint32_t>& out) const {
    out.assign(static_cast<std::size_t>(width_) * height_, 0u);
    // Painted pictures are flat over long runs: a pixel equal to the one before it
    // takes that one's value.
    const float* previous = nullptr;
    std::uint32_t previousValue = 0;
    for (int i = 0; i < width_ * height_; ++i) {
        const float* q = &pixels_[static_cast<std::size_t>(i) * 4];
        if (previous && std::equal(q, q + 4, previous)) {
            out[i] = previousValue;
            continue;
        }
        previous = q;
        previousValue = 0;
        std::uint32_t a = RoundedByte(q[3]);
        if (a == 0) continue;
        float inv = 1.f / q[3];
        previousValue = (a << 24) | (RoundedByte(q[0] * inv) << 16) | (RoundedByte(q[1] * inv) << 8) | RoundedByte(q[2] * inv);
        out[i] = previousValue;
    }
    BleedTransparent(out.data(), width_, height_, width_);
}

void BleedTransparent(std::uint32_t* pixels, int width, int height, int stride) {
    // Writes leave alpha 0, so later reads see the same painted pixels as the first.
    constexpr std::uint32_t kAlpha = 0xFF000000u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t& p = pixels[static_cast<std::size_t>(y) * stride + x];
            if ((p >> 24) != 0) continue;
            // Inside the picture, a pixel whose eight neighbours are all clear (the margins
            // around a shape) is cleared at once.
            if (x > 0 && y > 0 && x + 1 < width && y + 1 < height) {
                const std::uint32_t* above = &p - stride - 1;
                const std::uint32_t* below = &p + stride - 1;
                if (((above[0] | above[1] | above[2] | (&p)[-1] | (&p)[1] | below[0] | below[1] | below[2]) & kAlpha) == 0) {
                    p = 0;
                    continue;
                }
            }
            std::uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    std::uint32_t q = pixels[static_cast<std::size_t>(ny) * stride + nx];
                    if ((q >> 24) == 0) continue;
                    r += (q >> 16) & 0xFF;
                    g += (q >> 8) & 0xFF;
                    b += q & 0xFF;
                    ++n;
                }
            }
            p = n ? ((r / n) << 16) | ((g / n) << 8) | (b / n) : 0u;
        }
    }
}

}  // namespace hd::frontend
