// The start-up screen and the first screen a player sees after it (a new player's first
// match, a returning player's lobby) takes every picture from those the build painted: none is painted
// while the game starts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/application.h"
#include "app/lobby_scene.h"
#include "app/preload_scene.h"
#include "frontend/software_target.h"
#include "match_ui/game_scene.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "../support/scene_driver.h"

namespace hd {
namespace {

TEST(StartupSprites, TheFirstScreenPaintsNoPictureAtRunTime) {
    struct Case {
        const char* what;
        bool returning;
        const char* scene;
        Language language;
    };
    const Case cases[] = {
        {"the start-up screen", false, kPreloadScene, Language::English},
        {"a new player's first match", false, kGameScene, Language::English},
        {"a returning player's lobby", true, kLobbyScene, Language::English},
        {"a returning player's lobby in Korean", true, kLobbyScene, Language::Korean},
    };
    const auto dir = std::filesystem::temp_directory_path() / ("hd_startup_sprites_" + std::to_string(getpid()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir);
        Application app(test::HeadlessConfig(dir, c.language));
        ASSERT_TRUE(app.Start()) << app.error();
        Engine& engine = app.engine();
        app.context().profile->tutorial_complete = c.returning;
        // The start-up screen opens the next scene once the cloud client's worker answered.
        for (int frame = 0; frame < 600 && engine.sceneName() != c.scene; ++frame) {
            test::Frames(engine, 1);
            if (app.context().cloud) app.context().cloud->WaitForWorker();
        }
        ASSERT_EQ(engine.sceneName(), c.scene);
        frontend::SoftwareTarget target(engine.log());
        target.Render(engine);
        EXPECT_GT(target.renderer()->paintedSpritesTaken(), 10u);
        EXPECT_EQ(target.renderer()->spritesPaintedNow(), 0u)
            << "a picture of this screen is drawn at a size the build does not paint (BuildTimePictures)";
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hd
