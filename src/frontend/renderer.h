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

    // For a software renderer drawing into `target`: turned pictures are then drawn by
    // DrawTexelQuad (filtered, smooth edges) instead of SDL's unfiltered path.
    void SetSoftwareTarget(SDL_Surface* target);

    std::size_t cachedSprites() const { return sprites_.size(); }
    std::size_t cachedLabels() const { return labels_.size(); }
    std::uint64_t labelRenders() const { return labels_.renders(); }

private:
    void DrawSprite(const DrawItem& item, const Sprite& sprite);
    void DrawLabel(const DrawItem& item, const Label& label, std::string_view defaultFont);
    // Sets the clip rectangle for the item; false when nothing of it can show.
    bool Clip(const DrawItem& item);
    // One horizontal piece of a picture: local x span, texture u span, and whether its
    // left and right edges are outer edges of the picture.
    struct Piece {
        float x0, x1, u0, u1;
        bool outerLeft, outerRight;
    };
    // Draws the pieces of local height h (centred) with `texture`, or `pixels` on a
    // software target when the item is turned.
    void DrawPieces(const DrawItem& item, const Piece* pieces, int count, float h, SDL_Texture* texture,
                    const std::vector<std::uint32_t>& pixels, int width, int height, SDL_Color colour);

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
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

// Texture detail for an object drawn at world scale `s`: exact at 1, otherwise the next
// step up of √2, so that scale animations reuse a handful of textures.
float ScaleBucket(float s);

}  // namespace hd::frontend
