// Seeded random texts through the label renderer: markup, line breaks, invalid UTF-8,
// Hangul and very long texts at random sizes. Every block stays within the label bounds.
// HANDDUEL_FUZZ_RUNS raises the number of texts (default 30), HANDDUEL_FUZZ_SEED picks the
// seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../fuzz_support.h"
#include "frontend/fonts.h"
#include "frontend/text_render.h"
#include "platform/log.h"

namespace hd::frontend {
namespace {

TEST(TextRenderFuzz, AnyTextDrawsABoundedBlock) {
    const std::uint64_t runs = fuzz::Runs(30);
    const std::uint64_t seed = fuzz::Seed();
    const std::vector<std::string> pieces = {"W", "i", " ", "\n", "\r", "[ff0000]", "[-]", "[[]", "한글", "\xff",
                                             "\xe2\x82", "{0:D2}", "\t", std::string(1, '\0'), "WWWWWWWWWWWWWWWW"};
    Log log;
    FontCache fonts(log);
    std::vector<TextRun> scratch;
    fuzz::Source src(seed);
    for (std::uint64_t i = 0; i < runs; ++i) {
        SCOPED_TRACE(fuzz::Trace(seed, i));
        // Mostly label-sized texts, now and then a very long one.
        std::string text = src.Pieces(pieces, src.OneIn(10) ? 2000 + src.Below(4000) : src.Below(40));
        TextStyle style;
        style.pixelSize = 1 + static_cast<int>(src.Below(src.OneIn(10) ? 1500 : 120));
        style.face = src.OneIn(2) ? FontFace::Latin : FontFace::Korean;
        style.bold = src.OneIn(3);
        style.align = static_cast<TextAlign>(src.Below(3));
        style.outline = src.OneIn(2) ? OutlineWidthFor(style.pixelSize) : 0;
        UniqueSurface block = RenderText(fonts, text, style, scratch);
        if (!block) continue;  // nothing visible
        ASSERT_LE(block->w, kMaxTextBlockSide);
        ASSERT_LE(block->h, kMaxTextBlockSide);
        ASSERT_LE(static_cast<std::int64_t>(block->w) * block->h, kMaxTextBlockPixels);
        fonts.Trim();
    }
}

}  // namespace
}  // namespace hd::frontend
