// Signed distance functions of the painter's shapes (negative inside), in sprite units,
// y up. Exact where cheap, otherwise close enough near the edge for antialiasing.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/math.h"

namespace hd::frontend::sdf {

inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Len(Vec2 a) { return std::sqrt(Dot(a, a)); }
inline Vec2 Abs(Vec2 a) { return {std::fabs(a.x), std::fabs(a.y)}; }
inline Vec2 Max0(Vec2 a) { return {std::max(a.x, 0.f), std::max(a.y, 0.f)}; }
inline float Saturate(float v) { return std::clamp(v, 0.f, 1.f); }
inline float Smoothstep(float e0, float e1, float x) {
    float t = Saturate((x - e0) / (e1 - e0));
    return t * t * (3.f - 2.f * t);
}

inline float Circle(Vec2 p, Vec2 c, float r) { return Len(p - c) - r; }

// Box of half size b centred at the origin, corners rounded by r.
inline float RoundBox(Vec2 p, Vec2 b, float r) {
    r = std::min({r, b.x, b.y});
    Vec2 q = Abs(p) - b + Vec2{r, r};
    return Len(Max0(q)) + std::min(std::max(q.x, q.y), 0.f) - r;
}

// Axis-aligned ellipse with half axes ab (approximate distance, exact on the axes).
inline float Ellipse(Vec2 p, Vec2 c, Vec2 ab) {
    Vec2 q = p - c;
    float k = Len({q.x / ab.x, q.y / ab.y});
    if (k == 0.f) return -std::min(ab.x, ab.y);
    float k1 = Len({q.x / (ab.x * ab.x), q.y / (ab.y * ab.y)});
    return k * (k - 1.f) / k1;
}

inline float Segment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    float h = Saturate(Dot(pa, ba) / Dot(ba, ba));
    return Len(pa - ba * h);
}

// Rhombus with half diagonals b.
inline float Rhombus(Vec2 p, Vec2 b) {
    p = Abs(p);
    auto ndot = [](Vec2 a, Vec2 c) { return a.x * c.x - a.y * c.y; };
    float h = std::clamp(ndot(b - p * 2.f, b) / Dot(b, b), -1.f, 1.f);
    float d = Len(p - Vec2{b.x * (1.f - h), b.y * (1.f + h)} * 0.5f);
    return d * (p.x * b.y + p.y * b.x - b.x * b.y < 0.f ? -1.f : 1.f);
}

// Any simple polygon (either winding).
inline float Polygon(Vec2 p, const Vec2* v, std::size_t n) {
    float d = Dot(p - v[0], p - v[0]);
    float s = 1.f;
    for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
        Vec2 e = v[j] - v[i];
        Vec2 w = p - v[i];
        Vec2 b = w - e * Saturate(Dot(w, e) / Dot(e, e));
        d = std::min(d, Dot(b, b));
        bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

// The heart of two arcs: tip at the origin, lobes up to y = 1.104, x within ±0.604.
inline float Heart(Vec2 p) {
    p.x = std::fabs(p.x);
    if (p.y + p.x > 1.f) return Len(p - Vec2{0.25f, 0.75f}) - std::sqrt(2.f) / 4.f;
    float a = Dot(p - Vec2{0.f, 1.f}, p - Vec2{0.f, 1.f});
    Vec2 m = p - Vec2{1.f, 1.f} * (0.5f * std::max(p.x + p.y, 0.f));
    return std::sqrt(std::min(a, Dot(m, m))) * (p.x - p.y < 0.f ? -1.f : 1.f);
}
constexpr float kHeartWidth = 1.2071f;
constexpr float kHeartHeight = 1.1036f;

// Smooth union, blending within k.
inline float SmoothUnion(float a, float b, float k) {
    float h = Saturate(0.5f + 0.5f * (b - a) / k);
    return b + (a - b) * h - k * h * (1.f - h);
}

}  // namespace hd::frontend::sdf
