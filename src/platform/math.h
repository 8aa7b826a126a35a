// Small value types of the engine layer: vectors, colours, 2D transforms, rectangles.
#pragma once

#include <cmath>
#include <cstdint>

namespace hd {

struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }
    float Length() const { return std::sqrt(x * x + y * y); }
};

// Straight-line step from `from` towards `to` of at most `maxDelta`.
Vec2 MoveTowards(Vec2 from, Vec2 to, float maxDelta);

struct Color {
    float r = 1.f;
    float g = 1.f;
    float b = 1.f;
    float a = 1.f;

    static Color FromRgb24(std::uint32_t rgb, float alpha = 1.f) {
        return {((rgb >> 16) & 0xFF) / 255.f, ((rgb >> 8) & 0xFF) / 255.f, (rgb & 0xFF) / 255.f, alpha};
    }
    friend bool operator==(const Color&, const Color&) = default;
};

// Axis-aligned rectangle given by its centre and full size.
struct Rect {
    Vec2 center;
    Vec2 size;

    float Left() const { return center.x - size.x * 0.5f; }
    float Right() const { return center.x + size.x * 0.5f; }
    float Bottom() const { return center.y - size.y * 0.5f; }
    float Top() const { return center.y + size.y * 0.5f; }
    bool Contains(Vec2 p) const {
        return p.x >= Left() && p.x <= Right() && p.y >= Bottom() && p.y <= Top();
    }
    // Intersection; an empty intersection has zero size.
    Rect Intersect(const Rect& o) const;
};

// Similarity transform: scale, then rotate (degrees, counter-clockwise), then translate.
struct Transform2D {
    Vec2 position;
    Vec2 scale{1.f, 1.f};
    float rotation = 0.f;

    Vec2 Apply(Vec2 p) const;
    Vec2 Inverse(Vec2 p) const;
    // this ∘ child: the child's transform expressed in this transform's parent space.
    Transform2D Compose(const Transform2D& child) const;
};

}  // namespace hd
