// Card pictures: faces, backs, borders, suit and index marks, the joker and rank badges.
#include <array>
#include <cmath>
#include <string>

#include "frontend/sprite_art.h"

namespace hd::frontend::art {

using sdf::Saturate;

namespace {

// Proportional to the shorter side: a card 100 units wide and 140 high gets a corner radius of 8.
float CardRadius(const Ctx& c) { return 0.08f * c.u; }
// Signed distance to the card's edge, negative inside. The face, back, border and gradation all
// use it, so their outlines coincide when layered.
float CardOutline(const Ctx& c, Vec2 p) { return sdf::RoundBox(p, {c.hw, c.hh}, CardRadius(c)); }
// At least two texture pixels, so the border survives on small textures: the floor takes over when
// the shorter side has fewer than about 33 pixels.
float BorderWidth(const Ctx& c) { return std::max(0.06f * c.u, 2.f * c.px); }

// The thin grey line that keeps a white card visible on a light background.
void CardEdge(const Ctx& c) {
    // One texture pixel is the minimum; the proportional width wins only above 125 pixels on the
    // shorter side.
    float t = std::max(c.px, 0.008f * c.u);
    c.canvas.Fill([&](Vec2 p) { return Inner(CardOutline(c, p), t); }, Gray(0.58f, 0.9f));
}

// Quadratic Bézier samples from a to b (excluding a), appended to pts.
template <std::size_t N>
void Curve(std::array<Vec2, N>& pts, std::size_t& n, Vec2 a, Vec2 ctrl, Vec2 b, int steps) {
    // Leaving out a lets curves be chained without doubling the shared point. The last step has t
    // = 1 and so lands on b. Writes exactly `steps` points with no bounds check, so the array must
    // have room for them.
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps, s = 1.f - t;
        pts[n++] = a * (s * s) + ctrl * (2.f * s * t) + b * (t * t);
    }
}

// The flared foot shared by spade and club (unit coordinates).
float Stem(Vec2 q) {
    // Built once, on first use. The two start points and two curves of 7 points fill the 16
    // entries exactly; changing a step count means changing the array size too, since the polygon
    // below uses all of it.
    static const auto kPoints = [] {
        std::array<Vec2, 16> pts{};
        std::size_t n = 0;
        pts[n++] = {-0.035f, -0.05f};
        Curve(pts, n, {-0.035f, -0.05f}, {-0.045f, -0.38f}, {-0.19f, -0.47f}, 7);
        pts[n++] = {0.19f, -0.47f};
        Curve(pts, n, {0.19f, -0.47f}, {0.045f, -0.38f}, {0.035f, -0.05f}, 7);
        return pts;
    }();
    // Outside the stem's box the distance to the box is close enough and much cheaper.
    float box = sdf::RoundBox(q - Vec2{0.f, -0.26f}, {0.2f, 0.22f}, 0.f);
    // The box spans x from -0.2 to 0.2 and y from -0.48 to -0.04, which encloses the polygon with
    // 0.01 to spare. Its distance therefore never exceeds the true one, and points close to the
    // stem still get the exact polygon.
    if (box > 0.02f) return box;
    return sdf::Polygon(q, kPoints.data(), kPoints.size());
}

}  // namespace

float HeartShape(Vec2 q, float width) {
    // The unit heart has its tip at the origin; centre it vertically.
    float s = width / sdf::kHeartWidth;
    // Adding half the scaled height moves the tip to -height/2. Dividing by s goes into the unit
    // heart's space, and multiplying the result by s below turns the distance back into the
    // caller's units; without that the edges would be antialiased at the wrong width.
    Vec2 h = {q.x / s, (q.y + sdf::kHeartHeight * s * 0.5f) / s};
    return sdf::Heart(h) * s;
}

float SpadeShape(Vec2 q) {
    // An upside-down heart whose tip is at the top, over the stem.
    float width = 0.9f, s = width / sdf::kHeartWidth;
    float top = 0.47f;
    // Subtracting from top both flips the heart and puts its tip at y = 0.47. The stem is already
    // in these coordinates and needs no scaling.
    float body = sdf::Heart({q.x / s, (top - q.y) / s}) * s;
    return sdf::SmoothUnion(body, Stem(q), 0.02f);
}

// ---- faces -------------------------------------------------------------------------------

void CardFace(const Ctx& c) {
    float e = 0.07f * c.u;
    Color top = Hex(0xFFFFFF), bottom = Hex(0xEDEBE4);
    c.canvas.Fill([&](Vec2 p) { return CardOutline(c, p); },
                  [&](Vec2 p, float d) {
                      Color base = Mix(bottom, top, Saturate((p.y + c.hh) / c.h));
                      // A faint inner shade near the edge gives the face some depth.
                      float edge = 1.f - sdf::Smoothstep(0.f, e, -d);
                      // The shade is 7% black at the very edge and fades to nothing at depth e,
                      // 0.07 of the shorter side.
                      return Darken(base, 0.07f * edge);
                  });
    CardEdge(c);
}

void CardBack(const Ctx& c) {
    c.canvas.Fill([&](Vec2 p) { return CardOutline(c, p); }, c.VGrad(Hex(0xFAF9F5), Hex(0xE9E6DD)));
    // The panel's corner radius shrinks with the inset so the white margin looks even round the
    // corners: 0.08 - 0.6 * 0.065 gives 0.041 of the shorter side, above the 0.02 floor.
    float m = 0.065f * c.u, rr = std::max(CardRadius(c) - m * 0.6f, 0.02f * c.u);
    Vec2 half{c.hw - m, c.hh - m};
    auto inner = [=](Vec2 p) { return sdf::RoundBox(p, half, rr); };
    c.canvas.Fill(inner, c.VGrad(Hex(0xB3222F), Hex(0x7C1120)));
    // Diagonal lattice, kept clear of the inner edge.
    float cell = 0.15f * c.u, line = std::max(0.016f * c.u, 0.8f * c.px);
    auto lattice = [=](Vec2 p) {
        // Coordinates along the two diagonals; each yields one family of parallel lines.
        float a = (p.x + p.y) * 0.70710678f, b = (p.x - p.y) * 0.70710678f;
        // Distance to the nearest multiple of cell. With a = 0.22 and cell = 0.15 the nearest line
        // is at 0.15, so da = 0.07.
        float da = std::fabs(a - cell * std::round(a / cell)), db = std::fabs(b - cell * std::round(b / cell));
        // The min joins both families of lines, and the max cuts them off 0.035 of the shorter
        // side inside the red panel.
        return std::max(std::min(da, db) - line * 0.5f, inner(p) + 0.035f * c.u);
    };
    c.canvas.Fill(lattice, Hex(0xE8717A, 0.55f));
    // Medallion with a gold spade.
    float mr = 0.2f * c.u;
    // Drawn after the lattice so that it covers the lines behind the spade.
    c.canvas.Fill([=](Vec2 p) { return sdf::Circle(p, {}, mr); }, Hex(0x86131F));
    c.canvas.Fill([=](Vec2 p) { return Inner(sdf::Circle(p, {}, mr), 0.035f * c.u); },
                  Ctx::VGradSpan(Hex(0xFFE08A), Hex(0xC8901E), -mr, mr));
    float ss = 0.22f * c.u;
    // SpadeShape expects a picture of side 1, so the point is divided by the size ss and the
    // distance multiplied back.
    c.canvas.Fill([=](Vec2 p) { return SpadeShape(p * (1.f / ss)) * ss; },
                  Ctx::VGradSpan(Hex(0xFFE08A), Hex(0xC8901E), -ss * 0.5f, ss * 0.5f));
    CardEdge(c);
}

void CardBorder(const Ctx& c) {
    float t = BorderWidth(c);
    c.canvas.Fill([&](Vec2 p) { return Inner(CardOutline(c, p), t); },
                  [&](Vec2, float d) {
                      // Bevelled ridge: bright along the middle, darker at both edges.
                      float s = Saturate(-d / t);
                      // Depth across the band runs from 0 at the outer edge to 1 at the inner one,
                      // so ridge is 0 at both and 1 midway.
                      float ridge = 1.f - std::fabs(2.f * s - 1.f);
                      // The exponent below 1 broadens the bright middle: a quarter of the way in,
                      // ridge is 0.5, its power about 0.66 and the grey about 0.9 rather than
                      // 0.85.
                      return Gray(0.7f + 0.3f * std::pow(ridge, 0.6f));
                  });
}

void CardGradation(const Ctx& c) {
    float t = BorderWidth(c), reach = 0.3f * c.u;
    c.canvas.Fill([&](Vec2 p) { return CardOutline(c, p); },
                  [&](Vec2, float d) {
                      // Depth starts counting from the middle of the border band, so the outer
                      // half keeps full strength.
                      float depth = Saturate((-d - t * 0.5f) / reach);
                      float k = 1.f - depth;
                      // White at alpha 0.8, falling with the square of k. With a border of 0.06
                      // and a reach of 0.3, alpha is 0.2 at depth 0.18 and zero from 0.33 inwards.
                      return Gray(1.f, 0.8f * k * k);
                  });
}

void TierBack(const Ctx& c) {
    float r = c.u * 0.5f;
    auto disc = [=](Vec2 p) { return sdf::Circle(p, {}, r); };
    c.canvas.Fill(disc, Gray(1.f));
    // A smaller grey disc over the white one leaves a white rim 0.08 of the shorter side wide.
    c.canvas.Fill([=](Vec2 p) { return sdf::Circle(p, {}, r - 0.08f * c.u); },
                  [=](Vec2 p) {
                      // Shading is measured from a highlight up and to the left, where the grey is
                      // 0.62; at the far side of the disc, 0.67 away, it is down to about 0.47.
                      float k = Saturate(sdf::Len(p - Vec2{-0.15f * c.u, 0.2f * c.u}) / c.u);
                      return Gray(0.62f - 0.22f * k);
                  });
}

// ---- marks -------------------------------------------------------------------------------

void Suit(const Ctx& c, int suit) {
    float u = c.u * 0.96f;
    auto shade = c.VGrad(Gray(1.f), Gray(0.8f));
    switch (suit) {
        case 0:
            c.canvas.Fill([=](Vec2 p) { return sdf::Rhombus(p, {0.37f * u, 0.48f * u}); }, shade);
            break;
        case 1:
            c.canvas.Fill([=](Vec2 p) { return HeartShape(p * (1.f / u), 0.94f) * u; }, shade);
            break;
        case 2: {
            auto club = [=](Vec2 p) {
                Vec2 q = p * (1.f / u);
                // The two side lobes each stop 0.02 short of the centre line; the small fourth
                // circle closes that gap and joins the lobes to the stem.
                float lobes = std::min({sdf::Circle(q, {0.f, 0.235f}, 0.215f), sdf::Circle(q, {-0.235f, -0.06f}, 0.215f),
                                        sdf::Circle(q, {0.235f, -0.06f}, 0.215f), sdf::Circle(q, {0.f, 0.03f}, 0.11f)});
                return sdf::SmoothUnion(lobes, Stem(q), 0.02f) * u;
            };
            c.canvas.Fill(club, shade);
            break;
        }
        // Any value other than 0, 1 or 2 is drawn as a spade, including one out of range.
        default:
            c.canvas.Fill([=](Vec2 p) { return SpadeShape(p * (1.f / u)) * u; }, shade);
            break;
    }
}

void NumberMark(const Ctx& c, int number) {
    // The ace may come as 1 or 14. Numbers without a letter are printed as they are, with no range
    // check.
    std::string text = number == 14 || number == 1 ? "A"
                       : number == 13              ? "K"
                       : number == 12              ? "Q"
                       : number == 11              ? "J"
                                                   : std::to_string(number);
    c.Text(text, FontFace::Digits, true, {{0.f, 0.f}, {c.w * 0.96f, c.h * 0.86f}}, Gray(1.f));
}

void JokerMark(const Ctx& c) {
    float u = c.u * 0.88f;  // the bells and their outline stay inside
    Vec2 shift{0.f, -0.035f};
    // Maps design coordinates to sprite units, moving the figure down slightly before scaling. The
    // side bells reach 0.46 + 0.065 plus 0.022 of outline, and 0.547 * 0.88 = 0.48 stays within
    // the half size of 0.5.
    auto at = [=](Vec2 q) { return (q + shift) * u; };
    Color outline = Hex(0x2A1838);
    // The outline keeps at least 1.4 texture pixels, which takes over when the shorter side has
    // fewer than about 72 pixels.
    float o = std::max(1.4f * c.px, 0.022f * u);
    auto withOutline = [&](auto dist, auto shade) {
        // Subtracting o grows the shape on all sides; the plain shape painted on top leaves only
        // the rim visible. Every call covers what was painted before it, so the order of calls
        // decides what lies in front.
        c.canvas.Fill([&](Vec2 p) { return dist(p) - o; }, outline);
        c.canvas.Fill(dist, shade);
    };
    // Face.
    Vec2 face = at({0.f, -0.2f});
    float fr = 0.21f * u;
    withOutline([=](Vec2 p) { return sdf::Circle(p, face, fr); },
                Ctx::VGradSpan(Hex(0xFFF1DC), Hex(0xF2CFA6), face.y - fr, face.y + fr));
    c.canvas.Fill([=](Vec2 p) { return std::min(sdf::Circle(p, at({-0.075f, -0.17f}), 0.028f * u),
                                                sdf::Circle(p, at({0.075f, -0.17f}), 0.028f * u)); },
                  outline);
    c.canvas.Fill([=](Vec2 p) { return std::min(sdf::Circle(p, at({-0.13f, -0.26f}), 0.035f * u),
                                                sdf::Circle(p, at({0.13f, -0.26f}), 0.035f * u)); },
                  Hex(0xF28C8C, 0.8f));
    Vec2 mouth = at({0.f, -0.2f});
    float mr = 0.11f * u, mt = 0.022f * u;
    c.canvas.Fill([=](Vec2 p) {
        // A ring of thickness mt around the mouth's centre; the max below keeps only its part
        // under the cut, which makes the smile.
        float ring = std::fabs(sdf::Len(p - mouth) - mr) - mt * 0.5f;
        return std::max(ring, p.y - (mouth.y - 0.04f * u));
    }, outline);
    // Hat: side prongs behind the middle one.
    auto prong = [&](Vec2 a, Vec2 ca, Vec2 tip, Vec2 cb, Vec2 b, Color col) {
        std::array<Vec2, 24> pts{};
        std::size_t n = 0;
        pts[n++] = at(a);
        Curve(pts, n, at(a), at(ca), at(tip), 10);
        Curve(pts, n, at(tip), at(cb), at(b), 10);
        // One start point and two curves of 10 fill 21 of the 24 entries. Passing n rather than
        // the array's size keeps the unused zero points out of the polygon.
        withOutline([pts, n](Vec2 p) { return sdf::Polygon(p, pts.data(), n); },
                    Ctx::VGradSpan(Lighten(col, 0.3f), col, at(a).y, at(tip).y));
    };
    prong({-0.33f, -0.02f}, {-0.40f, 0.12f}, {-0.46f, 0.32f}, {-0.2f, 0.2f}, {-0.04f, -0.02f}, Hex(0xE0343C));
    prong({0.33f, -0.02f}, {0.40f, 0.12f}, {0.46f, 0.32f}, {0.2f, 0.2f}, {0.04f, -0.02f}, Hex(0x2FA84F));
    prong({-0.15f, -0.02f}, {-0.15f, 0.25f}, {0.f, 0.44f}, {0.15f, 0.25f}, {0.15f, -0.02f}, Hex(0x7B3FC4));
    // Band and bells.
    Vec2 band = at({0.f, -0.03f});
    Color goldTop = Hex(0xFFE07A), goldBottom = Hex(0xD99A16);
    // Painted after the face and prongs because it hides where they meet: it spans y from -0.095
    // to 0.035, over the prongs' bases at -0.02 and the top of the face at 0.01.
    withOutline([=](Vec2 p) { return sdf::RoundBox(p - band, {0.36f * u, 0.065f * u}, 0.05f * u); },
                Ctx::VGradSpan(goldTop, goldBottom, band.y - 0.065f * u, band.y + 0.065f * u));
    // These centres repeat the tips given to the three prongs above; moving a tip means moving its
    // bell as well.
    for (Vec2 b : {Vec2{-0.46f, 0.32f}, Vec2{0.46f, 0.32f}, Vec2{0.f, 0.44f}}) {
        Vec2 bc = at(b);
        float br = 0.065f * u;
        withOutline([=](Vec2 p) { return sdf::Circle(p, bc, br); },
                    Ctx::VGradSpan(goldTop, goldBottom, bc.y - br, bc.y + br));
    }
    const Color gems[] = {Hex(0xE0343C), Hex(0x3B7BE8), Hex(0x2FA84F)};
    for (int i = 0; i < 3; ++i) {
        Vec2 g = at({(i - 1) * 0.2f, -0.03f});
        c.canvas.Fill([=](Vec2 p) { return sdf::Rhombus(p - g, {0.04f * u, 0.04f * u}); }, gems[i]);
    }
}

void RankMark(const Ctx& c, int rank) {
    static const std::array<std::uint32_t, 9> kColours{0xA6A6A6, 0xC8AAFF, 0x64FF8C, 0x3264FA, 0xFFFF3C,
                                                      0xFF50FF, 0xFF0000, 0xFF0000, 0xFFC83C};
    static const std::array<const char*, 9> kNames{"1P", "2P", "3K", "ST", "FL", "FH", "4K", "SF", "SF"};
    // Both tables start at rank 2, so rank 5 reads entry 3, "ST". Other ranks must not index them
    // and get a grey badge with their number instead.
    bool known = rank >= 2 && rank <= 10;
    Color k = known ? Hex(kColours[static_cast<std::size_t>(rank - 2)]) : Hex(0x8A9099);
    std::string text = known ? kNames[static_cast<std::size_t>(rank - 2)] : std::to_string(rank);
    float r = 0.48f * c.u, ring = 0.075f * c.u;
    Color dark = Hex(0x1B1B22);
    c.canvas.Fill([=](Vec2 p) { return sdf::Circle(p, {}, r); }, dark);
    // The coloured face is smaller than the dark disc by the ring's width, with radius 0.405
    // against 0.48.
    float fr = r - ring;
    if (rank == 9) {
        // Rainbow for the colour-cycling straight flush.
        c.canvas.Fill([=](Vec2 p) { return sdf::Circle(p, {}, fr); },
                      [=](Vec2 p) {
                          float turns = std::atan2(p.y, p.x) / 6.2831853f;
                          return Mix(Hue(turns), Gray(1.f), 0.15f);
                      });
    } else {
        c.canvas.Fill([=](Vec2 p) { return sdf::Circle(p, {}, fr); },
                      Ctx::VGradSpan(Lighten(k, 0.4f), Darken(k, 0.2f), -fr, fr));
    }
    // Gloss over the upper half.
    c.canvas.Fill([=](Vec2 p) { return sdf::Ellipse(p, {0.f, 0.2f * c.u}, {0.3f * c.u, 0.17f * c.u}); },
                  [=](Vec2 p) { return Gray(1.f, 0.3f * Saturate((p.y - 0.06f * c.u) / (0.2f * c.u))); });
    // Yellow 0xFFFF3C has luminance 0.91 and takes dark text; pure red has 0.30 and takes white.
    // Rank 9 is forced to dark because its table colour is red, while its face is painted as a
    // rainbow.
    bool lightFace = rank == 9 || Luminance(k) > 0.62f;
    Color fill = lightFace ? dark : Gray(1.f);
    float textY = 0.f;
    if (rank == 10) {
        // A small crown marks the top straight flush.
        textY = -0.09f * c.u;
        std::array<Vec2, 7> crown{};
        const Vec2 pts[] = {{-0.2f, 0.07f}, {-0.22f, 0.28f}, {-0.1f, 0.16f}, {0.f, 0.32f},
                            {0.1f, 0.16f},  {0.22f, 0.28f},  {0.2f, 0.07f}};
        for (std::size_t i = 0; i < crown.size(); ++i) crown[i] = pts[i] * c.u;
        // The small offset swells the crown and rounds its points.
        c.canvas.Fill([=](Vec2 p) { return sdf::Polygon(p, crown.data(), crown.size()) - 0.01f * c.u; }, fill);
    }
    // With a crown the text box is lower and moved down: its top is at -0.09 + 0.13 = 0.04, just
    // under the crown's base at 0.06.
    float textH = rank == 10 ? 0.26f : 0.34f;
    // Dark text needs no outline on a light face; white text gets one in a darkened shade of the
    // badge colour.
    c.Text(text, FontFace::Latin, true, {{0.f, textY}, {0.7f * c.u, textH * c.u}}, fill,
           lightFace ? 0.f : 0.035f * c.u, Darken(k, 0.6f));
}

}  // namespace hd::frontend::art
