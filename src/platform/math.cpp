/*
 * Apply scales, rotates and then translates; Inverse undoes these steps in reverse order, and
 * Compose places a child's origin with Apply. The rest is stepping between points and overlapping
 * rectangles.
 */
#include "platform/math.h"

#include <algorithm>
#include <numbers>

namespace hd {

Vec2 MoveTowards(Vec2 from, Vec2 to, float maxDelta) {
    Vec2 d = to - from;
    float len = d.Length();
    // The zero test keeps a negative maxDelta from dividing by zero. From (0, 0) to (10, 0) with
    // maxDelta 4 the result is (4, 0).
    if (len <= maxDelta || len == 0.f) return to;
    return from + d * (maxDelta / len);
}

Rect Rect::Intersect(const Rect& o) const {
    float l = std::max(Left(), o.Left());
    float r = std::min(Right(), o.Right());
    float b = std::max(Bottom(), o.Bottom());
    float t = std::min(Top(), o.Top());
    // Rectangles that merely share an edge count as not overlapping.
    if (r <= l || t <= b) return {{l, b}, {0.f, 0.f}};
    return {{(l + r) * 0.5f, (b + t) * 0.5f}, {r - l, t - b}};
}

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.f;
}

Vec2 Transform2D::Apply(Vec2 p) const {
    float sx = p.x * scale.x;
    float sy = p.y * scale.y;
    if (rotation == 0.f) return {position.x + sx, position.y + sy};
    float c = std::cos(rotation * kDegToRad);
    float s = std::sin(rotation * kDegToRad);
    return {position.x + sx * c - sy * s, position.y + sx * s + sy * c};
}

Vec2 Transform2D::Inverse(Vec2 p) const {
    Vec2 d = p - position;
    if (rotation != 0.f) {
        float c = std::cos(rotation * kDegToRad);
        float s = std::sin(rotation * kDegToRad);
        d = {d.x * c + d.y * s, -d.x * s + d.y * c};
    }
    // A zero scale cannot be undone, so that coordinate becomes 0 instead of infinite or NaN.
    return {scale.x != 0.f ? d.x / scale.x : 0.f, scale.y != 0.f ? d.y / scale.y : 0.f};
}

Transform2D Transform2D::Compose(const Transform2D& child) const {
    Transform2D out;
    out.position = Apply(child.position);
    out.scale = {scale.x * child.scale.x, scale.y * child.scale.y};
    out.rotation = rotation + child.rotation;
    return out;
}

}  // namespace hd
