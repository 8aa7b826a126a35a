// The lobby and the result screen drawn headless in both languages are real pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <vector>
#include <string>

#include "app/application.h"
#include "app/lobby_scene.h"
#include "app/match_start.h"
#include "match_ui/game_engine.h"
#include "platform/widgets.h"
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
        AppContext::Of(e).profile->name = "Mina [ff0000]";
        e.LoadSceneNow(kLobbyScene);
    });
}

// The largest balances the profile holds draw inside their labels, clear of the icons
// beside them: whatever the labels add to the picture lies within their boxes.
TEST(LobbyScreenshot, TheLargestBalancesStayInsideTheirLabels) {
    const auto dir = std::filesystem::temp_directory_path() / ("hd_lobby_balances_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    struct Box {
        Vec2 centre, half;
    };
    std::vector<Box> boxes;
    auto shoot = [&](bool shown, const std::filesystem::path& png) {
        Application app(test::HeadlessConfig(dir / "data"));
        ASSERT_TRUE(app.Start()) << app.error();
        PlayerData& p = *app.context().profile;
        p.tutorial_complete = true;
        p.name = "Mina";
        p.gold = PlayerData::kMaxGold;
        p.gems = PlayerData::kMaxGems;
        app.engine().LoadSceneNow(kLobbyScene);
        test::Frames(app.engine(), 2);
        auto* lobby = app.engine().sceneRoot().GetComponentInChildren<LobbyManager>();
        ASSERT_TRUE(lobby && lobby->txt_Gold && lobby->txt_Gem);
        EXPECT_EQ(lobby->txt_Gold->text(), "1,000,000,000,000,000");
        boxes.clear();
        for (Label* l : {lobby->txt_Gold, lobby->txt_Gem}) {
            boxes.push_back({l->node().WorldPosition(), l->size * 0.5f});
            if (!shown) l->node().SetActive(false);
        }
        ASSERT_TRUE(test::ShootHeadless(app.engine(), png));
    };
    const auto with = test::ShotFile(dir, "balances", Language::English);
    const auto without = dir / "balances_hidden.png";
    shoot(true, with);
    shoot(false, without);
    const test::Picture a(with), b(without);
    ASSERT_TRUE(a.ok() && b.ok());
    int drawn = 0;
    for (float y = boxes[0].centre.y - 40.f; y <= boxes[0].centre.y + 40.f; y += 1.f)
        for (float x = -359.f; x <= 359.f; x += 1.f) {
            const test::Rgb p = a.At({x, y}), q = b.At({x, y});
            if (p.r == q.r && p.g == q.g && p.b == q.b) continue;
            ++drawn;
            bool inside = false;
            for (const Box& box : boxes)
                inside = inside || (std::abs(x - box.centre.x) <= box.half.x + 2.f && std::abs(y - box.centre.y) <= box.half.y + 2.f);
            EXPECT_TRUE(inside) << "the balances draw at (" << x << ", " << y << ")";
            if (!inside) return;
        }
    EXPECT_GT(drawn, 200);
    std::filesystem::remove_all(dir);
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
