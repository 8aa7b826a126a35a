// The lobby and the result screen drawn headless in both languages are real pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/application.h"
#include "app/lobby_scene.h"
#include "app/match_start.h"
#include "match/game_engine.h"
#include "frontend/frontend.h"
#include "services/app_context.h"
#include "profile/player_data.h"
#include "services/sound_manager.h"
#include "../support/scene_driver.h"
#include "screenshot_picture.h"

namespace hd {
namespace {

// Runs the application headless on `scene` (set up by `open`) and checks its last frame.
template <class Open>
void Shoot(const char* name, Open&& open) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_lobby_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    for (Language language : {Language::English, Language::Korean}) {
        const auto png = test::ShotFile(dir, name, language);
        {
            const AppConfig config = test::HeadlessConfig(dir / "data", language);
            Application app(config);
            ASSERT_TRUE(app.Start()) << app.error();
            // The start-up screen first opens the scene it opens by itself (once the cloud
            // client's worker has answered).
            for (int i = 0; i < 3; ++i) {
                test::Frames(app.engine(), 1);
                if (app.context().cloud) app.context().cloud->WaitForWorker();
            }
            open(app.engine());
            ASSERT_TRUE(test::ShootHeadless(app.engine(), png));
        }
        const test::Picture picture(png);
        ASSERT_TRUE(picture.ok()) << png;
        EXPECT_GT(picture.DistinctColours(), 200u) << png;
    }
    std::filesystem::remove_all(dir);
}

TEST(LobbyScreenshot, Lobby) {
    Shoot("lobby", [](Engine& e) {
        // A named player (the name's markup shows as typed); no popup asks for a name.
        AppContext::Of(e).profile->AccountName = "Mina [ff0000]";
        e.LoadSceneNow(kLobbyScene);
    });
}

TEST(LobbyScreenshot, RenamePopupWhileAKoreanNameIsComposed) {
    Shoot("rename", [](Engine& e) {
        e.LoadSceneNow(kLobbyScene);
        e.Frame(1.f / 60.f);  // the lobby starts and asks for a name
        e.input().TypeText("\xea\xb9\x80\xec\xb2\xa0");    // 김철, committed
        e.input().SetComposition("\xec\x88\x98");          // 수, being composed
    });
}

TEST(LobbyScreenshot, ResultScreenWithLevelUp) {
    Shoot("result", [](Engine& e) {
        StartMatch(e, 0);
        for (int i = 0; i < 3; ++i) e.Frame(1.f / 60.f);
        ASSERT_NE(GameEngine::Running(e), nullptr);
        AppContext::Of(e).profile->exp = 29;
        GameEngine::Running(e)->state->stage = 40;
        GameEngine::Running(e)->state->HP_Opponent = 0;
        GameEngine::Running(e)->EndGame(true);
    });
}

}  // namespace
}  // namespace hd
