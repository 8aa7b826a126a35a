// What the renderer puts on the output: fill amount, clipping, letterbox, transform,
// tint and alpha, depth order, sliced pictures.
#include <gtest/gtest.h>

#include "render_fixture.h"

namespace hd::frontend {
namespace {

using testing::RenderFixture;
using testing::Rgb;

const Color kRed{1.f, 0.f, 0.f, 1.f};

TEST(RendererTest, FillAmountCutsTheShapeFromTheLeft) {
    struct Case {
        const char* sprite;
        float fill;
    };
    const Case cases[] = {{"white", 0.f}, {"white", 0.25f}, {"white", 0.5f}, {"white", 1.f},
                          {"btn_Blue", 0.5f}, {"bar_fill", 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sprite << " fill " << c.fill);
        RenderFixture f;
        f.AddSprite(c.sprite, {0.f, 0.f}, {400.f, 80.f}, kRed).fillAmount = c.fill;
        f.Render();
        float cut = -200.f + 400.f * c.fill;
        // Everything right of the cut is unpainted; the part left of it is painted
        // (rounded ends of buttons and bars aside).
        EXPECT_EQ(f.PaintedInRow(0.f, cut + 2.f, 210.f), 0);
        if (c.fill > 0.f) {
            EXPECT_NEAR(f.PaintedInRow(0.f, -200.f, cut - 1.f), cut - 1.f + 200.f, 4.f);
        }
    }
}

TEST(RendererTest, FillFollowsTheSpritesOwnAxisWhenRotated) {
    RenderFixture f;
    Sprite& s = f.AddSprite("white", {0.f, 0.f}, {400.f, 60.f}, kRed);
    s.fillAmount = 0.5f;
    s.node().localRotation = 90.f;  // local left is now canvas bottom
    f.Render();
    EXPECT_FALSE(f.IsBlack({0.f, -100.f}));
    EXPECT_TRUE(f.IsBlack({0.f, 100.f}));
    EXPECT_TRUE(f.IsBlack({100.f, 0.f}));
}

TEST(RendererTest, TurnedPicturesHaveSmoothEdges) {
    RenderFixture f;
    f.AddSprite("white", {0.f, 0.f}, {200.f, 200.f}, kRed).node().localRotation = 30.f;
    f.Render();
    int partial = 0, full = 0;
    for (float y = -150.f; y <= 150.f; y += 1.f) {
        for (float x = -150.f; x <= 150.f; x += 1.f) {
            int r = f.At({x, y}).r;
            partial += r > 0 && r < 255 ? 1 : 0;
            full += r == 255 ? 1 : 0;
        }
    }
    EXPECT_NEAR(full, 200 * 200, 900);
    EXPECT_GT(partial, 500);  // the outline (about 800 px long) is blended, not stepped
}

TEST(RendererTest, TurnedPicturesCoverExactlyTheirArea) {
    // Antialiased edges add up to the rectangle's area: nothing of a row is left out and
    // nothing drawn past an edge, at any angle.
    for (float angle : {1.f, 7.f, 30.f, 45.f, 60.f, 89.f, 135.f, 200.f, -33.f}) {
        SCOPED_TRACE(angle);
        RenderFixture f;
        f.AddSprite("white", {0.3f, 0.6f}, {200.f, 120.f}, kRed).node().localRotation = angle;
        f.Render();
        double covered = 0.0;
        for (int y = 0; y < 1280; ++y)
            for (int x = 0; x < 720; ++x) covered += testing::Unpack(f.target.PixelAt(x, y)).r / 255.0;
        EXPECT_NEAR(covered, 200.0 * 120.0, 40.0);
    }
}

TEST(RendererTest, ClipPanelsHideWhatLiesOutside) {
    RenderFixture f;
    Node& window = f.engine.sceneRoot().AddChild("window");
    window.localPosition = {100.f, 0.f};
    auto& panel = window.AddComponent<Panel>();
    panel.clip = true;
    panel.clipRect = {{0.f, 0.f}, {200.f, 200.f}};
    f.AddSprite("white", {0.f, 0.f}, {600.f, 600.f}, kRed, 1, &window);
    f.Render();
    EXPECT_FALSE(f.IsBlack({100.f, 0.f}));
    EXPECT_FALSE(f.IsBlack({195.f, 95.f}));
    EXPECT_TRUE(f.IsBlack({205.f, 0.f}));
    EXPECT_TRUE(f.IsBlack({-5.f, 0.f}));
    EXPECT_TRUE(f.IsBlack({100.f, 105.f}));
}

TEST(RendererTest, PicturesWhollyOutsideTheClipAreNotPainted) {
    // A list scrolled inside a clip panel: only pictures reaching into it are painted
    // (each of a size of its own, so each would be a texture of its own).
    RenderFixture f;
    Node& window = f.engine.sceneRoot().AddChild("window");
    auto& panel = window.AddComponent<Panel>();
    panel.clip = true;
    panel.clipRect = {{0.f, 0.f}, {200.f, 200.f}};
    struct Case {
        Vec2 pos;
        float rotation;
        bool shows;
    };
    const Case cases[] = {
        {{0.f, 0.f}, 0.f, true},        {{140.f, 0.f}, 0.f, true},     // inside; reaching in from the right
        {{0.f, -140.f}, 0.f, true},     {{160.f, 0.f}, 0.f, false},    // reaching in from below; right of it
        {{-300.f, 0.f}, 0.f, false},    {{0.f, 300.f}, 0.f, false},    // left of it; above it
        {{160.f, 0.f}, 45.f, true},     {{0.f, -200.f}, 30.f, false},  // turned corner reaching in; turned below
    };
    float width = 100.f;
    for (const Case& c : cases) {
        Sprite& s = f.AddSprite("btn_Blue", c.pos, {width, 100.f}, {}, 1, &window);
        s.node().localRotation = c.rotation;
        width += 1.f;
    }
    f.Render();
    std::size_t shown = 0;
    for (const Case& c : cases) shown += c.shows ? 1 : 0;
    EXPECT_EQ(f.target.renderer()->cachedSprites(), shown);
    EXPECT_FALSE(f.IsBlack({95.f, 0.f}));  // the one reaching in from the right shows
}

TEST(RendererTest, NothingIsDrawnOnTheLetterboxBars) {
    RenderFixture f(1000, 1280);  // 140 px bars left and right
    f.AddSprite("white", {0.f, 0.f}, {2000.f, 200.f}, kRed);
    f.Render();
    EXPECT_EQ(testing::Unpack(f.target.PixelAt(139, 640)).r, 0);
    EXPECT_EQ(testing::Unpack(f.target.PixelAt(860, 640)).r, 0);
    EXPECT_EQ(testing::Unpack(f.target.PixelAt(140, 640)).r, 255);
    EXPECT_EQ(testing::Unpack(f.target.PixelAt(859, 640)).r, 255);
}

TEST(RendererTest, EachFrameStartsAfreshWhetherOrNotItsBackgroundCoversTheCanvas) {
    // A background over the whole canvas repaints every pixel (no clear is needed under
    // it); one that covers less leaves the rest black; the bars are black either way.
    RenderFixture f(1000, 1280);  // 140 px bars left and right
    Sprite& background = f.AddSprite("white", {0.f, 0.f}, {720.f, 1280.f}, kRed, 0);
    Sprite& square = f.AddSprite("white", {100.f, 100.f}, {80.f, 80.f}, {0.f, 0.f, 1.f, 1.f}, 1);
    f.Render();
    EXPECT_EQ(f.At({100.f, 100.f}).b, 255);
    square.node().SetActive(false);
    f.Render();
    EXPECT_EQ(f.At({100.f, 100.f}).r, 255);
    EXPECT_EQ(f.At({100.f, 100.f}).b, 0);
    for (int x : {0, 139, 860, 999}) EXPECT_EQ(f.target.PixelAt(x, 640), 0xFF000000u) << x;
    background.size = {700.f, 1280.f};  // 10 canvas pixels short on each side
    f.Render();
    EXPECT_TRUE(f.IsBlack({-355.f, 0.f}));
    EXPECT_EQ(f.At({0.f, 0.f}).r, 255);
}

TEST(RendererTest, TransformScalesRotatesAndFollowsTheOutputScale) {
    RenderFixture f(1440, 2560);  // two output pixels per canvas pixel
    Node& parent = f.engine.sceneRoot().AddChild("parent");
    parent.localPosition = {-200.f, 300.f};
    parent.localScale = {2.f, 2.f};
    f.AddSprite("white", {0.f, 0.f}, {50.f, 50.f}, kRed, 1, &parent);  // 100 canvas px
    Sprite& bar = f.AddSprite("white", {100.f, -200.f}, {300.f, 20.f}, kRed);
    bar.node().localRotation = 90.f;
    f.Render();
    EXPECT_FALSE(f.IsBlack({-200.f + 48.f, 300.f}));
    EXPECT_TRUE(f.IsBlack({-200.f + 52.f, 300.f}));
    EXPECT_NEAR(f.PaintedInRow(300.f, -300.f, -100.f), 200, 2);  // output pixels
    EXPECT_FALSE(f.IsBlack({100.f, -200.f + 140.f}));
    EXPECT_TRUE(f.IsBlack({100.f + 20.f, -200.f}));
}

TEST(RendererTest, ColourTintsAndAlphaBlends) {
    RenderFixture f;
    f.AddSprite("white", {-200.f, 0.f}, {100.f, 100.f}, {0.f, 0.f, 1.f, 0.5f});
    Node& faded = f.engine.sceneRoot().AddChild("faded");
    faded.AddComponent<Panel>().alpha = 0.5f;
    f.AddSprite("white", {0.f, 0.f}, {100.f, 100.f}, {0.f, 1.f, 0.f, 0.5f}, 1, &faded);
    // A picture with a colour of its own shows it while untinted, the tint otherwise.
    f.AddSprite("Heart", {200.f, 0.f}, {100.f, 100.f});
    f.AddSprite("Heart", {200.f, -200.f}, {100.f, 100.f}, {0.f, 0.f, 1.f, 1.f});
    f.Render();
    Rgb half = f.At({-200.f, 0.f});
    EXPECT_NEAR(half.b, 128, 2);
    EXPECT_EQ(half.r + half.g, 0);
    EXPECT_NEAR(f.At({0.f, 0.f}).g, 64, 2);
    Rgb heart = f.At({200.f, 0.f});
    EXPECT_GT(heart.r, 150);
    EXPECT_LT(heart.b, 60);
    Rgb blue = f.At({200.f, -200.f});
    EXPECT_GT(blue.b, 150);
    EXPECT_LT(blue.r, 30);
}

// The suit colours switch recolours marks already on screen: each frame draws a mark in
// the tint it has then, never in one a cache kept from an earlier frame.
TEST(RendererTest, ATintChangedBetweenFramesIsDrawnInTheNewColour) {
    RenderFixture f;
    Sprite& club = f.AddSprite("Clover", {0.f, 0.f}, {100.f, 100.f});
    const struct {
        Color tint;
        Rgb drawn;
    } kFrames[] = {{{1.f, 1.f, 1.f, 1.f}, {0x17, 0x17, 0x1C}},
                   {Color::FromRgb24(0x008A3A), {0x00, 0x8A, 0x3A}},
                   {Color::FromRgb24(0x1F5FD0), {0x1F, 0x5F, 0xD0}},
                   {{1.f, 1.f, 1.f, 1.f}, {0x17, 0x17, 0x1C}}};
    for (const auto& frame : kFrames) {
        club.color = frame.tint;
        f.Render();
        // The middle of the club's centre lobe, where the grey shading is lightest.
        const Rgb at = f.At({0.f, 24.f});
        EXPECT_NEAR(at.r, frame.drawn.r, 12);
        EXPECT_NEAR(at.g, frame.drawn.g, 12);
        EXPECT_NEAR(at.b, frame.drawn.b, 12);
    }
}

TEST(RendererTest, HigherDepthDrawsOnTopWhateverTheTreeOrder) {
    RenderFixture f;
    f.AddSprite("white", {0.f, 0.f}, {100.f, 100.f}, kRed, 5);
    f.AddSprite("white", {0.f, 0.f}, {100.f, 100.f}, {0.f, 0.f, 1.f, 1.f}, 4);
    f.Render();
    EXPECT_EQ(f.At({0.f, 0.f}).r, 255);
}

TEST(RendererTest, WideSlicedPicturesHaveNoSeams) {
    for (const char* name : {"panel", "btn_Green", "bar_bg", "no_such_sprite"}) {
        SCOPED_TRACE(name);
        RenderFixture f;
        f.AddSprite(name, {13.3f, 0.f}, {613.7f, 90.f}, {1.f, 1.f, 1.f, 1.f});
        f.Render();
        // The middle row is painted from end to end, slice joins included.
        float left = 13.3f - 613.7f * 0.5f, right = 13.3f + 613.7f * 0.5f;
        EXPECT_EQ(f.PaintedInRow(-10.f, left + 2.f, right - 2.f), static_cast<int>(right - left - 4.f) + 1);
    }
}

TEST(RendererTest, SpriteTexturesAreSharedAndFreedWhenUnused) {
    RenderFixture f(180, 320);
    for (int i = 0; i < 20; ++i) f.AddSprite("card_bg", {i * 10.f - 100.f, 0.f}, {150.f, 210.f});
    f.Render();
    EXPECT_EQ(f.target.renderer()->cachedSprites(), 1u);
    for (const auto& child : f.engine.sceneRoot().children()) child->SetActive(false);
    for (std::uint64_t i = 0; i <= Renderer::kKeepSpriteFrames + 1; ++i) f.Render();
    EXPECT_EQ(f.target.renderer()->cachedSprites(), 0u);
}

}  // namespace
}  // namespace hd::frontend
