// Headless runs: frame counting, screenshots written (and refused clearly), and the
// sprite sheet scene.
#include <gtest/gtest.h>

#include <SDL2/SDL_image.h>

#include <filesystem>
#include <set>

#include "frontend/frontend.h"
#include "frontend/sdl_handles.h"
#include "frontend/sprite_sheet.h"
#include "match_ui/sprite_catalog.h"
#include "platform/engine.h"
#include "platform/widgets.h"

namespace hd::frontend {
namespace {

namespace fs = std::filesystem;

// Runs engines without a window and judges them by the PNG they write, the frames they count and
// the errors they report. A test registers a scene, loads it at once and hands the engine to
// RunHeadless with a duration, a frame time and an optional screenshot path. A zero result means
// success; otherwise the error string has to explain the refusal. Files go to the test framework's
// temporary directory.
fs::path TempFile(const std::string& name) { return fs::path(::testing::TempDir()) / name; }

void BuildSmallScene(Engine&, Node& root) {
    // The name serves both as the node's name and as the picture to draw.
    auto sprite = [&](const char* name, Vec2 pos, Vec2 size, Color c = {}) {
        Node& n = root.AddChild(name);
        n.localPosition = pos;
        auto& s = n.AddComponent<Sprite>();
        s.SetSprite(name);
        s.size = size;
        s.color = c;
    };
    auto label = [&](const char* text, Vec2 pos, const char* font) {
        Node& n = root.AddChild("label");
        n.localPosition = pos;
        auto& l = n.AddComponent<Label>();
        l.SetText(text);
        l.fontSize = 40;
        l.size = {600.f, 50.f};
        l.font = font;
        l.depth = 5;
    };
    // The backdrop covers the whole 720 x 1280 canvas in one flat colour, which the pixel count in
    // the screenshot test relies on.
    sprite("white", {}, {720.f, 1280.f}, Color::FromRgb24(0x0F3D2A));
    sprite("card_bg", {-150.f, 200.f}, {150.f, 210.f});
    sprite("Heart", {-150.f, 200.f}, {72.f, 72.f});
    sprite("btn_Green", {150.f, 200.f}, {240.f, 80.f});
    sprite("Coin", {0.f, -200.f}, {96.f, 96.f});
    label("[FFD24A]Hand[-] Duel", {0.f, 450.f}, "Fonts/Font_En");
    label("카드를 [FF4040]선택[-]하세요", {0.f, 0.f}, "Fonts/Fonts");
}

TEST(HeadlessTest, ScreenshotOfASmallSceneIsNotBlank) {
    Engine engine;
    engine.RegisterScene("small", BuildSmallScene);
    engine.LoadSceneNow("small");
    fs::path file = TempFile("small.png");
    std::string error;
    ASSERT_EQ(RunHeadless(engine, {0.2f, 1.f / 60, file}, &error), 0) << error;
    UniqueSurface png(IMG_Load(file.c_str()));
    ASSERT_TRUE(png);
    ASSERT_EQ(png->w, 720);
    ASSERT_EQ(png->h, 1280);
    // A fixed format makes each pixel one 32-bit number, alpha first, so felt can be compared as
    // 0xFF followed by the backdrop's colour.
    UniqueSurface argb(SDL_ConvertSurfaceFormat(png.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    std::set<std::uint32_t> colours;
    const std::uint32_t felt = 0xFF0F3D2A;
    std::size_t notFelt = 0;
    for (int y = 0; y < argb->h; ++y) {
        // The pitch is the row length in bytes and can be more than the width times four, so the
        // row is found by bytes before the cast.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            colours.insert(row[x]);
            notFelt += row[x] != felt ? 1 : 0;
        }
    }
    EXPECT_GT(colours.size(), 200u);  // gradients, antialiased text, several pictures
    // The bounds are 46080 and 460800 of 921600 pixels. Card, button and coin boxes come to 31500
    // + 19200 + 9216 = 59916, so a missing card would be noticed, and a missing backdrop breaks
    // the upper bound.
    EXPECT_GT(notFelt, 720u * 1280u / 20);
    EXPECT_LT(notFelt, 720u * 1280u / 2);
}

TEST(HeadlessTest, RunsWholeFramesOfTheGivenFrameTime) {
    struct Case {
        float seconds, frameTime;
        std::uint64_t frames;
        float timeScale;
    };
    // Part frames count as whole ones, 0.45 / 0.1 = 4.5 giving 5, and a run of zero seconds still
    // draws one frame.
    const Case cases[] = {{1.f, 1.f / 60, 60, 1.f}, {0.f, 1.f / 60, 1, 1.f}, {0.45f, 0.1f, 5, 1.f}, {1.f, 0.25f, 4, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.seconds << " s at " << c.frameTime);
        // A new engine for each case, since frameCount is compared as a total.
        Engine engine;
        engine.timeScale = c.timeScale;  // a paused game still ends its run
        EXPECT_EQ(RunHeadless(engine, {c.seconds, c.frameTime, std::nullopt}), 0);
        EXPECT_EQ(engine.frameCount(), c.frames);
    }
}

TEST(HeadlessTest, RefusesWhatItCannotDoWithAMessage) {
    Engine engine;
    std::string error;
    // The directory is not created, so the file cannot be written.
    fs::path missingDir = TempFile("no_such_dir") / "shot.png";
    EXPECT_NE(RunHeadless(engine, {0.f, 1.f / 60, missingDir}, &error), 0);
    EXPECT_NE(error.find(missingDir.string()), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(missingDir));

    // Without this the first refusal's message would satisfy the check below.
    error.clear();
    // A frame time of zero would never use up the second asked for.
    EXPECT_NE(RunHeadless(engine, {1.f, 0.f, std::nullopt}, &error), 0);
    EXPECT_FALSE(error.empty());
}

TEST(HeadlessTest, SpriteSheetSceneRenders) {
    Engine engine;
    // Set before the scene is loaded, so that the sizes are there while it is built.
    engine.SetSpriteSizes(NaturalSpriteSize);
    engine.RegisterScene("sheet", BuildSpriteSheetScene);
    engine.LoadSceneNow("sheet");
    fs::path file = TempFile("sprites.png");
    std::string error;
    ASSERT_EQ(RunHeadless(engine, {0.f, 1.f / 60, file}, &error), 0) << error;
    EXPECT_TRUE(fs::file_size(file) > 10000);
    // Any logged line fails the test. The failure is not fatal, so all the lines are reported.
    for (const std::string& line : engine.log().Lines()) ADD_FAILURE() << "logged: " << line;
}

}  // namespace
}  // namespace hd::frontend
