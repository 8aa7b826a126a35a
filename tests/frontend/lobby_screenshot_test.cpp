// The lobby and the result screen drawn headless in both languages are real pictures.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "app/application.h"
#include "app/lobby_scene.h"
#include "app/match_start.h"
#include "match/game_engine.h"
#include "frontend/frontend.h"
#include "services/app_context.h"
#include "profile/player_data.h"
#include "services/sound_manager.h"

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

// Runs the application headless on `scene` (set up by `open`) and checks its last frame.
template <class Open>
void Shoot(const char* name, Open&& open) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_lobby_shot_" + std::to_string(getpid()));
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
            // The start-up screen first opens the scene it opens by itself (once the cloud
            // client's worker has answered).
            for (int i = 0; i < 3; ++i) {
                app.engine().Frame(1.f / 60.f);
                if (app.context().cloud) app.context().cloud->WaitForWorker();
            }
            open(app.engine());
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
