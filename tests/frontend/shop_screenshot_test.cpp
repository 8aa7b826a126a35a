// The lobby's shop page and its settings page with the status popup, drawn headless in
// both languages, are real pictures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/application.h"
#include "app/lobby_scene.h"
#include "frontend/frontend.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "services/app_context.h"

namespace hd {
namespace {

std::size_t DistinctColours(const std::filesystem::path& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return 0;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) return 0;
    std::set<Uint32> colours;
    const auto* px = static_cast<const Uint32*>(s->pixels);
    for (int y = 0; y < s->h; y += 3)
        for (int x = 0; x < s->w; x += 3) colours.insert(px[y * (s->pitch / 4) + x]);
    SDL_FreeSurface(s);
    return colours.size();
}

void Press(Engine& e, const char* name) {
    Node* n = e.Find(name);
    ASSERT_NE(n, nullptr) << name;
    e.input().PointerDown(n->WorldPosition());
    e.Frame(1.f / 60.f);
    e.input().PointerUp(n->WorldPosition());
    e.Frame(1.f / 60.f);
}

// Opens the lobby on a profile with something to show, presses `buttons` in order and
// draws the last frame in English and Korean.
void Shoot(const char* name, std::initializer_list<const char*> buttons) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_shop_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    // HANDDUEL_SHOT_DIR keeps the pictures for a look by eye.
    const char* keep = std::getenv("HANDDUEL_SHOT_DIR");
    for (Language language : {Language::English, Language::Korean}) {
        const auto png = (keep ? std::filesystem::path(keep) : dir) /
                         (std::string(name) + (language == Language::English ? "_en.png" : "_kr.png"));
        {
            AppConfig config;
            config.dataDir = dir / "data";
            config.language = language;
            config.resourceRoot = HANDDUEL_ASSET_DIR;
            config.seed = 1;
            Application app(config);
            ASSERT_TRUE(app.Start()) << app.error();
            PlayerData& p = *app.context().profile;
            p.bCompleteTutorial = true;
            p.AccountName = "Dealer";
            p.level = 4;
            p.hplevel = 2;
            p.negated_gems = -180;
            p.matches = 10;
            p.wins = 7;
            p.losses = 3;
            p.best_payout = 123'456;
            p.nHighestStage = 12;
            p.nHighestCardTier = 6;
            p.play_ticks = (3'600LL * 2 + 60 * 5 + 9) * PlayerData::kTicksPerSecond;
            p.FreeGemCooltime = (29 * 60 + 59) * PlayerData::kTicksPerSecond + 5'000'000;
            app.engine().LoadSceneNow(kLobbyScene);
            app.engine().Frame(1.f / 60.f);
            for (const char* b : buttons) Press(app.engine(), b);
            frontend::HeadlessOptions options;
            options.seconds = 0.5f;
            options.screenshot = png;
            std::string error;
            ASSERT_EQ(frontend::RunHeadless(app.engine(), options, &error), 0) << error;
        }
        EXPECT_GT(DistinctColours(png), 200u) << png;
    }
    std::filesystem::remove_all(dir);
}

TEST(ShopScreenshot, ShopPage) { Shoot("shop", {"btn_Shop"}); }

TEST(ShopScreenshot, SettingsPage) { Shoot("settings", {"btn_Setting"}); }

TEST(ShopScreenshot, StatusPopup) { Shoot("status", {"btn_Setting", "btn_Status"}); }

}  // namespace
}  // namespace hd
