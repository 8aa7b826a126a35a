// The start-up screen rendered headless, in both languages, is a real picture: text and
// shapes, not a blank frame. Its cloud check is held unanswered so that the screen stays.
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/application.h"
#include "app/preload_scene.h"
#include "frontend/frontend.h"
#include "platform/widgets.h"
#include "services/app_context.h"
#include "services/text_id.h"
#include "../support/scene_driver.h"
#include "screenshot_picture.h"

namespace hd {
namespace {

TEST(StartupScreenshot, ShowsTheLoadingScreenInBothLanguages) {
    // Its own directory per process: runs from other builds hold theirs at the same time.
    auto dir = std::filesystem::temp_directory_path() / ("hd_startup_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (Language language : {Language::English, Language::Korean}) {
        SCOPED_TRACE(language == Language::English ? "English" : "Korean");
        const auto png = test::ShotFile(dir, "startup", language);
        {
            const AppConfig config = test::HeadlessConfig(dir / "data", language);
            Application app(config);
            ASSERT_TRUE(app.Start()) << app.error();
            auto* preload = app.engine().sceneRoot().GetComponentInChildren<Preload>();
            ASSERT_NE(preload, nullptr);
            preload->checkDependencies = [](Preload::DependenciesChecked) {};
            const Node* caption = app.engine().sceneRoot().FindPath("Camera/LoadingPanel/txt_Loading");
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->GetComponent<Label>()->text(), app.context().Text(TextId::StartupLoading));
            ASSERT_TRUE(test::ShootHeadless(app.engine(), png, 1.f));
            EXPECT_EQ(app.engine().sceneName(), kPreloadScene);
        }

        const test::Picture picture(png);
        ASSERT_TRUE(picture.ok()) << IMG_GetError();
        EXPECT_EQ(picture.width(), 720);
        EXPECT_EQ(picture.height(), 1280);
        // Felt, cards, suits, anti-aliased text: many distinct colours.
        EXPECT_GT(picture.DistinctColours(), 200u);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hd
