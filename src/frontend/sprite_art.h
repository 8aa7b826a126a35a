// Internals of the sprite painter: the drawing context handed to each picture and the
// colour and text helpers they share.
#pragma once

#include <cstdint>
#include <string_view>

#include "frontend/fonts.h"
#include "frontend/pixel_canvas.h"
#include "frontend/shapes.h"

namespace hd::frontend::art {

// ---- colours ---------------------------------------------------------------------------

inline Color Hex(std::uint32_t rgb, float a = 1.f) { return Color::FromRgb24(rgb, a); }
inline Color Gray(float v, float a = 1.f) { return {v, v, v, a}; }
inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
inline Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color Lighten(Color c, float t) { return Mix(c, {1.f, 1.f, 1.f, c.a}, t); }
inline Color Darken(Color c, float t) { return Mix(c, {0.f, 0.f, 0.f, c.a}, t); }
inline float Luminance(Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; }
Color Hue(float turns);  // fully saturated colour at a hue angle (turns, 0..1)

// ---- context ---------------------------------------------------------------------------

struct Ctx {
    PixelCanvas& canvas;
    FontCache& fonts;
    float w, h;    // sprite size in units
    float hw, hh;  // half size
    float u;       // the shorter side: pictures that keep their proportions scale by it
    float px;      // one texture pixel in units

    // Vertical gradient between `top` and `bottom` over the sprite's height.
    auto VGrad(Color top, Color bottom) const {
        float y0 = -hh, span = h;
        return [=](Vec2 p) { return Mix(bottom, top, sdf::Saturate((p.y - y0) / span)); };
    }
    // Vertical gradient over [y0, y1].
    static auto VGradSpan(Color top, Color bottom, float y0, float y1) {
        return [=](Vec2 p) { return Mix(bottom, top, sdf::Saturate((p.y - y0) / (y1 - y0))); };
    }

    // Draws `text` with its ink fitted into `box` (units) and centred on it; an outline of
    // `outline` units in `outlineColor` when positive.
    void Text(std::string_view text, FontFace face, bool bold, Rect box, Color color, float outline = 0.f,
              Color outlineColor = {0.f, 0.f, 0.f, 1.f}) const;
};

// A band of width `t` just inside the outline of distance `d`.
inline float Inner(float d, float t) { return std::max(d, -(d + t)); }

// ---- pictures --------------------------------------------------------------------------
// Each paints onto ctx.canvas; the painter has set the canvas size and the base colour.

void CardFace(const Ctx& c);
void CardBack(const Ctx& c);
void CardBorder(const Ctx& c);
void CardGradation(const Ctx& c);
void TierBack(const Ctx& c);
void Suit(const Ctx& c, int suit);  // 0 Dia, 1 Heart, 2 Clover, 3 Spade
void JokerMark(const Ctx& c);
void NumberMark(const Ctx& c, int number);
void RankMark(const Ctx& c, int rank);

void Panel(const Ctx& c, float radius, float rimShade);
void Button(const Ctx& c, Color colour, float radius);
void Slot(const Ctx& c);
void PlaceMarker(const Ctx& c);
void LockedMarker(const Ctx& c);
void Disc(const Ctx& c);
void CoinIcon(const Ctx& c);
void GemIcon(const Ctx& c);
void HitPointHeart(const Ctx& c);
void BarTrack(const Ctx& c);
void BarFill(const Ctx& c);
void TierEmblem(const Ctx& c, int tier);
void ShopGoods(const Ctx& c, int index, bool gems);
void Arrow(const Ctx& c);
// A loudspeaker with sound waves, or struck through in red when `off`.
void Speaker(const Ctx& c, bool off);
// A cog wheel with eight teeth and a hole, white with a dark outline (the settings).
void Gear(const Ctx& c);
void Shadow(const Ctx& c);
void PlainRoundRect(const Ctx& c);

// Shared shape pieces (unit-square coordinates are multiplied by ctx.u).
float SpadeShape(Vec2 q);    // q in units of the picture's side, centred
float HeartShape(Vec2 q, float width);
void DrawCoinFace(const Ctx& c, Vec2 centre, float r);
void DrawGem(const Ctx& c, Vec2 centre, float size);
void DrawCoinStack(const Ctx& c, Vec2 base, int count, float rx);

}  // namespace hd::frontend::art
