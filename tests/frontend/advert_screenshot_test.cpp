// A rewarded house advert during its countdown and the leaderboard popup with a few rows,
// drawn headless in both languages, are real pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "app/lobby_scene.h"
#include "platform/cloud/cloud_client.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "services/game_services.h"
#include "../support/scene_driver.h"
#include "screenshot_picture.h"

namespace hd {
namespace {

// The lobby with the house adverts of a window run, for a named player past the tutorial.
void OpenLobby(Application& app) {
    PlayerData& p = *app.context().profile;
    p.tutorial_complete = true;
    p.name = "Dealer";
    p.gold = 12'000;
    p.best_payout = 123'456;
    app.engine().LoadSceneNow(kLobbyScene);
    test::Frames(app.engine(), 1);
}

// The cloud client's work done and its continuations delivered.
void SettleCloud(Application& app) {
    for (int i = 0; i < 3; ++i) {
        if (app.context().cloud) app.context().cloud->WaitForWorker();
        test::Frames(app.engine(), 1);
    }
}

// Runs `show` in each language on a fresh application and writes the picture.
void Shoot(const char* name, const std::function<void(Application&)>& show) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_advert_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    for (Language language : {Language::English, Language::Korean}) {
        SCOPED_TRACE(language == Language::English ? "English" : "Korean");
        const auto png = test::ShotFile(dir, name, language);
        {
            AppConfig config = test::HeadlessConfig(dir / "data", language);
            config.houseServices = true;
            Application app(config);
            ASSERT_TRUE(app.Start()) << app.error();
            OpenLobby(app);
            show(app);
            ASSERT_TRUE(test::ShootHeadless(app.engine(), png, 0.2f));
        }
        const test::Picture picture(png);
        ASSERT_TRUE(picture.ok()) << png;
        EXPECT_GT(picture.DistinctColours(), 200u) << png;
        std::filesystem::remove_all(dir / "data");
    }
    std::filesystem::remove_all(dir);
}

TEST(AdvertScreenshot, RewardedAdvertCountingDown) {
    Shoot("advert_rewarded", [](Application& app) {
        test::Press(app.engine(), "btn_Shop");
        test::Press(app.engine(), "ShopList_Gold_0");  // free gold
        for (int i = 0; i < 20; ++i) app.engine().Frame(0.1f);  // two of its five seconds
        const Node* countdown = app.engine().Find("txt_AdvertCountdown");
        ASSERT_NE(countdown, nullptr);
        EXPECT_EQ(test::TextOf(*countdown),
                  FormatText(app.context().Text(TextId::HouseAdvertCountdown), {3}));
    });
}

TEST(AdvertScreenshot, LeaderboardWithItsTopRows) {
    Shoot("leaderboard", [](Application& app) {
        // Stored scores of other players: one name with colour markup, one above 32 bits,
        // the largest a match pays.
        const nlohmann::json node = {{"Scores",
                                      {{{"Id", std::string(32, '1')}, {"Name", "[ff0000]Mina[-]"}, {"Score", leaderboard::kMaxScore}},
                                       {{"Id", std::string(32, '2')}, {"Name", "김철수"}, {"Score", 5'000'000'000LL}},
                                       {{"Id", std::string(32, '3')}, {"Name", "Dealer"}, {"Score", 123'456}},
                                       {{"Id", std::string(32, '4')}, {"Name", "Lucky Seven"}, {"Score", 77'777}},
                                       {{"Id", std::string(32, '5')}, {"Name", "ABCDEFGHIJKLMNOP"}, {"Score", 1'200}}}}};
        ASSERT_NE(app.context().cloud, nullptr);
        app.context().cloud->Transact(leaderboard::NodePath(app.context().services.leaderboard),
                                      [node](std::optional<nlohmann::json>& n) {
                                          n = node;
                                          return true;
                                      });
        SettleCloud(app);
        test::Press(app.engine(), "btn_Setting");
        test::Press(app.engine(), "btn_Leaderboard");
        SettleCloud(app);
        const Node* first = app.engine().Find("txt_Name0");
        const Node* top = app.engine().Find("txt_Score0");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(test::TextOf(*top), "1,000,000,000,000,000");
        EXPECT_NE(test::TextOf(*first).find("Mina"), std::string::npos);
    });
}

}  // namespace
}  // namespace hd
