// Label textures, one per label (keyed by the widget's uid). A texture is rendered again
// only when something it shows changed: text revision, font, pixel size, colour,
// outline or alignment. Alpha is applied when drawing. Entries of labels not drawn for a
// number of frames are freed, so labels that come and go leave nothing behind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/fonts.h"
#include "frontend/sdl_handles.h"
#include "platform/markup.h"
#include "platform/widgets.h"

namespace hd::frontend {

class LabelCache {
public:
    struct Entry {
        UniqueTexture texture;  // null: nothing to draw
        int width = 0;
        int height = 0;
        std::uint64_t lastFrame = 0;
        std::vector<std::uint32_t> pixels;  // a copy, kept only for software drawing
        std::uint64_t id = 0;                // names these pixels; new whenever they change
        // What the texture shows.
        std::uint32_t revision = 0;
        std::string font;
        int pixelSize = 0;
        Color color;
        bool outline = false;
        Color outlineColor;
        TextAlign align = TextAlign::Center;
        int fitWidth = 0;   // the box the text was fitted into, texture pixels; 0: none
        int fitHeight = 0;
        int wrapWidth = 0;  // the width lines may wrap at, texture pixels; 0: none
        int ellipsisWidth = 0;  // the width lines are cut at with an ellipsis, texture pixels; 0: none
        bool valid = false;
    };

    explicit LabelCache(FontCache& fonts) : fonts_(fonts) {}

    // Shrinking alone must keep a wrapping label at this share of its size or more;
    // below it the text wraps instead, when that draws it larger.
    static constexpr float kWrapBelowShare = 0.8f;

    // The label's texture at `pixelSize`; with a fit box (texture pixels, 0 on a side: no
    // bound there) a text too large for it is rendered at a smaller size that fits, as
    // far as sizes down to 1 allow. With a wrap width (texture pixels) lines break at
    // spaces to stay within it: always without a fit box, and with one only where
    // shrinking alone would draw the text below kWrapBelowShare of its size. With an
    // ellipsis width a longer line is cut to end in an ellipsis within it. The entry
    // remembers the sizes asked for, so a fitted label is not rendered again while
    // nothing changes.
    const Entry& Get(SDL_Renderer* renderer, const Label& label, std::string_view font, int pixelSize,
                     std::uint64_t frame, int fitWidth = 0, int fitHeight = 0, int wrapWidth = 0,
                     int ellipsisWidth = 0);
    void Evict(std::uint64_t frame, std::uint64_t keepFrames);
    void Clear() { entries_.clear(); }
    void KeepPixels(bool keep) { keepPixels_ = keep; }
    std::size_t size() const { return entries_.size(); }
    // Times a label texture was rendered (tests and benchmarks watch it).
    std::uint64_t renders() const { return renders_; }

private:
    FontCache& fonts_;
    std::unordered_map<std::uint64_t, Entry> entries_;
    std::vector<TextRun> runs_;
    std::uint64_t renders_ = 0;
    bool keepPixels_ = false;
    std::uint64_t lastId_ = 0;
};

}  // namespace hd::frontend
