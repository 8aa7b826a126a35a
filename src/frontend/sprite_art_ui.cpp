// Interface pictures: panels, buttons, slots, bars, currency icons, emblems and goods.
#include <array>
#include <cmath>
#include <string>

#include "frontend/sprite_art.h"

namespace hd::frontend::art {

using sdf::Dot;
using sdf::Saturate;

namespace {

// Distance along the outline of a rounded box (half size b, radius r) to the point of
// the outline nearest to p, measured clockwise from the left end of the top edge.
float OutlinePosition(Vec2 p, Vec2 b, float r, float& perimeter) {
    float lx = 2.f * (b.x - r), ly = 2.f * (b.y - r), arc = 1.5707963f * r;
    // Set before any return, so a caller that wants the length alone may pass any point.
    perimeter = 2.f * (lx + ly) + 4.f * arc;
    float ix = b.x - r, iy = b.y - r;
    // Between the corner centres on at least one axis the nearest outline point lies on a straight
    // edge. The two tests overlap in the middle of the box, where the next line picks the edge at
    // the smaller distance. With b = (50, 30) and r = 8, the point (40, 10) is 10 from the right
    // edge and 20 from the top, so it counts as right.
    if (std::fabs(p.x) <= ix || std::fabs(p.y) <= iy) {
        bool horizontal = std::fabs(p.x) <= ix && (std::fabs(p.y) > iy || b.y - std::fabs(p.y) < b.x - std::fabs(p.x));
        if (horizontal)
            return p.y > 0.f ? p.x + ix : lx + arc + ly + arc + (ix - p.x);
        // Clockwise order is top, right, bottom, left, with y pointing up, so positions on the
        // right edge grow as y falls and those on the left edge as y rises. Each edge starts at
        // the sum of all the edges and arcs before it.
        return p.x > 0.f ? lx + arc + (iy - p.y) : 2.f * lx + ly + 3.f * arc + (p.y + iy);
    }
    // Corners: the angle around the corner's centre.
    Vec2 cc{p.x > 0.f ? ix : -ix, p.y > 0.f ? iy : -iy};
    float a = std::atan2(p.y - cc.y, p.x - cc.x);  // -pi..pi, counter-clockwise
    // Each corner passes the angle at which its arc begins, and the result is an arc length. At
    // the top right, `from` is a quarter turn up, so a point at 60 degrees has travelled 30
    // degrees. A negative difference is wrapped by a full turn, and the limit of a quarter turn
    // keeps the result within this corner's own arc.
    auto clockwise = [&](float from) {             // angle travelled clockwise from `from`
        float t = from - a;
        while (t < 0.f) t += 6.2831853f;
        return std::min(t, 1.5707963f) * r;
    };
    // The order of these tests matters: each relies on the earlier ones having returned. The
    // second means bottom right, the third bottom left, and what remains is the top left.
    if (p.x > 0.f && p.y > 0.f) return lx + clockwise(1.5707963f);
    if (p.x > 0.f) return lx + arc + ly + clockwise(0.f);
    if (p.y < 0.f) return 2.f * lx + ly + 2.f * arc + clockwise(-1.5707963f);
    return 2.f * lx + 2.f * ly + 3.f * arc + clockwise(3.1415926f);
}

// A five-pointed star, one point up.
struct Star {
    Star(Vec2 c, float ro, float ri) {
        // Ten vertices 36 degrees apart, starting straight up; even ones lie on the outer radius
        // `ro` and odd ones on the inner radius `ri`.
        for (int i = 0; i < 10; ++i) {
            float a = 1.5707963f + i * 0.62831853f;
            float r = (i % 2 == 0) ? ro : ri;
            v[static_cast<std::size_t>(i)] = c + Vec2{std::cos(a) * r, std::sin(a) * r};
        }
    }
    // Makes a star usable directly as the shape given to Fill; the value is negative inside, so
    // subtracting a length grows the star.
    float operator()(Vec2 p) const { return sdf::Polygon(p, v.data(), v.size()); }
    std::array<Vec2, 10> v{};
};

// The shield of rank emblems (unit coordinates).
float ShieldShape(Vec2 q) {
    // The outline is built on the first call and shared by later ones. It has exactly 26 points: 9
    // on the arch, 1 where the right side ends, and 8 from each of the two curves. Changing a step
    // count means changing the array size as well.
    static const auto kPoints = [] {
        std::array<Vec2, 26> pts{};
        std::size_t n = 0;
        for (int i = 0; i <= 8; ++i) {  // arched top edge, left to right
            float x = -0.4f + 0.1f * i;
            // A parabola: y is 0.38 at both ends (x = -0.4 and 0.4) and 0.47 in the middle.
            pts[n++] = {x, 0.38f + 0.09f * (1.f - (x / 0.4f) * (x / 0.4f))};
        }
        // Quadratic Bezier from `a` to `b`, pulled towards `ctrl`. It starts at i = 1 because `a`
        // is already in the list; a repeated point would make an edge of zero length, whose
        // inverse squared length below would be infinite.
        auto curve = [&](Vec2 a, Vec2 ctrl, Vec2 b) {
            for (int i = 1; i <= 8; ++i) {
                float t = i / 8.f, s = 1.f - t;
                pts[n++] = a * (s * s) + ctrl * (2.f * s * t) + b * (t * t);
            }
        };
        pts[n++] = {0.4f, 0.05f};
        curve({0.4f, 0.05f}, {0.38f, -0.28f}, {0.f, -0.47f});
        // Ends at (-0.4, 0.05); the left side up to the first arch point is the closing edge,
        // which the loops below form by pairing point 0 with the last one.
        curve({0.f, -0.47f}, {-0.38f, -0.28f}, {-0.4f, 0.05f});
        return pts;
    }();
    // sdf::Polygon with each edge's vector and inverse squared length worked out once:
    // the emblems are the costliest pictures of the lobby, and this their inner loop.
    struct Edge {
        // `from` is vertex i and `along` leads to the vertex before it.
        Vec2 from, along;
        float inverseLengthSquared;
    };
    static const auto kEdges = [] {
        std::array<Edge, kPoints.size()> edges{};
        // `j` trails `i` by one and starts at the last vertex, so the closing edge is entry 0.
        for (std::size_t i = 0, j = kPoints.size() - 1; i < kPoints.size(); j = i, ++i) {
            const Vec2 e = kPoints[j] - kPoints[i];
            edges[i] = {kPoints[i], e, 1.f / Dot(e, e)};
        }
        return edges;
    }();
    // Distances stay squared through the loop, so a single square root at the end is enough.
    float d = Dot(q - kPoints[0], q - kPoints[0]);
    float s = 1.f;
    for (std::size_t i = 0, j = kEdges.size() - 1; i < kEdges.size(); j = i, ++i) {
        const Edge& edge = kEdges[i];
        const Vec2 e = edge.along, w = q - edge.from;
        // Vector from the nearest point of the edge to q: the projection on the edge is limited to
        // 0..1, so beyond an end the vertex itself counts.
        const Vec2 b = w - e * Saturate(Dot(w, e) * edge.inverseLengthSquared);
        d = std::min(d, Dot(b, b));
        // Crossing test: the sign flips for each edge that a horizontal ray from q crosses.
        // Starting from +1, an odd number of crossings leaves it negative, which means inside.
        // Using >= for one end and < for the other counts a vertex level with q once.
        const bool c1 = q.y >= edge.from.y, c2 = q.y < kPoints[j].y, c3 = e.x * w.y > e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

}  // namespace

// ---- panels and buttons --------------------------------------------------------------------

void Panel(const Ctx& c, float radius, float rimShade) {
    auto d = [=](Vec2 p) { return sdf::RoundBox(p, {c.hw, c.hh}, radius); };
    c.canvas.Fill(d, c.VGrad(Gray(1.f), Gray(0.9f)));
    // The rim is 1.5 texture pixels wide but at least 2 units: with px = 0.5 it is 2 units, with
    // px = 2 it is 3.
    c.canvas.Fill([=](Vec2 p) { return Inner(d(p), std::max(1.5f * c.px, 2.f)); }, Gray(rimShade));
}

void Button(const Ctx& c, Color k, float radius) {
    // The face keeps the top edge of the body but stops `lip` above its bottom, so the dark body
    // shows there as the button's thickness. With h = 100 and px = 1 the lip is 9 units, and the
    // face runs from y = -41 to 50.
    float lip = std::max(0.09f * c.h, 2.f * c.px);
    auto body = [=](Vec2 p) { return sdf::RoundBox(p, {c.hw, c.hh}, radius); };
    Vec2 faceCentre{0.f, lip * 0.5f};
    Vec2 faceHalf{c.hw, c.hh - lip * 0.5f};
    auto face = [=](Vec2 p) { return sdf::RoundBox(p - faceCentre, faceHalf, radius); };
    c.canvas.Fill(body, Darken(k, 0.42f));
    // Adding to the distance shrinks the face by 0.8 of a texture pixel, which leaves a thin line
    // of the dark body around it.
    c.canvas.Fill([=](Vec2 p) { return face(p) + 0.8f * c.px; }, c.VGrad(Lighten(k, 0.3f), k));
    // Gloss on the upper part of the face.
    Vec2 glossCentre{0.f, faceCentre.y + faceHalf.y * 0.45f};
    Vec2 glossHalf{c.hw - radius * 0.45f, faceHalf.y * 0.42f};
    c.canvas.Fill([=](Vec2 p) { return sdf::RoundBox(p - glossCentre, glossHalf, radius * 0.6f); },
                  [=](Vec2 p) {
                      // 0 at the bottom of the gloss and 1 at its top, so the highlight fades out
                      // downwards from an opacity of 0.28.
                      float t = Saturate((p.y - (glossCentre.y - glossHalf.y)) / (2.f * glossHalf.y));
                      return Gray(1.f, 0.28f * t);
                  });
    // Drawn last so that the dark edge lies over both the face and the gloss.
    c.canvas.Fill([=](Vec2 p) { return Inner(body(p), std::max(c.px, 1.2f)); }, Darken(k, 0.62f));
}

void Slot(const Ctx& c) {
    float r = 0.08f * c.u;
    auto d = [=](Vec2 p) { return sdf::RoundBox(p, {c.hw, c.hh}, r); };
    c.canvas.Fill(d, Gray(1.f, 0.1f));
    // The outline follows the shorter side, 2% of it, but never gets thinner than 1.5 texture
    // pixels, so small slots keep a visible edge.
    c.canvas.Fill([=](Vec2 p) { return Inner(d(p), std::max(0.02f * c.u, 1.5f * c.px)); }, Gray(1.f, 0.55f));
}

void PlaceMarker(const Ctx& c) {
    float r = 0.08f * c.u, t = std::max(0.024f * c.u, 1.5f * c.px);
    Vec2 half{c.hw, c.hh};
    auto d = [=](Vec2 p) { return sdf::RoundBox(p, half, r); };
    c.canvas.Fill(d, Gray(1.f, 0.08f));
    // Dashes along the outline: a whole number of them so the pattern closes.
    float perimeter = 0.f;
    OutlinePosition({0.f, 0.f}, {c.hw - t * 0.5f, c.hh - t * 0.5f}, r, perimeter);
    // Aims at one dash per 0.12 of the shorter side, with at least four. For a 100 x 100 sprite
    // with t = 2.4 the perimeter is about 376.7, so 376.7 / 12 rounds to 31 dashes with a period
    // of about 12.15, of which 6.68 is dash.
    int count = std::max(4, static_cast<int>(std::lround(perimeter / (0.12f * c.u))));
    float period = perimeter / count, dash = period * 0.55f;
    c.canvas.Fill(
        [=](Vec2 p) {
            float per = 0.f;
            // Measured along the middle of the band. Taking t / 2 off the radius as well as off
            // the half size keeps the corner centres where the outer outline has them; the radius
            // is held at zero when the band is thicker than that allows.
            float s = OutlinePosition(p, {c.hw - t * 0.5f, c.hh - t * 0.5f}, std::max(r - t * 0.5f, 0.f), per);
            float local = s - period * std::floor(s / period);
            // Negative within the dash, which sits in the middle of its period: with the numbers
            // above, from about 2.73 to 9.42 of each 12.15.
            float along = std::fabs(local - period * 0.5f) - dash * 0.5f;
            // The larger of two distances is their intersection: inside the band and inside a
            // dash.
            return std::max(Inner(d(p), t), along);
        },
        Gray(1.f, 0.75f));
    float arm = 0.12f * c.u, thick = 0.035f * c.u;
    // A plus sign made of two crossing bars. They are joined into one shape because the colour is
    // translucent: two separate fills would blend the crossing twice and make it denser.
    c.canvas.Fill([=](Vec2 p) {
        return std::min(sdf::RoundBox(p, {arm, thick * 0.5f}, thick * 0.5f), sdf::RoundBox(p, {thick * 0.5f, arm}, thick * 0.5f));
    }, Gray(1.f, 0.45f));
}

void LockedMarker(const Ctx& c) {
    float r = 0.08f * c.u;
    auto d = [=](Vec2 p) { return sdf::RoundBox(p, {c.hw, c.hh}, r); };
    c.canvas.Fill(d, Gray(1.f, 0.06f));
    c.canvas.Fill([=](Vec2 p) { return Inner(d(p), std::max(0.02f * c.u, 1.5f * c.px)); }, Gray(1.f, 0.3f));
    // Padlock: shackle arc over a rounded body with a keyhole.
    float s = 0.32f * c.u;
    Vec2 body{0.f, -0.18f * s};
    Vec2 shackle{0.f, 0.28f * s};
    c.canvas.Fill([=](Vec2 p) {
        float ring = std::fabs(sdf::Len(p - shackle) - 0.3f * s) - 0.08f * s;
        // Keeps the part of the ring above 0.23 s, which leaves an arch open at the bottom.
        return std::max(ring, shackle.y - 0.05f * s - p.y) ;
    }, Gray(1.f, 0.55f));
    c.canvas.Fill([=](Vec2 p) {
        // Straight legs under the ends of the arch, from 0.06 s to 0.30 s. The lock body's top is
        // at 0.20 s, so they reach into it and join it without a gap.
        float shackleLegs = std::min(sdf::RoundBox(p - Vec2{-0.3f * s, 0.18f * s}, {0.08f * s, 0.12f * s}, 0.f),
                                     sdf::RoundBox(p - Vec2{0.3f * s, 0.18f * s}, {0.08f * s, 0.12f * s}, 0.f));
        float lock = sdf::RoundBox(p - body, {0.5f * s, 0.38f * s}, 0.1f * s);
        // A round hole with a slot running down from it. Its negated distance in the max below
        // cuts it out of the lock, so whatever lies beneath stays visible there.
        float hole = std::min(sdf::Circle(p, body + Vec2{0.f, 0.06f * s}, 0.09f * s),
                              sdf::RoundBox(p - body - Vec2{0.f, -0.1f * s}, {0.04f * s, 0.13f * s}, 0.02f * s));
        return std::max(std::min(lock, shackleLegs), -hole);
    }, Gray(1.f, 0.55f));
}

void Disc(const Ctx& c) {
    // Sides equal to within 0.001 units count as a circle; others take the ellipse that touches
    // all four sides.
    if (std::fabs(c.w - c.h) < 1e-3f)
        c.canvas.Fill([=](Vec2 p) { return sdf::Circle(p, {}, c.hw); }, Gray(1.f));
    else
        c.canvas.Fill([=](Vec2 p) { return sdf::Ellipse(p, {}, {c.hw, c.hh}); }, Gray(1.f));
}

void PlainRoundRect(const Ctx& c) {
    // Corners grow with the shorter side up to 16 units: a side of 100 gives 12, while a side of
    // 200 would give 24 and is held at 16.
    float r = std::min(16.f, 0.12f * c.u);
    c.canvas.Fill([=](Vec2 p) { return sdf::RoundBox(p, {c.hw, c.hh}, r); }, Gray(1.f));
}

// ---- bars ------------------------------------------------------------------------------------

void BarTrack(const Ctx& c) {
    // A corner radius of half the height makes the ends semicircular, which presumes a bar at
    // least as wide as it is high.
    auto d = [=](Vec2 p) { return sdf::RoundBox(p, {c.hw, c.hh}, c.hh); };
    // Darker at the top, so the track looks hollow; BarFill runs its gradient the other way and
    // looks raised.
    c.canvas.Fill(d, c.VGrad(Gray(0.75f), Gray(1.f)));
    c.canvas.Fill([=](Vec2 p) { return Inner(d(p), std::max(c.px, 1.f)); }, Gray(0.5f));
}

void BarFill(const Ctx& c) {
    auto d = [=](Vec2 p) { return sdf::RoundBox(p, {c.hw, c.hh}, c.hh); };
    c.canvas.Fill(d, c.VGrad(Gray(0.95f), Gray(0.68f)));
    Vec2 band{0.f, c.hh * 0.4f};
    // The highlight covers 0.18 to 0.62 of the half height above the middle and stops short of the
    // round ends by 0.6 of the half height.
    Vec2 half{c.hw - c.hh * 0.6f, c.hh * 0.22f};
    c.canvas.Fill([=](Vec2 p) { return sdf::RoundBox(p - band, half, half.y); }, Gray(1.f, 0.7f));
}

// ---- currency ----------------------------------------------------------------------------------

void DrawCoinFace(const Ctx& c, Vec2 centre, float r) {
    // Painted from the back forwards: dark edge, face, engraved ring, star and shine. Each later
    // shape covers part of the earlier ones, so the order of the fills is part of the picture.
    c.canvas.Fill([=](Vec2 p) { return sdf::Circle(p, centre, r); }, Hex(0x9A6A10));
    float fr = r * 0.9f;
    c.canvas.Fill([=](Vec2 p) { return sdf::Circle(p, centre, fr); },
                  Ctx::VGradSpan(Hex(0xFFE27A), Hex(0xE2A11C), centre.y - fr, centre.y + fr));
    c.canvas.Fill([=](Vec2 p) { return Inner(sdf::Circle(p, centre, r * 0.7f), r * 0.06f); }, Hex(0xC78A14, 0.9f));
    // The same star twice: the slightly larger one, grown by a further 0.04 r, leaves a dark
    // border around the bright one.
    const Star rim(centre, r * 0.45f, r * 0.2f), star(centre, r * 0.42f, r * 0.18f);
    c.canvas.Fill([&](Vec2 p) { return rim(p) - r * 0.04f; }, Hex(0xB57A10));
    c.canvas.Fill(star,
                  Ctx::VGradSpan(Hex(0xFFF3C0), Hex(0xF0B630), centre.y - r * 0.4f, centre.y + r * 0.4f));
    c.canvas.Fill([=](Vec2 p) { return sdf::Ellipse(p, centre + Vec2{-0.35f * r, 0.4f * r}, {0.22f * r, 0.12f * r}); },
                  Gray(1.f, 0.5f));
}

void CoinIcon(const Ctx& c) { DrawCoinFace(c, {0.f, 0.f}, 0.48f * c.u); }

void DrawGem(const Ctx& c, Vec2 centre, float size) {
    // Maps gem coordinates to sprite units. The points run from y = -0.44 to 0.36, so the shift of
    // 0.04 centres the gem on `centre`, at -0.40 to 0.40 of `size`.
    auto P = [=](float x, float y) { return centre + Vec2{x, y + 0.04f} * size; };
    const std::array<Vec2, 5> outline{P(-0.46f, 0.1f), P(-0.26f, 0.36f), P(0.26f, 0.36f), P(0.46f, 0.1f), P(0.f, -0.44f)};
    float o = std::max(1.2f * c.px, 0.03f * size);
    // Centre and size of the area handed to every fill below; it has to hold the outline grown by
    // `o`. With size 100 and o = 3 the gem's top edge reaches 43 above the centre and the box 45.
    const Rect box{centre + Vec2{0.f, -0.04f * size}, {size + 4.f * o, size * 0.86f + 4.f * o}};
    c.canvas.Fill([&](Vec2 p) { return sdf::Polygon(p, outline.data(), outline.size()) - o; }, Hex(0x0B3C75), &box);
    // Lies under the facets, so any gap where two of them meet shows this blue and not the dark
    // outline.
    c.canvas.Fill([&](Vec2 p) { return sdf::Polygon(p, outline.data(), outline.size()); }, Hex(0x2CA7E8), &box);
    struct Facet {
        std::array<Vec2, 4> v;
        // Number of corners in use. Triangles leave the fourth entry of `v` zeroed, and it is not
        // read because this count goes to sdf::Polygon.
        std::size_t n;
        std::uint32_t colour;
    };
    // The facets share their corners with the outline and with each other, so together they cover
    // the gem exactly; moving one corner means moving it in every facet that uses it, and in
    // `outline` if it is there too.
    const Facet facets[] = {
        {{P(-0.26f, 0.36f), P(0.26f, 0.36f), P(0.16f, 0.1f), P(-0.16f, 0.1f)}, 4, 0x9BE7FF},
        {{P(-0.46f, 0.1f), P(-0.26f, 0.36f), P(-0.16f, 0.1f)}, 3, 0x62CCF6},
        {{P(0.46f, 0.1f), P(0.26f, 0.36f), P(0.16f, 0.1f)}, 3, 0x2190D8},
        {{P(-0.46f, 0.1f), P(-0.16f, 0.1f), P(0.f, -0.44f)}, 3, 0x2A9BE0},
        {{P(-0.16f, 0.1f), P(0.16f, 0.1f), P(0.f, -0.44f)}, 3, 0x4BBDF2},
        {{P(0.16f, 0.1f), P(0.46f, 0.1f), P(0.f, -0.44f)}, 3, 0x1770B8},
    };
    for (const Facet& f : facets)
        c.canvas.Fill([&](Vec2 p) { return sdf::Polygon(p, f.v.data(), f.n); }, Hex(f.colour), &box);
    // A four-pointed glint.
    Vec2 g = P(-0.16f, 0.25f);
    float gl = 0.13f * size, gw = 0.025f * size;
    // Tips at `gl` alternate with notches at `gw` on the diagonals; for size 100 that is 13
    // against 2.5, which gives thin, pointed arms.
    const std::array<Vec2, 8> glint{g + Vec2{0, gl}, g + Vec2{gw, gw}, g + Vec2{gl, 0}, g + Vec2{gw, -gw},
                                    g + Vec2{0, -gl}, g + Vec2{-gw, -gw}, g + Vec2{-gl, 0}, g + Vec2{-gw, gw}};
    c.canvas.Fill([&](Vec2 p) { return sdf::Polygon(p, glint.data(), glint.size()); }, Gray(1.f, 0.9f), &box);
}

void GemIcon(const Ctx& c) { DrawGem(c, {0.f, 0.f}, c.u); }

void HitPointHeart(const Ctx& c) {
    float u = c.u;
    float o = std::max(1.2f * c.px, 0.035f * u);
    // The shape is evaluated in unit coordinates, and its distance multiplied back by `u`, so that
    // `o` can be subtracted from it in sprite units.
    auto heart = [=](Vec2 p) { return HeartShape(p * (1.f / u), 0.9f) * u; };
    c.canvas.Fill([=](Vec2 p) { return heart(p) - o; }, Hex(0x5E0812));
    c.canvas.Fill(heart, c.VGrad(Hex(0xFF5C68), Hex(0xC4102A)));
    c.canvas.Fill([=](Vec2 p) { return sdf::Ellipse(p, {-0.2f * u, 0.2f * u}, {0.11f * u, 0.07f * u}); },
                  Gray(1.f, 0.6f));
}

// `base` is the centre of the lowest coin's bottom ellipse, and the stack grows upwards from it. A
// count of zero draws nothing.
void DrawCoinStack(const Ctx& c, Vec2 base, int count, float rx) {
    float ry = rx * 0.38f, t = rx * 0.32f;
    Color rim = Hex(0x8A5C0C), side = Hex(0xCF9217);
    // From the bottom up, so that each coin hides the top face of the one below. With rx = 10 a
    // coin is 3.2 thick, and the third one starts 6.4 above the base.
    for (int i = 0; i < count; ++i) {
        Vec2 bottom = base + Vec2{0.f, i * t};
        Vec2 top = bottom + Vec2{0.f, t};
        // Each coin touches only its own small box; telling Fill so saves most of the work.
        const Rect box{{bottom.x, (bottom.y + top.y) * 0.5f}, {2.f * rx + 4.f * c.px, t + 2.f * ry + 4.f * c.px}};
        // A short cylinder seen from slightly above: the union of the bottom ellipse, the straight
        // side and the top ellipse.
        auto body = [=](Vec2 p) {
            float band = sdf::RoundBox(p - Vec2{bottom.x, (bottom.y + top.y) * 0.5f}, {rx, t * 0.5f}, 0.f);
            return std::min({sdf::Ellipse(p, bottom, {rx, ry}), band, sdf::Ellipse(p, top, {rx, ry})});
        };
        float o = std::max(c.px, 0.06f * rx);
        c.canvas.Fill([=](Vec2 p) { return body(p) - o; }, rim, &box);
        c.canvas.Fill(body, side, &box);
        c.canvas.Fill([=](Vec2 p) { return sdf::Ellipse(p, top, {rx * 0.98f, ry * 0.95f}); },
                      Ctx::VGradSpan(Hex(0xFFE98C), Hex(0xEDB02A), top.y - ry, top.y + ry), &box);
        c.canvas.Fill([=](Vec2 p) { return Inner(sdf::Ellipse(p, top, {rx * 0.7f, ry * 0.66f}), 0.06f * rx); },
                      Hex(0xC98B16, 0.8f), &box);
    }
}

void ShopGoods(const Ctx& c, int index, bool gems) {
    float u = c.u;
    auto U = [u](float x, float y) { return Vec2{x * u, y * u}; };
    if (gems) {
        // Gem piles grow with the index.
        if (index >= 1) DrawGem(c, U(0.f, 0.2f), 0.42f * u);
        DrawGem(c, U(-0.22f, 0.06f), 0.46f * u);
        DrawGem(c, U(0.22f, 0.04f), 0.46f * u);
        DrawGem(c, U(0.f, -0.12f), 0.6f * u);
        return;
    }
    struct Stack {
        float x;
        int count;
    };
    struct Layout {
        float rx;  // coin radius; fewer coins are drawn larger
        std::array<Stack, 4> back;
        std::array<Stack, 3> front;
        bool gem;
    };
    // Entries not listed in a row are zero, and the loops below skip a stack whose count is 0.
    // Seven rows match the clamp of `index` to 0..6; a new row needs a new limit there.
    static const Layout kLayouts[] = {
        {0.3f, {{{0.f, 3}}}, {}, false},
        {0.22f, {{{-0.2f, 3}, {0.2f, 5}}}, {}, false},
        {0.17f, {{{-0.3f, 3}, {0.f, 6}, {0.3f, 4}}}, {}, false},
        {0.14f, {{{-0.33f, 5}, {-0.11f, 8}, {0.11f, 7}, {0.33f, 4}}}, {}, false},
        {0.14f, {{{-0.33f, 6}, {-0.11f, 9}, {0.11f, 8}, {0.33f, 6}}}, {{{-0.22f, 2}, {0.05f, 3}, {0.3f, 1}}}, false},
        {0.14f, {{{-0.33f, 7}, {-0.11f, 10}, {0.11f, 9}, {0.33f, 7}}}, {{{-0.22f, 3}, {0.05f, 4}, {0.3f, 2}}}, true},
        {0.14f, {{{-0.33f, 8}, {-0.11f, 11}, {0.11f, 10}, {0.33f, 8}}}, {{{-0.22f, 4}, {0.05f, 5}, {0.3f, 3}}}, true},
    };
    const Layout& l = kLayouts[std::clamp(index, 0, 6)];
    // Stand the tallest stack in the middle of the picture.
    int tallest = 0;
    for (const Stack& s : l.back) tallest = std::max(tallest, s.count);
    // Height of the tallest stack in units of the side: its coins plus half an ellipse below and
    // half above. The factors 0.32 and 0.38 (doubled to 0.76) repeat those of DrawCoinStack and
    // must change with them. For index 0: 3 * 0.096 + 0.228 = 0.516, so the base is at -0.258 +
    // 0.114 = -0.144 and the stack spans -0.258 to 0.258.
    float coin = l.rx * 0.32f, height = tallest * coin + l.rx * 0.76f;
    float base = -height * 0.5f + l.rx * 0.38f;
    for (const Stack& s : l.back)
        if (s.count) DrawCoinStack(c, U(s.x, base), s.count, l.rx * u);
    // Painted after the back row and 0.12 lower, so these stacks stand in front of it.
    for (const Stack& s : l.front)
        if (s.count) DrawCoinStack(c, U(s.x, base - 0.12f), s.count, l.rx * u);
    if (l.gem) DrawGem(c, U(0.3f, base + 0.05f), 0.36f * u);
}

// ---- emblems and markers -------------------------------------------------------------------------

void TierEmblem(const Ctx& c, int tier) {
    static const std::array<std::uint32_t, 10> kColours{0xC07A3A, 0xB8C2CC, 0xF2C23A, 0x3CC48A, 0x3B7BE8,
                                                       0x9A5BE8, 0xE0354F, 0x7FE3F5, 0xFF8A1F, 0x2E2C3A};
    // Tiers outside 1..10 take the colour of the nearest end of the table; the number written on
    // the shield is `tier` as given.
    int idx = std::clamp(tier, 1, 10) - 1;
    Color k = Hex(kColours[static_cast<std::size_t>(idx)]);
    bool legend = idx == 9;
    Color trim = legend ? Hex(0xF2C23A) : Darken(k, 0.55f);
    // With a side of 100 the shield reaches 0.47 * 92 = 43.2 from the centre, and the outline of
    // 3.7 brings it to 46.9 of the available 50.
    float u = c.u * 0.92f;  // room for the outline
    auto shield = [=](Vec2 p) { return ShieldShape(p * (1.f / u)) * u; };
    float o = std::max(1.5f * c.px, 0.04f * u);
    c.canvas.Fill([=](Vec2 p) { return shield(p) - o; }, trim);
    c.canvas.Fill(shield, c.VGrad(Lighten(k, 0.35f), Darken(k, 0.25f)));
    // Adding 0.07 u moves the zero line inwards, so this is a thin inset line that follows the
    // shield's shape and does not touch its edge.
    c.canvas.Fill([=](Vec2 p) { return Inner(shield(p) + 0.07f * u, std::max(c.px, 0.022f * u)); },
                  legend ? WithAlpha(trim, 0.9f) : Gray(1.f, 0.45f));
    if (tier >= 8 || legend) {
        c.canvas.Fill(Star({0.f, 0.3f * u}, 0.1f * u, 0.045f * u),
                      legend ? trim : Gray(1.f, 0.9f));
    }
    // Pale shields get dark digits and no outline; the others get white digits with a dark
    // outline. The last tier is kept out of the test and so always has white ones.
    bool lightFace = !legend && Luminance(k) > 0.7f;
    c.Text(std::to_string(tier), FontFace::Latin, true, {{0.f, -0.02f * u}, {0.5f * u, 0.3f * u}},
           lightFace ? Hex(0x22242C) : Gray(1.f), lightFace ? 0.f : 0.03f * u, Darken(k, 0.7f));
}

void Arrow(const Ctx& c) {
    float u = c.u;
    const Vec2 pts[] = {{-0.14f, 0.46f}, {0.14f, 0.46f}, {0.14f, 0.04f}, {0.36f, 0.04f},
                        {0.f, -0.46f},   {-0.36f, 0.04f}, {-0.14f, 0.04f}};
    std::array<Vec2, 7> v{};
    // Scaled to 0.94 to leave room for the outline: the tip is at 0.432 u, and an outline of 0.04
    // u takes it to 0.472 u, within the half side of 0.5 u.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = pts[i] * (u * 0.94f);
    auto arrow = [=](Vec2 p) { return sdf::Polygon(p, v.data(), v.size()); };
    float o = std::max(1.5f * c.px, 0.04f * u);
    c.canvas.Fill([=](Vec2 p) { return arrow(p) - o; }, Gray(0.4f));
    c.canvas.Fill(arrow, c.VGrad(Gray(1.f), Gray(0.82f)));
}

void Speaker(const Ctx& c, bool off) {
    float u = c.u;
    const Vec2 pts[] = {{-0.44f, -0.15f}, {-0.2f, -0.15f}, {0.06f, -0.4f}, {0.06f, 0.4f}, {-0.2f, 0.15f}, {-0.44f, 0.15f}};
    std::array<Vec2, 6> v{};
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = pts[i] * u;
    auto body = [=](Vec2 p) { return sdf::Polygon(p, v.data(), v.size()); };
    float o = std::max(1.5f * c.px, 0.04f * u);
    // The grown shape goes first and the body covers its middle, which leaves the difference as an
    // outline.
    c.canvas.Fill([=](Vec2 p) { return body(p) - o; }, Gray(0.15f));
    c.canvas.Fill(body, c.VGrad(Gray(1.f), Gray(0.85f)));
    if (off) {
        // The distance to a line less 0.07 u is a bar with round ends, 0.14 u thick. It has its
        // own outline, which separates it from the white speaker.
        auto slash = [=](Vec2 p) { return sdf::Segment(p, Vec2{-0.34f, -0.34f} * u, Vec2{0.34f, 0.34f} * u) - 0.07f * u; };
        c.canvas.Fill([=](Vec2 p) { return slash(p) - o; }, Gray(0.15f));
        c.canvas.Fill(slash, Hex(0xE04646));
        // A muted speaker shows the slash instead of the waves.
        return;
    }
    // Two waves: rings around the cone's mouth, right of it only.
    for (float r : {0.2f, 0.36f}) {
        auto wave = [=](Vec2 p) {
            // A ring 0.09 u thick; the max below keeps the part right of x = 0.14 u. The outer
            // wave ends at 0.06 + 0.36 + 0.045 = 0.465 u, inside the sprite.
            const float ring = std::fabs(sdf::Len(p - Vec2{0.06f * u, 0.f}) - r * u) - 0.045f * u;
            return std::max(ring, 0.14f * u - p.x);
        };
        c.canvas.Fill(wave, Gray(1.f));
    }
}

void Gear(const Ctx& c) {
    const float u = c.u;
    constexpr int kTeeth = 8;
    constexpr float kStep = 6.2831853f / kTeeth;
    const float body = 0.3f * u, hole = 0.13f * u;
    const Vec2 tooth{0.085f * u, 0.09f * u};  // half width and half length of a tooth
    auto cog = [=](Vec2 p) {
        // The nearest tooth, turned upright: its centre stands on the body's rim.
        const float a = std::atan2(p.x, p.y);
        // The angle is measured clockwise from straight up, since x comes first in the atan2
        // above. Rounding to a multiple of 45 degrees finds the closest tooth: 50 degrees gives
        // 45.
        const float t = kStep * std::round(a / kStep);
        const float cs = std::cos(t), sn = std::sin(t);
        // Turns the point back by `t`, so a point at 50 degrees is tested at 5 degrees from
        // upright. One upright tooth thus stands for all eight, with a single box per point.
        const Vec2 q{cs * p.x - sn * p.y, sn * p.x + cs * p.y};
        // The tooth spans 0.264 u to 0.444 u from the centre, so its foot sits inside the wheel of
        // radius 0.3 u. The smooth union then rounds the joint.
        const float teeth = sdf::RoundBox(q - Vec2{0.f, body + tooth.y * 0.6f}, tooth, 0.025f * u);
        const float wheel = sdf::SmoothUnion(sdf::Circle(p, {}, body), teeth, 0.02f * u);
        return std::max(wheel, -sdf::Circle(p, {}, hole));
    };
    const float o = std::max(1.5f * c.px, 0.04f * u);
    // Growing the cog also narrows its hole, so the dark outline runs around the inside of the
    // hole as well as around the teeth.
    c.canvas.Fill([=](Vec2 p) { return cog(p) - o; }, Gray(0.15f));
    c.canvas.Fill(cog, c.VGrad(Gray(1.f), Gray(0.78f)));
    // A ring pressed into the face around the hole.
    c.canvas.Fill([=](Vec2 p) { return Inner(sdf::Circle(p, {}, 0.22f * u), std::max(c.px, 0.03f * u)); },
                  Gray(0.6f));
}

void Shadow(const Ctx& c) {
    // A constant distance far below zero makes every point count as inside; the shadow's form
    // comes from the opacity below alone.
    c.canvas.Fill([](Vec2) { return -1e6f; },
                  [=](Vec2 p) {
                      // Distance from the centre relative to the half sizes: 0 in the middle, 1 at
                      // the middle of each side, about 1.41 in the corners. Opacity is 0.55 up to
                      // k = 0.25, half of that at 0.625 and zero from 1 on, so the shadow has
                      // faded out before the sprite's edge cuts it.
                      float k = sdf::Len({p.x / c.hw, p.y / c.hh});
                      return Gray(1.f, 0.55f * (1.f - sdf::Smoothstep(0.25f, 1.f, k)));
                  });
}

}  // namespace hd::frontend::art
