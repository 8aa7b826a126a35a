// Upright pictures drawn straight into a software target are the pixels SDL's software
// renderer draws for them: synthetic scenes that reach every case of the copy (tinted,
// faded, stretched, sliced, cut by a clip panel, leaving the output) and the game's own
// screens, each drawn both ways and compared pixel by pixel.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/lobby_scene.h"
#include "app/match_start.h"
#include "frontend/soft_raster.h"
#include "frontend/software_target.h"
#include "match_ui/bot_player.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "render_fixture.h"

namespace hd::frontend {
namespace {

struct Difference {
    long pixels = 0;
    int largest = 0;  // per channel
    int x = -1, y = -1;
};

// Draws the engine's scene through SDL and directly, and compares the two pictures. The
// direct drawing is the second of two: parts of pictures drawn again blend their rows'
// runs of one value as that value.
Difference CompareWithSdl(Engine& engine, int width = 720, int height = 1280) {
    SoftwareTarget direct(engine.log(), width, height), viaSdl(engine.log(), width, height);
    viaSdl.renderer()->DrawUprightThroughSdl(true);
    direct.Render(engine);
    direct.Render(engine);
    viaSdl.Render(engine);
    Difference d;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint32_t a = direct.PixelAt(x, y), b = viaSdl.PixelAt(x, y);
            if (a == b) continue;
            if (d.pixels++ == 0) d.x = x, d.y = y;
            for (int shift = 0; shift < 32; shift += 8) {
                int diff = std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
                d.largest = std::max(d.largest, diff);
            }
        }
    return d;
}

void ExpectSame(Engine& engine, int width = 720, int height = 1280) {
    Difference d = CompareWithSdl(engine, width, height);
    EXPECT_EQ(d.pixels, 0) << "first at " << d.x << "," << d.y << ", largest channel difference " << d.largest;
}

const Color kTints[] = {{1.f, 1.f, 1.f, 1.f}, {1.f, 1.f, 1.f, 0.5f}, {0.8f, 0.3f, 0.1f, 1.f}, {0.2f, 0.6f, 0.9f, 0.3f}};

// A part whose every row holds one value (a panel's middle) is stretched as a column and
// kept as each row's run; drawn, it gives the pixels of SDL's stretch of the whole part
// drawn the plain way, in either direction, opaque or translucent, plain or tinted; a
// part with one different pixel still takes SDL's way.
TEST(SoftwareBlit, PartsOfFlatRowsStretchAsSdlDoes) {
    struct Case {
        int partWidth, partHeight, width, height;
        SDL_Color colour;
    };
    const Case cases[] = {{4, 622, 622, 583, {255, 255, 255, 255}}, {3, 72, 636, 67, {23, 86, 59, 255}},
                          {2, 10, 1, 25, {255, 255, 255, 140}},   {5, 40, 3, 40, {255, 255, 255, 255}},
                          {4, 7, 300, 200, {200, 40, 90, 180}},    {6, 30, 6, 45, {255, 255, 255, 255}}};
    std::mt19937 random(7);
    for (const Case& c : cases) {
        for (bool spoiled : {false, true}) {
            SCOPED_TRACE(std::to_string(c.partWidth) + "x" + std::to_string(c.partHeight) + " to " + std::to_string(c.width) +
                         "x" + std::to_string(c.height) + (spoiled ? ", one pixel off" : ""));
            // The part sits inside a larger picture, two columns in, as a slice does.
            const int pitch = c.partWidth + 4;
            std::vector<std::uint32_t> picture(static_cast<std::size_t>(pitch) * c.partHeight, 0xFF000000u);
            for (int y = 0; y < c.partHeight; ++y) {
                const std::uint32_t value = random() | (y % 3 == 0 ? 0xFF000000u : 0u);
                std::fill_n(picture.begin() + y * pitch + 2, c.partWidth, value);
            }
            if (spoiled) picture[static_cast<std::size_t>(c.partHeight / 2) * pitch + 3] ^= 0x00010203u;
            const PixelView view{picture.data(), pitch, c.partHeight, pitch};
            const SDL_Rect part{2, 0, c.partWidth, c.partHeight};

            std::vector<std::uint32_t> stretched(static_cast<std::size_t>(c.width) * c.height);
            SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), pitch, c.partHeight, 32, pitch * 4,
                                                                   SDL_PIXELFORMAT_ARGB8888);
            SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(stretched.data(), c.width, c.height, 32, c.width * 4,
                                                                 SDL_PIXELFORMAT_ARGB8888);
            ASSERT_EQ(SDL_SoftStretchLinear(from, &part, to, nullptr), 0) << SDL_GetError();
            SDL_FreeSurface(from);
            SDL_FreeSurface(to);

            // Both drawn over the same backdrop, a pixel in from the target's corner.
            auto backdrop = [&] {
                SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.width + 2, c.height + 2, 32, SDL_PIXELFORMAT_ARGB8888);
                auto* px = static_cast<std::uint32_t*>(s->pixels);
                for (int i = 0; i < s->w * s->h; ++i) px[i] = 0xFF000000u | (static_cast<std::uint32_t>(i) * 2654435761u >> 8);
                return s;
            };
            SDL_Surface* expected = backdrop();
            SDL_Surface* drawn = backdrop();
            const SDL_Rect clip{0, 0, expected->w, expected->h};
            BlendPixels(*expected, clip, {stretched.data(), c.width, c.height, c.width}, 1, 1, c.colour);
            PreparedCache cache;
            const PreparedCache::Prepared* prepared = cache.Get(1, view, part, c.width, c.height, c.colour, 1);
            ASSERT_NE(prepared, nullptr);
            ASSERT_FALSE(prepared->uniform);
            BlendPrepared(*drawn, clip, *prepared, 1, 1);
            const auto* want = static_cast<const std::uint32_t*>(expected->pixels);
            const auto* got = static_cast<const std::uint32_t*>(drawn->pixels);
            EXPECT_EQ(std::vector<std::uint32_t>(got, got + drawn->w * drawn->h),
                      std::vector<std::uint32_t>(want, want + expected->w * expected->h));
            EXPECT_EQ(prepared->pixels.empty(), !spoiled) << "flat parts keep no pixels";
            SDL_FreeSurface(expected);
            SDL_FreeSurface(drawn);
        }
    }
}

TEST(SoftwareBlit, PicturesOfEveryKindMatchSdl) {
    // Sizes off the texture grid stretch; positions off the pixel grid round.
    struct Case {
        const char* sprite;
        Vec2 size;
    };
    const Case cases[] = {{"white", {720.f, 1280.f}}, {"white", {37.3f, 11.6f}}, {"btn_Blue", {230.f, 72.f}},
                          {"btn_Blue", {411.7f, 95.2f}}, {"card_bg", {120.f, 168.f}}, {"card_bg", {97.4f, 133.9f}},
                          {"panel", {664.f, 622.f}},    {"Heart", {40.f, 40.f}},     {"Coin", {33.3f, 35.1f}},
                          {"bar_fill", {300.f, 24.f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sprite);
        testing::RenderFixture f;
        f.AddSprite("white", {0.f, 0.f}, {720.f, 1280.f}, Color::FromRgb24(0x0F3D2A), 0);
        int depth = 1;
        for (const Color& tint : kTints) {
            for (float offset : {0.f, 0.4f, 0.5f}) {
                Vec2 pos{-200.f + depth * 23.f + offset, -500.f + depth * 71.f + offset};
                f.AddSprite(c.sprite, pos, c.size, tint, depth++);
            }
        }
        // Leaving the output on every side.
        for (Vec2 pos : {Vec2{-360.f, 0.f}, Vec2{360.f, 10.f}, Vec2{0.f, 640.f}, Vec2{5.f, -640.f}})
            f.AddSprite(c.sprite, pos, c.size, kTints[2], depth++);
        ExpectSame(f.engine);
    }
}

TEST(SoftwareBlit, FilledAndSlicedPicturesMatchSdl) {
    // Filled from the left, a sliced picture ends inside one of its slices.
    testing::RenderFixture f;
    f.AddSprite("white", {0.f, 0.f}, {720.f, 1280.f}, Color::FromRgb24(0x0F3D2A), 0);
    int depth = 1;
    for (const char* sprite : {"bar_fill", "btn_Blue", "white", "card_bg"}) {
        for (float fill : {0.02f, 0.3f, 0.5f, 0.77f, 1.f}) {
            // Some end less than a texture column into the stretched middle.
            Sprite& s = f.AddSprite(sprite, {depth % 2 ? 0.f : 0.4f, 600.f - depth * 55.f}, {400.f, 40.f + depth % 3 * 20.f},
                                    kTints[depth % 4], depth);
            s.fillAmount = fill;
            ++depth;
        }
    }
    ExpectSame(f.engine);
}

TEST(SoftwareBlit, ClipPanelsAndLabelsMatchSdl) {
    testing::RenderFixture f;
    f.AddSprite("white", {0.f, 0.f}, {720.f, 1280.f}, Color::FromRgb24(0x203040), 0);
    // A clip panel cutting stretched and unstretched pictures on each side.
    Node& clipper = f.engine.sceneRoot().AddChild("clip");
    auto& panel = clipper.AddComponent<Panel>();
    panel.clip = true;
    panel.clipRect = {{0.f, 0.f}, {300.3f, 410.7f}};
    int depth = 1;
    for (Vec2 pos : {Vec2{-150.f, 0.f}, Vec2{150.2f, 30.f}, Vec2{0.f, 205.f}, Vec2{20.f, -205.6f}, Vec2{0.f, 0.f}}) {
        f.AddSprite("card_bg", pos, {97.4f, 133.9f}, kTints[depth % 4], depth, &clipper);
        f.AddSprite("btn_Blue", pos + Vec2{0.f, 40.f}, {230.f, 72.f}, kTints[(depth + 1) % 4], depth + 1, &clipper);
        f.AddSprite("white", pos + Vec2{10.f, -40.f}, {61.3f, 17.7f}, kTints[(depth + 2) % 4], depth + 2, &clipper);
        depth += 3;
    }
    struct Text {
        const char* text;
        int size;
        bool outline, shrink;
        Vec2 box;
    };
    const Text texts[] = {{"Gold 1200", 28, false, false, {240.f, 40.f}}, {"[FFD24A]카드[-] 17", 36, true, false, {240.f, 50.f}},
                          {"A caption far too long for its box", 30, true, true, {150.f, 30.f}}};
    for (const Text& t : texts) {
        for (int i = 0; i < 4; ++i) {
            Label& l = f.AddLabel(t.text, {-200.f + i * 130.3f, 450.f - depth * 9.f}, t.size, t.box, kTints[i], depth++);
            l.outline = t.outline;
            l.shrinkToFit = t.shrink;
        }
    }
    ExpectSame(f.engine);
}

TEST(SoftwareBlit, LetterboxedOutputMatchesSdl) {
    // A wide output scales the canvas: every picture is drawn at a detail of its own.
    testing::RenderFixture f(1000, 1280);
    f.AddSprite("white", {0.f, 0.f}, {720.f, 1280.f}, Color::FromRgb24(0x0F3D2A), 0);
    f.AddSprite("card_bg", {10.3f, 20.7f}, {120.f, 168.f}, kTints[1], 1);
    f.AddSprite("btn_Blue", {-100.f, -300.f}, {230.f, 72.f}, kTints[3], 2);
    f.AddLabel("Stage 40", {0.f, 300.f}, 40, {300.f, 60.f}, kTints[2], 3);
    ExpectSame(f.engine, 1000, 1280);
    testing::RenderFixture g(512, 910);
    g.AddSprite("panel", {0.f, 0.f}, {664.f, 622.f}, kTints[2], 1);
    g.AddSprite("Coin", {-200.f, 500.f}, {33.f, 35.f}, kTints[0], 2);
    ExpectSame(g.engine, 512, 910);
}

// The game's own screens: the title, the lobby, and a match played by the bot.
TEST(SoftwareBlit, GameScreensMatchSdl) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_blit_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    AppConfig config;
    config.dataDir = dir / "data";
    config.language = Language::English;
    config.resourceRoot = HANDDUEL_ASSET_DIR;
    config.seed = 3;
    {
        Application app(config);
        ASSERT_TRUE(app.Start()) << app.error();
        Engine& e = app.engine();
        auto run = [&](int frames) {
            for (int i = 0; i < frames; ++i) e.Frame(1.f / 60.f);
        };
        run(20);
        {
            SCOPED_TRACE("first scene");
            ExpectSame(e);
        }
        e.LoadSceneNow(kLobbyScene);
        run(20);
        {
            SCOPED_TRACE("lobby");
            ExpectSame(e);
        }
        StartMatch(e, 0);
        run(2);
        e.sceneRoot().AddChild("Bot").AddComponent<BotPlayer>();
        for (int second : {1, 3, 6}) {
            run(60 * (second == 1 ? 1 : 2));
            SCOPED_TRACE(::testing::Message() << "match, after " << second << " s");
            ExpectSame(e);
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hd::frontend
