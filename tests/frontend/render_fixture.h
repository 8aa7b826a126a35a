// A small scene rendered in software, with helpers to place widgets and read pixels by
// canvas position.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "frontend/software_target.h"
#include "frontend/viewport.h"
#include "platform/engine.h"
#include "platform/widgets.h"

namespace hd::frontend::testing {

struct Rgb {
    int r, g, b;
};

inline Rgb Unpack(std::uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF)};
}

class RenderFixture {
public:
    explicit RenderFixture(int width = 720, int height = 1280) : target(engine.log(), width, height) {}

    Sprite& AddSprite(const std::string& sprite, Vec2 pos, Vec2 size, Color colour = {}, int depth = 1,
                      Node* parent = nullptr) {
        Node& n = (parent ? *parent : engine.sceneRoot()).AddChild(sprite);
        n.localPosition = pos;
        auto& s = n.AddComponent<Sprite>();
        s.SetSprite(sprite);
        s.size = size;
        s.color = colour;
        s.depth = depth;
        return s;
    }
    Label& AddLabel(const std::string& text, Vec2 pos, int fontSize, Vec2 size, Color colour = {}, int depth = 2) {
        Node& n = engine.sceneRoot().AddChild("label");
        n.localPosition = pos;
        auto& l = n.AddComponent<Label>();
        l.SetText(text);
        l.fontSize = fontSize;
        l.size = size;
        l.color = colour;
        l.depth = depth;
        return l;
    }

    void Render() { target.Render(engine); }
    const Viewport& viewport() const { return target.renderer()->viewport(); }
    // The pixel under a canvas position.
    Rgb At(Vec2 canvas) const {
        Vec2 o = CanvasToOutput(viewport(), canvas);
        return Unpack(target.PixelAt(static_cast<int>(o.x), static_cast<int>(o.y)));
    }
    bool IsBlack(Vec2 canvas) const {
        Rgb c = At(canvas);
        return c.r == 0 && c.g == 0 && c.b == 0;
    }
    // Pixels of the output row through canvas height `y` that are not black, between
    // canvas x0 and x1.
    int PaintedInRow(float y, float x0, float x1) const {
        int n = 0;
        for (float x = x0; x <= x1; x += 1.f / viewport().scale) n += IsBlack({x, y}) ? 0 : 1;
        return n;
    }

    Engine engine;
    SoftwareTarget target;
};

}  // namespace hd::frontend::testing
