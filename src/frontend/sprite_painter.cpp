/*
 * Turns a sprite name into a picture kind, lays it out in texture pixels and draws it on a canvas
 * that is exported as ARGB pixels. Describe picks the kind, LayOut fixes the texture size, margin
 * and stretchable middle, and Draw hands the canvas to the matching art routine. Measure and Paint
 * share LayOut, so for equal arguments they agree on the texture's geometry. One canvas is reset
 * for each picture, so calls on a painter must not overlap. The text helper at the end fits
 * lettering into a box for the art routines.
 */
#include "frontend/sprite_painter.h"

#include <charconv>
#include <cmath>
#include <string>

#include "frontend/sprite_art.h"

namespace hd::frontend {

namespace {

enum class Kind {
    CardFace, CardBack, CardBorder, CardGradation, TierBack, Suit, Joker, Number, Rank,
    Panel, PanelLight, Button, Slot, PlaceMarker, Locked, Disc, Coin, Gem, HitPoint, BarTrack, BarFill,
    Tier, Shop, Cash, Arrow, Speaker, Gear, Shadow, Unknown,
};

// What a name stands for: the picture, its parameter, the colour it has when untinted
// and, for pictures that stretch sideways, the width of the ends that must not.
struct Picture {
    Picture(Kind k, int p = 0, Color b = {}, float cap = 0.f) : kind(k), param(p), base(b), capUnits(cap) {}
    Kind kind;
    // Read according to the kind: a suit, number, rank or button colour index, or a flag for the
    // speaker; 0 where the kind has no use for it.
    int param;
    Color base;
    float capUnits;
};

// Accepts only a string that is a number to its last character: "12" passes, "12a" fails because
// parsing stops early. At most six characters keeps the value within int. A failed call may still
// have changed `out`, so callers use it only after success.
bool ParseInt(std::string_view s, int& out) {
    if (s.empty() || s.size() > 6) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

float PanelRadius(Vec2 size) { return std::min(20.f, 0.25f * std::min(size.x, size.y)); }
float ButtonRadius(Vec2 size) { return std::min({26.f, 0.3f * size.y, 0.3f * size.x}); }

// Matching is case-sensitive, and a family prefix with a bad number, such as "tier_x", falls
// through to Unknown. The size affects only the cap widths, never which kind is chosen.
Picture Describe(std::string_view n, Vec2 size) {
    using art::Hex;
    const Color red = Hex(0xD41C2C), ink = Hex(0x17171C);
    int v = 0;
    if (n == "card_bg") return {Kind::CardFace};
    if (n == "card_back") return {Kind::CardBack};
    if (n == "card_border") return {Kind::CardBorder};
    if (n == "card_gradation") return {Kind::CardGradation};
    if (n == "tier_back") return {Kind::TierBack, 0, Hex(0x4A5263)};
    if (n == "Dia") return {Kind::Suit, 0, red};
    if (n == "Heart") return {Kind::Suit, 1, red};
    if (n == "Clover") return {Kind::Suit, 2, ink};
    if (n == "Spade") return {Kind::Suit, 3, ink};
    if (n == "Joker") return {Kind::Joker};
    if (n.starts_with("0_") && ParseInt(n.substr(2), v)) return {Kind::Number, v, ink};
    if (ParseInt(n, v)) return {Kind::Rank, v};
    // The cap reaches 3 units past the corner radius. A 200 x 100 panel has radius min(20, 25) =
    // 20, so its cap is 23 units.
    if (n == "panel") return {Kind::Panel, 0, Hex(0x1D2B27), PanelRadius(size) + 3.f};
    if (n == "panel_light") return {Kind::PanelLight, 0, Hex(0xE8ECE4), PanelRadius(size) + 3.f};
    if (n.starts_with("btn_")) {
        std::string_view c = n.substr(4);
        // These numbers index kButtons in Draw, so both orders must change together. Any other
        // colour name takes the last entry, 4.
        int colour = c == "Blue" ? 0 : c == "Green" ? 1 : c == "Red" ? 2 : c == "Yellow" ? 3 : 4;
        return {Kind::Button, colour, {}, ButtonRadius(size) + 3.f};
    }
    if (n == "slot") return {Kind::Slot};
    if (n == "img_PlaceCard") return {Kind::PlaceMarker};
    if (n == "img_LowLevel") return {Kind::Locked};
    if (n == "circle" || n == "Circle") return {Kind::Disc};
    if (n == "Coin") return {Kind::Coin};
    if (n == "Gem") return {Kind::Gem};
    if (n == "Heart_HP") return {Kind::HitPoint};
    if (n == "bar_bg") return {Kind::BarTrack, 0, Hex(0x121C19), size.y * 0.5f + 2.f};
    if (n == "bar_fill") return {Kind::BarFill, 0, Hex(0x48C85A), size.y * 0.5f + 2.f};
    if (n.starts_with("tier_") && ParseInt(n.substr(5), v)) return {Kind::Tier, v};
    if (n.starts_with("Shop_") && ParseInt(n.substr(5), v)) return {Kind::Shop, v};
    if (n.starts_with("Cash_") && ParseInt(n.substr(5), v)) return {Kind::Cash, v};
    if (n == "arrow") return {Kind::Arrow, 0, Hex(0xFFCC33)};
    if (n == "Sound") return {Kind::Speaker, 0};
    if (n == "Sound_Off") return {Kind::Speaker, 1};
    if (n == "Gear") return {Kind::Gear};
    if (n == "shadow") return {Kind::Shadow, 0, {0.f, 0.f, 0.f, 1.f}};
    return {Kind::Unknown, 0, {}, std::min(16.f, 0.12f * std::min(size.x, size.y)) + 3.f};
}

void Draw(const Picture& pic, const art::Ctx& c) {
    static const Color kButtons[] = {art::Hex(0x2F7FE0), art::Hex(0x2FAE55), art::Hex(0xE04646),
                                     art::Hex(0xF2B50C), art::Hex(0x8A9099)};
    switch (pic.kind) {
        case Kind::CardFace: return art::CardFace(c);
        case Kind::CardBack: return art::CardBack(c);
        case Kind::CardBorder: return art::CardBorder(c);
        case Kind::CardGradation: return art::CardGradation(c);
        case Kind::TierBack: return art::TierBack(c);
        case Kind::Suit: return art::Suit(c, pic.param);
        case Kind::Joker: return art::JokerMark(c);
        case Kind::Number: return art::NumberMark(c, pic.param);
        case Kind::Rank: return art::RankMark(c, pic.param);
        case Kind::Panel: return art::Panel(c, PanelRadius({c.w, c.h}), 0.62f);
        case Kind::PanelLight: return art::Panel(c, PanelRadius({c.w, c.h}), 0.8f);
        case Kind::Button: return art::Button(c, kButtons[pic.param], ButtonRadius({c.w, c.h}));
        case Kind::Slot: return art::Slot(c);
        case Kind::PlaceMarker: return art::PlaceMarker(c);
        case Kind::Locked: return art::LockedMarker(c);
        case Kind::Disc: return art::Disc(c);
        case Kind::Coin: return art::CoinIcon(c);
        case Kind::Gem: return art::GemIcon(c);
        case Kind::HitPoint: return art::HitPointHeart(c);
        case Kind::BarTrack: return art::BarTrack(c);
        case Kind::BarFill: return art::BarFill(c);
        case Kind::Tier: return art::TierEmblem(c, pic.param);
        case Kind::Shop: return art::ShopGoods(c, pic.param, false);
        case Kind::Cash: return art::ShopGoods(c, pic.param, true);
        case Kind::Arrow: return art::Arrow(c);
        case Kind::Speaker: return art::Speaker(c, pic.param != 0);
        case Kind::Gear: return art::Gear(c);
        case Kind::Shadow: return art::Shadow(c);
        case Kind::Unknown: return art::PlainRoundRect(c);
    }
}

}  // namespace

// Where a picture lands: its texture size, margin and slices, without painting it.
struct SpritePainter::Layout {
    // Picture has no default constructor, so a starting kind is needed here.
    Picture pic{Kind::Unknown};
    Vec2 size;
    // Width in sprite units that is really painted; less than size.x when the middle is left to
    // stretch.
    float paintWidth = 0.f;
    int width = 0, height = 0;  // the picture's rectangle, margin not included
    int cap = 0;
};

SpritePainter::Layout SpritePainter::LayOut(std::string_view name, Vec2 size, float detail, PaintedSprite& out) {
    out.capPixels = 0;
    out.capUnits = 0.f;
    out.padPixels = 0;
    out.padUnits = {};
    out.base = Color{};
    Layout l;
    // Keeps both sides above zero, since they are divisors below.
    size = {std::max(size.x, 1e-2f), std::max(size.y, 1e-2f)};
    // Lowers the detail so that the longer side and both margins fit the largest texture: 1000
    // units at detail 3 drop to 2046 / 1000 = 2.046.
    detail = std::min(detail, (kMaxTextureSide - 2 * kPadPixels) / std::max(size.x, size.y));
    l.pic = Describe(name, size);
    l.size = size;
    out.base = l.pic.base;

    // The small subtraction keeps float noise from adding a column: 100.0001 gives 100, while 50.1
    // still gives 51.
    l.width = std::max(1, static_cast<int>(std::ceil(size.x * detail - 1e-3f)));
    l.height = std::max(1, static_cast<int>(std::ceil(size.y * detail - 1e-3f)));
    l.paintWidth = size.x;
    if (l.pic.capUnits > 0.f) {
        // Only the two ends and a few middle columns are painted; the middle stretches.
        l.cap = static_cast<int>(std::ceil(l.pic.capUnits * detail));
        // Slices only when more than 8 columns lie between the caps. The 200 x 100 panel at detail
        // 2 has a cap of 46 and a width of 400, above 100, so 96 columns covering 48 units are
        // painted. With the margin the texture is 98 wide and each cap 47, leaving 4 columns to
        // stretch.
        if (l.width > 2 * l.cap + 8) {
            l.width = 2 * l.cap + 4;
            l.paintWidth = l.width / detail;
        } else {
            l.cap = 0;
        }
    }
    // The picture's rectangle maps onto `width` x `height` pixels; the margin adds the
    // same density around it.
    const int pad = kPadPixels;
    out.width = l.width + 2 * pad;
    out.height = l.height + 2 * pad;
    out.padPixels = pad;
    // Uses the real units per pixel, which rounding up can make smaller than 1 / detail: 33.4
    // units over 51 pixels give about 0.655, not 0.667 as at detail 1.5.
    out.padUnits = {pad * l.paintWidth / l.width, pad * size.y / l.height};
    if (l.cap > 0) {
        out.capPixels = l.cap + pad;
        out.capUnits = (l.cap + pad) / detail;
    }
    return l;
}

void SpritePainter::Measure(std::string_view name, Vec2 size, float detail, PaintedSprite& out) {
    // Such a picture has a fixed tiny texture and no layout, so Paint fills everything, pixels
    // included.
    if (SizeIndependent(name)) {
        Paint(name, size, detail, out);
        return;
    }
    LayOut(name, size, detail, out);
}

void SpritePainter::Paint(std::string_view name, Vec2 size, float detail, PaintedSprite& out) {
    if (SizeIndependent(name)) {
        // The caller may reuse `out`, so margin, slices and colour left by an earlier picture must
        // be cleared.
        out = PaintedSprite{};
        out.width = out.height = 4;
        out.pixels.assign(16, 0xFFFFFFFFu);
        return;
    }
    const Layout l = LayOut(name, size, detail, out);
    const Vec2 padUnits = out.padUnits;
    // The canvas spans the margin too, in units, so the picture itself lands on exactly the
    // laid-out width and height.
    canvas_.Reset(out.width, out.height, {l.paintWidth + 2.f * padUnits.x, l.size.y + 2.f * padUnits.y});
    // The short side comes from the full width when sliced: the 200 x 100 panel passes 100, not
    // the 48 units of its painted strip.
    art::Ctx ctx{canvas_, fonts_, l.paintWidth, l.size.y, l.paintWidth * 0.5f, l.size.y * 0.5f,
                 std::min(l.cap > 0 ? l.size.x : l.paintWidth, l.size.y), canvas_.Pixel()};
    Draw(l.pic, ctx);
    canvas_.Export(out.pixels);
}

// ---- shared helpers ----------------------------------------------------------------------

namespace art {

// Whole turns wrap, negative ones too: -0.25 equals 0.75. Zero gives red, and a third of a turn
// gives h = 2 and so green.
Color Hue(float turns) {
    float h = (turns - std::floor(turns)) * 6.f;
    auto ch = [h](float k) { return sdf::Saturate(std::fabs(std::fmod(h + k, 6.f) - 3.f) - 1.f); };
    return {ch(0.f), ch(4.f), ch(2.f), 1.f};
}

namespace {

// Bounding box of the painted pixels of a rendered text surface.
SDL_Rect InkBox(const SDL_Surface& s) {
    // The box starts inside out, so x1 is still -1 if no pixel counts as ink.
    int x0 = s.w, y0 = s.h, x1 = -1, y1 = -1;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x) {
            // Nearly transparent pixels are ignored, so a faint fringe does not widen the box.
            if ((row[x] >> 24) < 8) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

// Draws the text as large as the box allows, centred by its visible ink rather than by the font's
// line box. If the font, the rendering or the ink is missing, it draws nothing.
void Ctx::Text(std::string_view text, FontFace face, bool bold, Rect box, Color color, float outline,
               Color outlineColor) const {
    if (text.empty()) return;
    std::string s(text);
    float boxW = box.size.x * canvas.detail(), boxH = box.size.y * canvas.detail();
    // Capital letters and digits are about 0.73 em tall; one correction fits the ink exactly.
    int em = std::max(4, static_cast<int>(boxH / 0.73f));
    UniqueSurface glyphs;
    SDL_Rect ink{};
    for (int attempt = 0; attempt < 2; ++attempt) {
        TTF_Font* font = fonts.Get(face, em, bold);
        if (!font) return;
        glyphs.reset(TTF_RenderUTF8_Blended(font, s.c_str(), SDL_Color{255, 255, 255, 255}));
        if (!glyphs) return;
        ink = InkBox(*glyphs);
        if (ink.w == 0) return;
        float fit = std::min(boxW / ink.w, boxH / ink.h);
        int next = std::max(4, static_cast<int>(em * fit));
        // Leaving here keeps `em` equal to the size `glyphs` was rendered at, which the outline
        // below relies on. For a box 80 pixels high the first em is 109; if the ink comes out 100
        // high and the width is no limit, fit is 0.8 and the second try uses 87.
        if (attempt == 1 || (fit > 0.97f && fit < 1.03f) || next == em) break;
        em = next;
    }
    Vec2 centre = canvas.ToPixel(box.center);
    // The ink's offset inside the surface is subtracted, as blank space around the glyphs would
    // otherwise push the text off centre.
    int x = static_cast<int>(std::lround(centre.x - (ink.x + ink.w * 0.5f)));
    int y = static_cast<int>(std::lround(centre.y - (ink.y + ink.h * 0.5f)));
    // A requested outline is at least one pixel wide, however low the detail.
    int o = outline > 0.f ? std::max(1, static_cast<int>(std::lround(outline * canvas.detail()))) : 0;
    if (o > 0) {
        if (TTF_Font* of = fonts.Get(face, em, bold, o)) {
            UniqueSurface rim(TTF_RenderUTF8_Blended(of, s.c_str(), SDL_Color{255, 255, 255, 255}));
            // The outlined rendering extends `o` pixels further on each side, hence the shift. It
            // goes down first so that the fill covers its inner part; without it the text is still
            // drawn plain.
            if (rim) canvas.DrawMask(*rim, x - o, y - o, outlineColor);
        }
    }
    canvas.DrawMask(*glyphs, x, y, color);
}

}  // namespace art

}  // namespace hd::frontend
