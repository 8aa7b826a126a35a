// The first scene rendered headless is a real picture: text and shapes, not a blank
// frame.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "app/application.h"
#include "services/app_context.h"
#include "frontend/frontend.h"

namespace hd {
namespace {

TEST(TitleScreenshot, ShowsTextAndShapes) {
    // Its own directory per process: runs from other builds hold theirs at the same time.
    auto dir = std::filesystem::temp_directory_path() / ("hd_title_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    auto png = dir / "title.png";
    {
        AppConfig config;
        config.dataDir = dir / "data";
        config.language = Language::English;
        config.resourceRoot = HANDDUEL_ASSET_DIR;
        config.seed = 1;
        Application app(config);
        ASSERT_TRUE(app.Start()) << app.error();
        frontend::HeadlessOptions options;
        options.seconds = 0.5f;
        options.screenshot = png;
        std::string error;
        ASSERT_EQ(frontend::RunHeadless(app.engine(), options, &error), 0) << error;
    }

    SDL_Surface* loaded = IMG_Load(png.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->w, 720);
    EXPECT_EQ(s->h, 1280);
    std::set<Uint32> colours;
    const auto* px = static_cast<const Uint32*>(s->pixels);
    for (int y = 0; y < s->h; y += 3)
        for (int x = 0; x < s->w; x += 3) colours.insert(px[y * (s->pitch / 4) + x]);
    SDL_FreeSurface(s);
    // Felt, cards, suits, anti-aliased text: many distinct colours.
    EXPECT_GT(colours.size(), 200u);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hd
