// Letterboxing of the canvas into outputs of any shape, and pointer positions back.
#include <gtest/gtest.h>

#include "frontend/viewport.h"

namespace hd::frontend {
namespace {

TEST(ViewportTest, FitsTheCanvasWithCentredBars) {
    struct Case {
        int w, h;
        float scale, offsetX, offsetY;
    };
    const Case cases[] = {
        {720, 1280, 1.f, 0.f, 0.f},     // exact
        {1440, 2560, 2.f, 0.f, 0.f},    // HiDPI
        {540, 960, 0.75f, 0.f, 0.f},    // smaller, same shape
        {1000, 1280, 1.f, 140.f, 0.f},  // wide: bars left and right
        {720, 2000, 1.f, 0.f, 360.f},   // tall: bars above and below
        {1920, 1080, 0.84375f, 656.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        Viewport vp = FitCanvas(c.w, c.h);
        EXPECT_FLOAT_EQ(vp.scale, c.scale);
        EXPECT_FLOAT_EQ(vp.offsetX, c.offsetX);
        EXPECT_FLOAT_EQ(vp.offsetY, c.offsetY);
        // The canvas corners land on the inner edges of the bars.
        Vec2 tl = CanvasToOutput(vp, {-360.f, 640.f});
        Vec2 br = CanvasToOutput(vp, {360.f, -640.f});
        EXPECT_FLOAT_EQ(tl.x, c.offsetX);
        EXPECT_FLOAT_EQ(tl.y, c.offsetY);
        EXPECT_NEAR(br.x, c.w - c.offsetX, 1.f);
        EXPECT_NEAR(br.y, c.h - c.offsetY, 1.f);
    }
}

TEST(ViewportTest, OutputToCanvasUndoesCanvasToOutput) {
    Viewport vp = FitCanvas(1000, 1300);
    for (Vec2 p : {Vec2{0.f, 0.f}, Vec2{-360.f, 640.f}, Vec2{123.5f, -456.25f}, Vec2{500.f, 900.f}}) {
        Vec2 back = OutputToCanvas(vp, CanvasToOutput(vp, p));
        EXPECT_NEAR(back.x, p.x, 1e-3f);
        EXPECT_NEAR(back.y, p.y, 1e-3f);
    }
    // y grows upwards on the canvas and downwards on the output.
    EXPECT_LT(CanvasToOutput(vp, {0.f, 100.f}).y, CanvasToOutput(vp, {0.f, 0.f}).y);
}

TEST(ViewportTest, WindowPointsScaleToHighDensityOutputs) {
    // A 540 x 960 point window whose output has twice the pixels.
    Viewport vp = FitCanvas(1080, 1920);
    Vec2 centre = WindowToCanvas(vp, {270.f, 480.f}, 540, 960);
    EXPECT_NEAR(centre.x, 0.f, 1e-3f);
    EXPECT_NEAR(centre.y, 0.f, 1e-3f);
    Vec2 corner = WindowToCanvas(vp, {0.f, 0.f}, 540, 960);
    EXPECT_NEAR(corner.x, -360.f, 1e-3f);
    EXPECT_NEAR(corner.y, 640.f, 1e-3f);
    // A point on a bar maps outside the canvas.
    Viewport wide = FitCanvas(1000, 1280);
    EXPECT_LT(WindowToCanvas(wide, {10.f, 640.f}, 1000, 1280).x, -360.f);
}

}  // namespace
}  // namespace hd::frontend
