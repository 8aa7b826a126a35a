// Draws a RenderList through an SDL_Renderer: the same code for the window and for
// headless software rendering. Sprites are painted textures (see SpritePainter) drawn as
// quads so they rotate, tint, fade and fill freely; labels are text textures cached per
// label. The canvas is mapped to the output by a Viewport, with black bars around it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "frontend/fonts.h"
#include "frontend/label_cache.h"
#include "frontend/soft_raster.h"
#include "frontend/sdl_handles.h"
#include "frontend/sprite_cache.h"
#include "frontend/sprite_painter.h"
#include "frontend/viewport.h"
#include "platform/render_list.h"

namespace hd {
class Log;
class Sprite;
class Label;
}  // namespace hd

namespace hd::frontend {

class Renderer {
public:
    // Cache entries not drawn for this many frames are freed. Label textures belong to
    // one label each and go soon; sprite textures are shared and cost more to paint.
    static constexpr std::uint64_t kKeepLabelFrames = 30;
    static constexpr std::uint64_t kKeepSpriteFrames = 600;
    // Prepared parts of pictures (software targets) go soon: moving and fading pictures
    // leave a trail of sizes and colours.
    static constexpr std::uint64_t kKeepPreparedFrames = 4;
    // Pictures prepared for turned drawing stay as long as their textures may.
    static constexpr std::uint64_t kKeepTurnedSpriteFrames = kKeepSpriteFrames;
    static constexpr std::uint64_t kKeepTurnedLabelFrames = kKeepLabelFrames;

    Renderer(SDL_Renderer* renderer, Log& log, FontFiles fonts = {});
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    void SetViewport(const Viewport& vp) { vp_ = vp; }
    const Viewport& viewport() const { return vp_; }

    // Clears the output to black and draws the items in order. Labels that name no font
    // use `defaultFont`.
    void Draw(const RenderList& list, std::string_view defaultFont);

    // Drops every texture (after the device lost them, or before the renderer goes).
    void ReleaseTextures();

    // For a software renderer drawing into `target`: pictures are then drawn straight
    // into it, turned ones by DrawTexelQuad (filtered, smooth edges) instead of SDL's
    // unfiltered path, upright ones by BlendPixels with the pixels SDL would draw.
    void SetSoftwareTarget(SDL_Surface* target);
    // Upright pictures of a software target drawn through SDL after all (tests compare
    // the two).
    void DrawUprightThroughSdl(bool viaSdl) { uprightViaSdl_ = viaSdl; }

    // Takes sprites painted at build time from `folder` (see painted_sprites.h); once.
    void UsePaintedSprites(const std::filesystem::path& folder) { sprites_.UsePainted(folder); }
    bool usesPaintedSprites() const { return sprites_.usesPainted(); }
    std::size_t paintedSpritesTaken() const { return sprites_.paintedTaken(); }
    std::size_t spritesPaintedNow() const { return sprites_.paintedNow(); }

    std::size_t cachedSprites() const { return sprites_.size(); }
    std::size_t cachedLabels() const { return labels_.size(); }
    std::uint64_t labelRenders() const { return labels_.renders(); }

private:
    void DrawSprite(const DrawItem& item, const Sprite& sprite);
    void DrawLabel(const DrawItem& item, const Label& label, std::string_view defaultFont);
    // Sets the clip rectangle for the item; false when nothing of it can show.
    bool Clip(const DrawItem& item);
    // Whether the list's first picture paints every pixel of the canvas.
    bool FirstCoversCanvas(const RenderList& list) const;
    // Whether a picture of `size` units may show inside the clip rectangle.
    bool MayShow(const DrawItem& item, Vec2 size) const;
    // One horizontal piece of a picture: local x span, texture u span, and whether its
    // left and right edges are outer edges of the picture.
    struct Piece {
        float x0, x1, u0, u1;
        bool outerLeft, outerRight;
    };
    // A texture and, on a software target, its pixels.
    struct Picture {
        SDL_Texture* texture;
        const std::vector<std::uint32_t>& pixels;
        int width, height;
        std::uint64_t id;
        PreparedCache& prepared;
        TexelCache& turned;
    };
    // Draws the pieces of local height h (centred) with the picture's texture, or its
    // pixels straight into a software target.
    void DrawPieces(const DrawItem& item, const Piece* pieces, int count, float h, const Picture& picture,
                    SDL_Color colour);
    // One upright piece with corners (x0, y0) and (x1, y1) in whole output pixels, drawn
    // into the software target as SDL's software renderer would draw it; false where
    // this cannot (mirrored), for SDL to draw.
    bool DrawUpright(const Picture& picture, float u0, float u1, Vec2 topLeft, Vec2 bottomRight, SDL_Color colour);

    SDL_Renderer* sdl_;
    FontCache fonts_;
    SpritePainter painter_;
    SpriteCache sprites_;
    LabelCache labels_;
    Viewport vp_;
    std::uint64_t frame_ = 0;
    SDL_Rect canvasRect_{};
    SDL_Rect clip_{};
    SDL_Surface* softwareTarget_ = nullptr;
    bool uprightViaSdl_ = false;
    PreparedCache spriteParts_;
    PreparedCache labelParts_;
    TexelCache turnedSprites_;
    TexelCache turnedLabels_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

// Texture detail for an object drawn at world scale `s`: exact at 1, otherwise the next
// step up of √2, so that scale animations reuse a handful of textures.
float ScaleBucket(float s);

}  // namespace hd::frontend
