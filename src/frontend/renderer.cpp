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

}  // namespace

float ScaleBucket(float s) {
    if (std::fabs(s - 1.f) < 1e-4f) return 1.f;
    float steps = std::ceil(std::log2(std::max(s, 1e-6f)) * 2.f - 1e-3f);
    return std::exp2(std::clamp(steps, -8.f, 6.f) * 0.5f);
}

Renderer::Renderer(SDL_Renderer* renderer, Log& log, FontFiles fonts)
    : sdl_(renderer), fonts_(log, std::move(fonts)), painter_(fonts_), sprites_(painter_, log), labels_(fonts_) {
    vertices_.reserve(64);
    indices_.reserve(96);
}

void Renderer::SetSoftwareTarget(SDL_Surface* target) {
    softwareTarget_ = target;
    sprites_.KeepPixels(target != nullptr);
    labels_.KeepPixels(target != nullptr);
    ReleaseTextures();
}

void Renderer::ReleaseTextures() {
    sprites_.Clear();
    labels_.Clear();
}

void Renderer::Draw(const RenderList& list, std::string_view defaultFont) {
    ++frame_;
    SDL_RenderSetClipRect(sdl_, nullptr);
    SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 255);
    SDL_RenderClear(sdl_);
    // Everything is kept inside the canvas; the bars stay black.
    Vec2 tl = CanvasToOutput(vp_, {-Engine::kCanvasWidth * 0.5f, Engine::kCanvasHeight * 0.5f});
    Vec2 br = CanvasToOutput(vp_, {Engine::kCanvasWidth * 0.5f, -Engine::kCanvasHeight * 0.5f});
    canvasRect_ = {static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)),
                   static_cast<int>(std::lround(br.x - tl.x)), static_cast<int>(std::lround(br.y - tl.y))};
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
    fonts_.Trim();
}

bool Renderer::Clip(const DrawItem& item) {
    SDL_Rect r = canvasRect_;
    if (item.clipped) {
        Vec2 a = CanvasToOutput(vp_, {item.clip.Left(), item.clip.Top()});
        Vec2 b = CanvasToOutput(vp_, {item.clip.Right(), item.clip.Bottom()});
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

void Renderer::DrawPieces(const DrawItem& item, const Piece* pieces, int count, float h, SDL_Texture* texture,
                          const std::vector<std::uint32_t>& pixels, int width, int height, SDL_Color colour) {
    auto out = [&](float x, float y) { return CanvasToOutput(vp_, item.world.Apply({x, y})); };
    float top = h * 0.5f, bottom = -h * 0.5f;
    if (item.world.rotation != 0.f && softwareTarget_ && !pixels.empty()) {
        // What SDL queued must land first: this draws straight into the surface.
        SDL_RenderFlush(sdl_);
        TexelImage image{pixels.data(), width, height};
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
        int first = static_cast<int>(vertices_.size());
        auto vertex = [&](float x, float y, float u, float v) {
            Vec2 o = out(x, y);
            vertices_.push_back({{o.x, o.y}, colour, {u, v}});
        };
        // Texture rows run from the top down.
        vertex(p.x0, top, p.u0, 0.f);
        vertex(p.x1, top, p.u1, 0.f);
        vertex(p.x1, bottom, p.u1, 1.f);
        vertex(p.x0, bottom, p.u0, 1.f);
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(first + k);
    }
    // Unrotated quads are put on whole pixels: slices then meet without a seam, edges
    // stay sharp, and text drawn one texel per pixel is crisp.
    if (item.world.rotation == 0.f)
        for (SDL_Vertex& v : vertices_) v.position = {std::round(v.position.x), std::round(v.position.y)};
    if (!indices_.empty())
        SDL_RenderGeometry(sdl_, texture, vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
}

void Renderer::DrawSprite(const DrawItem& item, const Sprite& sprite) {
    const std::string& name = sprite.spriteName();
    Vec2 size = sprite.size;
    float fill = std::clamp(sprite.fillAmount, 0.f, 1.f);
    float worldScale = std::max(std::fabs(item.world.scale.x), std::fabs(item.world.scale.y));
    if (name.empty() || size.x <= 0.f || size.y <= 0.f || fill <= 0.f || worldScale <= 0.f) return;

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
    DrawPieces(item, pieces, count, size.y + 2.f * tex.padUnits.y, tex.texture.get(), tex.pixels, tex.width,
               tex.height, colour);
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
    const LabelCache::Entry& text =
        labels_.Get(sdl_, label, font, pixelSize, frame_, fitSide(label.size.x), fitSide(label.size.y));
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
    DrawPieces(item, &piece, 1, h, text.texture.get(), text.pixels, text.width, text.height, colour);
}

}  // namespace hd::frontend
