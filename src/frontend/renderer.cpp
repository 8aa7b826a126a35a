#include "frontend/renderer.h"

#include <algorithm>
#include <cmath>

#include "frontend/soft_raster.h"

#include "platform/engine.h"
#include "platform/widgets.h"

namespace hd::frontend {

namespace {

Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

bool IsWhite(const Color& c) { return c.r == 1.f && c.g == 1.f && c.b == 1.f; }

SDL_FPoint SdlPoint(Vec2 v) { return {v.x, v.y}; }

}  // namespace

// Rounds a scale up to the next half power of two, so that a growing or shrinking widget asks for
// a new texture size only now and then. A scale of 1.2 gives one half step, about 1.41. The small
// tolerance keeps a scale a hair above a step from jumping to the next, and the clamp limits
// results to 1/16 up to 8.
float ScaleBucket(float s) {
    if (std::fabs(s - 1.f) < 1e-4f) return 1.f;
    float steps = std::ceil(std::log2(std::max(s, 1e-6f)) * 2.f - 1e-3f);
    return std::exp2(std::clamp(steps, -8.f, 6.f) * 0.5f);
}

Renderer::Renderer(SDL_Renderer* renderer, Log& log, FontFiles fonts)
    : sdl_(renderer), fonts_(log, std::move(fonts)), painter_(fonts_), sprites_(painter_, log), labels_(fonts_) {
    // Room for 16 quads: four vertices and six indices each.
    vertices_.reserve(64);
    indices_.reserve(96);
}

// Only the pointer is kept, so the surface must outlive its use here. Entries made before the
// switch were stored under the old KeepPixels setting, which is why everything is released and
// rendered afresh.
void Renderer::SetSoftwareTarget(SDL_Surface* target) {
    softwareTarget_ = target;
    sprites_.KeepPixels(target != nullptr);
    labels_.KeepPixels(target != nullptr);
    ReleaseTextures();
}

void Renderer::ReleaseTextures() {
    sprites_.Clear();
    labels_.Clear();
    spriteParts_.Clear();
    labelParts_.Clear();
    turnedSprites_.Clear();
    turnedLabels_.Clear();
}

void Renderer::Draw(const RenderList& list, std::string_view defaultFont) {
    ++frame_;
    // Everything is kept inside the canvas; the bars stay black.
    Vec2 tl = CanvasToOutput(vp_, {-Engine::kCanvasWidth * 0.5f, Engine::kCanvasHeight * 0.5f});
    Vec2 br = CanvasToOutput(vp_, {Engine::kCanvasWidth * 0.5f, -Engine::kCanvasHeight * 0.5f});
    canvasRect_ = {static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)),
                   static_cast<int>(std::lround(br.x - tl.x)), static_cast<int>(std::lround(br.y - tl.y))};
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    if (softwareTarget_ && FirstCoversCanvas(list)) {
        // The first picture paints every pixel of the canvas: only the bars are cleared
        // (in software a clear costs as much as that picture).
        const SDL_Surface& out = *softwareTarget_;
        const SDL_Rect& c = canvasRect_;
        const SDL_Rect bars[4] = {{0, 0, out.w, c.y},
                                  {0, c.y + c.h, out.w, out.h - c.y - c.h},
                                  {0, c.y, c.x, c.h},
                                  {c.x + c.w, c.y, out.w - c.x - c.w, c.h}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(sdl_, &bar);
    } else {
        SDL_RenderClear(sdl_);
    }
    clip_ = {0, 0, -1, -1};

    for (const DrawItem& item : list.items()) {
        if (!item.widget || item.alpha <= 0.f) continue;
        if (auto* sprite = dynamic_cast<const Sprite*>(item.widget)) {
            if (Clip(item)) DrawSprite(item, *sprite);
        } else if (auto* label = dynamic_cast<const Label*>(item.widget)) {
            if (Clip(item)) DrawLabel(item, *label, defaultFont);
        }
    }
    SDL_RenderSetClipRect(sdl_, nullptr);

    sprites_.Evict(frame_, kKeepSpriteFrames);
    labels_.Evict(frame_, kKeepLabelFrames);
    spriteParts_.Evict(frame_, kKeepPreparedFrames);
    labelParts_.Evict(frame_, kKeepPreparedFrames);
    turnedSprites_.Evict(frame_, kKeepTurnedSpriteFrames);
    turnedLabels_.Evict(frame_, kKeepTurnedLabelFrames);
    fonts_.Trim();
}

bool Renderer::FirstCoversCanvas(const RenderList& list) const {
    for (const DrawItem& item : list.items()) {
        if (!item.widget || item.alpha <= 0.f) continue;
        // A plain rectangle, opaque, upright, unclipped and whole, drawn as one colour.
        const auto* sprite = dynamic_cast<const Sprite*>(item.widget);
        if (!sprite || !SpritePainter::SizeIndependent(sprite->spriteName()) || Byte(item.alpha) != 255 ||
            item.world.rotation != 0.f || item.clipped || sprite->fillAmount < 1.f)
            return false;
        // Its corners as DrawPieces places them: on whole pixels.
        const Vec2 half = sprite->size * 0.5f;
        const Vec2 a = CanvasToOutput(vp_, item.world.Apply({-half.x, half.y}));
        const Vec2 b = CanvasToOutput(vp_, item.world.Apply({half.x, -half.y}));
        const float left = std::round(std::min(a.x, b.x)), right = std::round(std::max(a.x, b.x));
        const float top = std::round(std::min(a.y, b.y)), bottom = std::round(std::max(a.y, b.y));
        const SDL_Rect& c = canvasRect_;
        return left <= static_cast<float>(c.x) && top <= static_cast<float>(c.y) &&
               right >= static_cast<float>(c.x + c.w) && bottom >= static_cast<float>(c.y + c.h);
    }
    return false;
}

// Returns false when nothing of the item can show, and the caller then skips it. Otherwise both
// SDL's clip and `clip_` hold the item's rectangle; the direct blending relies on the latter.
bool Renderer::Clip(const DrawItem& item) {
    SDL_Rect r = canvasRect_;
    if (item.clipped) {
        Vec2 a = CanvasToOutput(vp_, {item.clip.Left(), item.clip.Top()});
        Vec2 b = CanvasToOutput(vp_, {item.clip.Right(), item.clip.Bottom()});
        // Rounded outwards so that partly covered pixels stay visible: an extent from 10.3 to 20.2
        // becomes 10 to 21.
        SDL_Rect c{static_cast<int>(std::floor(a.x)), static_cast<int>(std::floor(a.y)), 0, 0};
        c.w = static_cast<int>(std::ceil(b.x)) - c.x;
        c.h = static_cast<int>(std::ceil(b.y)) - c.y;
        if (!SDL_IntersectRect(&r, &c, &r)) return false;
    }
    if (r.w <= 0 || r.h <= 0) return false;
    if (!SDL_RectEquals(&r, &clip_)) {
        SDL_RenderSetClipRect(sdl_, &r);
        clip_ = r;
    }
    return true;
}

bool Renderer::MayShow(const DrawItem& item, Vec2 size) const {
    // The texture's margin is a texel: two output pixels of slack cover it at any detail
    // up to two texels per pixel, and rounding.
    const float hx = size.x * 0.5f, hy = size.y * 0.5f;
    float minX = 0.f, maxX = 0.f, minY = 0.f, maxY = 0.f;
    const Vec2 corners[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
    for (int i = 0; i < 4; ++i) {
        const Vec2 o = CanvasToOutput(vp_, item.world.Apply(corners[i]));
        minX = i == 0 ? o.x : std::min(minX, o.x), maxX = i == 0 ? o.x : std::max(maxX, o.x);
        minY = i == 0 ? o.y : std::min(minY, o.y), maxY = i == 0 ? o.y : std::max(maxY, o.y);
    }
    constexpr float kSlack = 2.f;
    return maxX + kSlack > static_cast<float>(clip_.x) && minX - kSlack < static_cast<float>(clip_.x + clip_.w) &&
           maxY + kSlack > static_cast<float>(clip_.y) && minY - kSlack < static_cast<float>(clip_.y + clip_.h);
}

void Renderer::DrawPieces(const DrawItem& item, const Piece* pieces, int count, float h, const Picture& picture,
                          SDL_Color colour) {
    auto out = [&](float x, float y) { return CanvasToOutput(vp_, item.world.Apply({x, y})); };
    float top = h * 0.5f, bottom = -h * 0.5f;
    const bool direct = softwareTarget_ && !picture.pixels.empty();
    if (direct && item.world.rotation != 0.f) {
        // What SDL queued must land first: this draws straight into the surface.
        SDL_RenderFlush(sdl_);
        const TexelImage image = picture.turned.Get(
            picture.id, {picture.pixels.data(), picture.width, picture.height, picture.width}, frame_);
        for (int i = 0; i < count; ++i) {
            const Piece& p = pieces[i];
            TexelQuad q{{out(p.x0, top), out(p.x1, top), out(p.x1, bottom), out(p.x0, bottom)},
                        p.u0, p.u1, p.outerLeft, p.outerRight};
            DrawTexelQuad(*softwareTarget_, clip_, image, q, colour);
        }
        return;
    }
    vertices_.clear();
    indices_.clear();
    for (int i = 0; i < count; ++i) {
        const Piece& p = pieces[i];
        // Unrotated quads are put on whole pixels: slices then meet without a seam, edges
        // stay sharp, and text drawn one texel per pixel is crisp.
        auto place = [&](float x, float y) {
            Vec2 o = out(x, y);
            return item.world.rotation == 0.f ? Vec2{std::round(o.x), std::round(o.y)} : o;
        };
        if (direct && !uprightViaSdl_) {
            SDL_RenderFlush(sdl_);
            if (DrawUpright(picture, p.u0, p.u1, place(p.x0, top), place(p.x1, bottom), colour)) continue;
        }
        int first = static_cast<int>(vertices_.size());
        // Texture rows run from the top down.
        vertices_.push_back({SdlPoint(place(p.x0, top)), colour, {p.u0, 0.f}});
        vertices_.push_back({SdlPoint(place(p.x1, top)), colour, {p.u1, 0.f}});
        vertices_.push_back({SdlPoint(place(p.x1, bottom)), colour, {p.u1, 1.f}});
        vertices_.push_back({SdlPoint(place(p.x0, bottom)), colour, {p.u0, 1.f}});
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + k);
    }
    if (!indices_.empty())
        SDL_RenderGeometry(sdl_, picture.texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
}

bool Renderer::DrawUpright(const Picture& picture, float u0, float u1, Vec2 topLeft, Vec2 bottomRight,
                           SDL_Color colour) {
    SDL_Surface& target = *softwareTarget_;
    // SDL takes an upright quad for a copy of this part of the texture into this rectangle.
    const int texW = picture.width, texH = picture.height;
    SDL_Rect part{static_cast<int>(u0 * static_cast<float>(texW)), 0, 0, texH};
    part.w = static_cast<int>(u1 * static_cast<float>(texW) - static_cast<float>(part.x));
    const float w = bottomRight.x - topLeft.x, h = bottomRight.y - topLeft.y;
    // Mirrored, or no whole texture column: SDL draws the quad as two triangles.
    if (part.w <= 0 || w <= 0.f || h <= 0.f) return false;
    const SDL_Rect whole{0, 0, texW, texH};
    if (!SDL_IntersectRect(&part, &whole, &part)) return true;
    SDL_Rect to{static_cast<int>(topLeft.x), static_cast<int>(topLeft.y), static_cast<int>(w), static_cast<int>(h)};
    const SDL_Rect output{0, 0, target.w, target.h};
    if (!SDL_HasIntersection(&to, &output)) return true;
    const PixelView pixels{picture.pixels.data(), texW, texH, texW};
    const bool plain = colour.r == 255 && colour.g == 255 && colour.b == 255 && colour.a == 255;
    if (part.w == to.w && part.h == to.h && plain) {
        BlendPixels(target, clip_, {pixels.pixels + part.x, part.w, part.h, texW}, to.x, to.y, colour);
        return true;
    }
    // Tinted, faded or stretched: prepared once. SDL stretches the part to the whole
    // rectangle when that leaves the output, and otherwise only what the clip keeps,
    // from the part of the source that maps onto it.
    SDL_Rect from = part;
    const bool stretched = part.w != to.w || part.h != to.h;
    if (stretched && to.x >= 0 && to.y >= 0 && to.x + to.w <= target.w && to.y + to.h <= target.h) {
        const double scaleX = static_cast<double>(to.w) / part.w, scaleY = static_cast<double>(to.h) / part.h;
        double sx0 = part.x, sy0 = part.y, sx1 = sx0 + part.w, sy1 = sy0 + part.h;
        double dx0 = to.x - clip_.x, dy0 = to.y - clip_.y, dx1 = dx0 + to.w, dy1 = dy0 + to.h;
        if (dx0 < 0) sx0 -= dx0 / scaleX, dx0 = 0;
        if (dx1 > clip_.w) sx1 -= (dx1 - clip_.w) / scaleX, dx1 = clip_.w;
        if (dy0 < 0) sy0 -= dy0 / scaleY, dy0 = 0;
        if (dy1 > clip_.h) sy1 -= (dy1 - clip_.h) / scaleY, dy1 = clip_.h;
        auto whole_ = [](double v) { return static_cast<int>(std::round(v)); };
        from = {whole_(sx0), whole_(sy0), whole_(sx1 - sx0), whole_(sy1 - sy0)};
        to = {whole_(dx0 + clip_.x), whole_(dy0 + clip_.y), whole_(dx1 - dx0), whole_(dy1 - dy0)};
        SDL_IntersectRect(&from, &whole, &from);
        SDL_IntersectRect(&to, &clip_, &to);
        if (to.w <= 0 || to.h <= 0 || from.w <= 0 || from.h <= 0) return true;
        if (from.w == to.w && from.h == to.h) return false;  // SDL copies that unscaled: left to it
    }
    const PreparedCache::Prepared* p = picture.prepared.Get(picture.id, pixels, from, to.w, to.h, colour, frame_);
    if (!p) return false;
    if (p->uniform) BlendUniform(target, clip_, p->pixel, to, colour);
    else BlendPrepared(target, clip_, *p, to.x, to.y);
    return true;
}

void Renderer::DrawSprite(const DrawItem& item, const Sprite& sprite) {
    const std::string& name = sprite.spriteName();
    Vec2 size = sprite.size;
    float fill = std::clamp(sprite.fillAmount, 0.f, 1.f);
    float worldScale = std::max(std::fabs(item.world.scale.x), std::fabs(item.world.scale.y));
    if (name.empty() || size.x <= 0.f || size.y <= 0.f || fill <= 0.f || worldScale <= 0.f) return;
    // A picture wholly outside the clip (a list scrolled out of view) is not even painted.
    if (!MayShow(item, size)) return;

    const SpriteCache::Entry& tex = sprites_.Get(sdl_, name, size, vp_.scale * ScaleBucket(worldScale), frame_);
    if (!tex.texture) return;
    // A white widget colour shows the picture's own colour; any other replaces it.
    Color c = IsWhite(sprite.color) ? tex.base : sprite.color;
    SDL_Color colour{Byte(c.r), Byte(c.g), Byte(c.b), Byte(item.alpha)};
    if (colour.a == 0) return;

    // The texture covers the sprite's rectangle and its transparent margin.
    float left = -size.x * 0.5f - tex.padUnits.x, right = size.x * 0.5f + tex.padUnits.x;
    float xs[4] = {left, right}, us[4] = {0.f, 1.f};
    int edges = 2;
    if (tex.capPixels > 0 && right - left > 2.f * tex.capUnits) {
        float uc = static_cast<float>(tex.capPixels) / tex.width;
        xs[1] = left + tex.capUnits, xs[2] = right - tex.capUnits, xs[3] = right;
        us[1] = uc, us[2] = 1.f - uc, us[3] = 1.f;
        edges = 4;
    }
    // Filled from the left: the shape is cut, not squeezed.
    float cut = fill >= 1.f ? right : -size.x * 0.5f + fill * size.x;
    Piece pieces[3];
    int count = 0;
    for (int i = 0; i + 1 < edges && xs[i] < cut; ++i) {
        Piece p{xs[i], xs[i + 1], us[i], us[i + 1], i == 0, i + 2 == edges};
        if (p.x1 > cut) {
            p.u1 = p.u0 + (p.u1 - p.u0) * (cut - p.x0) / (p.x1 - p.x0);
            p.x1 = cut;
            p.outerRight = true;
        }
        pieces[count++] = p;
    }
    DrawPieces(item, pieces, count, size.y + 2.f * tex.padUnits.y,
               {tex.texture.get(), tex.pixels, tex.width, tex.height, tex.id, spriteParts_, turnedSprites_}, colour);
}

void Renderer::DrawLabel(const DrawItem& item, const Label& label, std::string_view defaultFont) {
    float worldScale = std::max(std::fabs(item.world.scale.x), std::fabs(item.world.scale.y));
    if (label.text().empty() || label.fontSize <= 0 || worldScale <= 0.f) return;
    // Text is rasterised at output pixels, and larger while the label is enlarged.
    float bucket = std::min(std::max(1.f, ScaleBucket(worldScale)), 4.f);
    float texel = 1.f / (vp_.scale * bucket);  // one texture pixel in local units
    int pixelSize = std::max(1, static_cast<int>(std::lround(label.fontSize * vp_.scale * bucket)));
    std::string_view font = label.font.empty() ? defaultFont : std::string_view(label.font);
    // A label that shrinks to fit is fitted into its box in texture pixels.
    const auto fitSide = [&](float side) {
        return label.shrinkToFit && side > 0.f ? std::max(1, static_cast<int>(std::floor(side / texel))) : 0;
    };
    const int wrapWidth =
        label.wrap && label.size.x > 0.f ? std::max(1, static_cast<int>(std::floor(label.size.x / texel))) : 0;
    const int ellipsisWidth =
        label.ellipsis && label.size.x > 0.f ? std::max(1, static_cast<int>(std::floor(label.size.x / texel))) : 0;
    const LabelCache::Entry& text = labels_.Get(sdl_, label, font, pixelSize, frame_, fitSide(label.size.x),
                                                fitSide(label.size.y), wrapWidth, ellipsisWidth);
    if (!text.texture) return;
    SDL_Color colour{255, 255, 255, Byte(item.alpha)};
    if (colour.a == 0) return;

    float w = text.width * texel, h = text.height * texel;
    if (label.shrinkToFit) {
        // What the smallest size still leaves over (outline, rounding) is scaled down.
        float f = 1.f;
        if (label.size.x > 0.f && w > label.size.x) f = std::min(f, label.size.x / w);
        if (label.size.y > 0.f && h > label.size.y) f = std::min(f, label.size.y / h);
        w *= f;
        h *= f;
    }
    float cx = label.align == TextAlign::Left    ? -label.size.x * 0.5f + w * 0.5f
               : label.align == TextAlign::Right ? label.size.x * 0.5f - w * 0.5f
                                                 : 0.f;
    Piece piece{cx - w * 0.5f, cx + w * 0.5f, 0.f, 1.f, true, true};
    DrawPieces(item, &piece, 1, h, {text.texture.get(), text.pixels, text.width, text.height, text.id, labelParts_, turnedLabels_},
               colour);
}

}  // namespace hd::frontend
