// The start-up screen rendered headless, in both languages, is a real picture: text and
// shapes, not a blank frame. Its cloud check is held unanswered so that the screen stays.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/application.h"
#include "app/preload_scene.h"
#include "frontend/frontend.h"
#include "platform/widgets.h"
#include "services/app_context.h"
#include "services/text_id.h"

namespace hd {
namespace {

TEST(StartupScreenshot, ShowsTheLoadingScreenInBothLanguages) {
    // Its own directory per process: runs from other builds hold theirs at the same time.
    auto dir = std::filesystem::temp_directory_path() / ("hd_startup_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // HANDDUEL_SHOT_DIR keeps the pictures for a look by eye.
    const char* keep = std::getenv("HANDDUEL_SHOT_DIR");
    for (Language language : {Language::English, Language::Korean}) {
        SCOPED_TRACE(language == Language::English ? "English" : "Korean");
        const auto png = (keep ? std::filesystem::path(keep) : dir) /
                         (std::string("startup") + (language == Language::English ? "_en.png" : "_kr.png"));
        {
            AppConfig config;
            config.dataDir = dir / "data";
            config.language = language;
            config.resourceRoot = HANDDUEL_ASSET_DIR;
            config.seed = 1;
            Application app(config);
            ASSERT_TRUE(app.Start()) << app.error();
            auto* preload = app.engine().sceneRoot().GetComponentInChildren<Preload>();
            ASSERT_NE(preload, nullptr);
            preload->checkDependencies = [](Preload::DependenciesChecked) {};
            const Node* caption = app.engine().sceneRoot().FindPath("Camera/LoadingPanel/txt_Loading");
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->GetComponent<Label>()->text(), app.context().Text(TextId::StartupLoading));
            frontend::HeadlessOptions options;
            options.seconds = 1.f;
            options.screenshot = png;
            std::string error;
            ASSERT_EQ(frontend::RunHeadless(app.engine(), options, &error), 0) << error;
            EXPECT_EQ(app.engine().sceneName(), kPreloadScene);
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
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hd
