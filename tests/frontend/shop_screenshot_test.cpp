// The lobby's shop page and its settings page with the status popup, drawn headless in
// both languages, are real pictures.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/application.h"
#include "app/lobby_scene.h"
#include "frontend/frontend.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "../support/scene_driver.h"
#include "screenshot_picture.h"

namespace hd {
namespace {

// Opens the lobby on a profile with something to show, presses `buttons` in order and
// draws the last frame in English and Korean.
void Shoot(const char* name, std::initializer_list<const char*> buttons) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_shop_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    for (Language language : {Language::English, Language::Korean}) {
        const auto png = test::ShotFile(dir, name, language);
        {
            const AppConfig config = test::HeadlessConfig(dir / "data", language);
            Application app(config);
            ASSERT_TRUE(app.Start()) << app.error();
            PlayerData& p = *app.context().profile;
            p.tutorial_complete = true;
            p.name = "Dealer";
            p.level = 4;
            p.hit_point_level = 2;
            p.gems = 180;
            p.matches = 10;
            p.wins = 7;
            p.losses = 3;
            p.best_payout = 123'456;
            p.highest_stage = 12;
            p.highest_hand_rank = 6;
            p.play_ticks = (3'600LL * 2 + 60 * 5 + 9) * PlayerData::kTicksPerSecond;
            p.free_gems_wait = (29 * 60 + 59) * PlayerData::kTicksPerSecond + 5'000'000;
            app.engine().LoadSceneNow(kLobbyScene);
            test::Frames(app.engine(), 1);
            for (const char* b : buttons) test::Press(app.engine(), b);
            ASSERT_TRUE(test::ShootHeadless(app.engine(), png));
        }
        const test::Picture picture(png);
        ASSERT_TRUE(picture.ok()) << png;
        EXPECT_GT(picture.DistinctColours(), 200u) << png;
    }
    std::filesystem::remove_all(dir);
}

TEST(ShopScreenshot, ShopPage) { Shoot("shop", {"btn_Shop"}); }

TEST(ShopScreenshot, SettingsPage) { Shoot("settings", {"btn_Setting"}); }

TEST(ShopScreenshot, StatusPopup) { Shoot("status", {"btn_Setting", "btn_Status"}); }

// The card colours switch turned twice: the colour-blind safe caption fits its button.
TEST(ShopScreenshot, SettingsPageColourBlindSafe) { Shoot("settings_colours", {"btn_Setting", "btn_Suits", "btn_Suits"}); }

}  // namespace
}  // namespace hd
