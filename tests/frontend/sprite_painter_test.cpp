// The painter's vocabulary: every name paints something at its natural size, pictures
// that stretch are sliced, untinted colours are right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frontend/sprite_painter.h"
#include "frontend/sprite_sheet.h"
#include "match_ui/sprite_catalog.h"
#include "platform/log.h"
#include "platform/widgets.h"

namespace hd::frontend {
namespace {

class SpritePainterTest : public ::testing::Test {
protected:
    Log log;
    FontCache fonts{log};
    SpritePainter painter{fonts};
    PaintedSprite out;

    // The highest alpha on the texture's outermost ring of pixels.
    std::uint32_t MarginAlpha() const {
        std::uint32_t most = 0;
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                if (x == 0 || y == 0 || x == out.width - 1 || y == out.height - 1)
                    most = std::max(most, out.pixels[static_cast<std::size_t>(y) * out.width + x] >> 24);
        return most;
    }
    double PaintedShare() const {
        std::size_t n = 0;
        for (std::uint32_t p : out.pixels) n += (p >> 24) > 0 ? 1 : 0;
        return static_cast<double>(n) / out.pixels.size();
    }
};

TEST_F(SpritePainterTest, EveryNamePaintsSomethingAtItsNaturalSize) {
    for (const std::string& name : SpriteVocabulary()) {
        SCOPED_TRACE(name);
        Vec2 size = NaturalSpriteSize(name);
        painter.Paint(name, size, 1.f, out);
        ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(out.width) * out.height);
        EXPECT_GT(PaintedShare(), 0.02);
        if (out.capPixels == 0 && !SpritePainter::SizeIndependent(name)) {
            EXPECT_EQ(out.width, static_cast<int>(std::ceil(size.x)) + 2 * out.padPixels);
            EXPECT_EQ(out.height, static_cast<int>(std::ceil(size.y)) + 2 * out.padPixels);
            // The margin stays transparent: the picture ends inside its rectangle.
            EXPECT_EQ(MarginAlpha(), 0u);
        }
    }
    EXPECT_TRUE(log.Lines().empty());  // fonts found, nothing missing
}

TEST_F(SpritePainterTest, UntintedColoursOfThemedPictures) {
    struct Case {
        const char* name;
        std::uint32_t base;  // the colour drawn while the sprite's colour is white
    };
    const Case cases[] = {{"Heart", 0xD41C2C}, {"Dia", 0xD41C2C}, {"Spade", 0x17171C}, {"0_12", 0x17171C},
                          {"card_bg", 0xFFFFFF}, {"Joker", 0xFFFFFF}, {"btn_Red", 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        painter.Paint(c.name, NaturalSpriteSize(c.name), 1.f, out);
        EXPECT_EQ(out.base, Color::FromRgb24(c.base));
    }
}

// The settings tab's gear reads as a gear: an open hole in the middle, and eight teeth
// around the wheel, so a circle through the teeth crosses paint and gaps in turn.
TEST_F(SpritePainterTest, GearHasAHoleAndEightTeeth) {
    const float detail = 2.f;
    painter.Paint("Gear", NaturalSpriteSize("Gear"), detail, out);
    auto alphaAt = [&](float x, float y) {  // picture units from the centre, y up
        const int px = static_cast<int>(std::lround(out.width * 0.5f + x * detail));
        const int py = static_cast<int>(std::lround(out.height * 0.5f - y * detail));
        return out.pixels[static_cast<std::size_t>(py) * out.width + px] >> 24;
    };
    EXPECT_EQ(alphaAt(0.f, 0.f), 0u) << "the hole";
    EXPECT_GT(alphaAt(0.f, 14.f), 200u) << "the wheel around it";
    const float toothRadius = 0.39f * 64.f;
    int changes = 0;
    bool painted = alphaAt(0.f, toothRadius) > 128;
    EXPECT_TRUE(painted) << "a tooth stands at the top";
    for (int step = 1; step <= 360; ++step) {
        const float a = static_cast<float>(step) * 3.14159265f / 180.f;
        const bool now = alphaAt(toothRadius * std::sin(a), toothRadius * std::cos(a)) > 128;
        changes += now != painted ? 1 : 0;
        painted = now;
    }
    EXPECT_EQ(changes, 16);
}

TEST_F(SpritePainterTest, WidePicturesAreSlicedAndNarrowOnesAreNot) {
    painter.Paint("panel", {1000.f, 100.f}, 2.f, out);
    EXPECT_GT(out.capPixels, 0);
    EXPECT_EQ(out.width, 2 * out.capPixels + 4);
    EXPECT_EQ(out.height, 200 + 2 * out.padPixels);
    EXPECT_FLOAT_EQ(out.capUnits, out.capPixels / 2.f);
    painter.Paint("panel", {20.f, 100.f}, 2.f, out);
    EXPECT_EQ(out.capPixels, 0);
    EXPECT_EQ(out.width, 40 + 2 * out.padPixels);
    // Textures never exceed the limit, however large the sprite.
    painter.Paint("circle", {5000.f, 20.f}, 1.f, out);
    EXPECT_LE(out.width, SpritePainter::kMaxTextureSide);
    EXPECT_GT(out.width, SpritePainter::kMaxTextureSide - 2);
}

TEST_F(SpritePainterTest, WhiteIsAnOpaqueRectangleOfAnySize) {
    painter.Paint("white", {720.f, 2.f}, 3.f, out);
    EXPECT_EQ(out.width * out.height, 16);
    for (std::uint32_t p : out.pixels) EXPECT_EQ(p, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace hd::frontend
