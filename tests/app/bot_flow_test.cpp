// The built-in bot plays the whole game through the real scenes: from the title through
// the lobby's channel choice, matches and result screens back to the lobby, match after
// match, choosing only open channels, and every finished match paid into the saved
// profile.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_fixture.h"
#include "app/application.h"
#include "app/bot_flow.h"
#include "app/lobby_scene.h"
#include "match/game_engine.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"
#include "rules/channel_tables.h"
#include "rules/lobby.h"
#include "services/app_context.h"

namespace hd {
namespace {

// The largest frame step the engine takes: an hour of game time costs seconds.
constexpr float kDt = Engine::kMaxFrameTime;

using BotFlowTest = AppTest;

TEST_F(BotFlowTest, PlaysMatchAfterMatchThroughEveryScreenChoosingOnlyOpenChannels) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> gold;  // none: as a new profile starts
        float seconds;
        int minMatches;
    };
    const Case cases[] = {
        {"new player, an hour", std::nullopt, 3600.f, 6},
        {"no gold at all", 0, 600.f, 2},
        {"rich: many channels open", 2'000'000'000, 600.f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        int matches = 0;
        {
            Application app([&] {
                AppConfig config = Config();
                config.bot = true;
                return config;
            }());
            ASSERT_TRUE(app.Start()) << app.error();
            Engine& engine = app.engine();
            PlayerData& profile = *app.context().profile;
            if (c.gold) {
                if (profile.Gold() > *c.gold) profile.SpendGold(profile.Gold() - *c.gold);
                profile.GainGold(*c.gold - profile.Gold());
            }
            const int matchesBefore = profile.matches;
            bool inMatch = false;
            bool inLobby = false;  // since the last match: a new player's first match starts from the title
            std::int64_t lobbyGold = profile.Gold();
            std::set<int> channels;
            const auto frames = static_cast<long long>(c.seconds / kDt);
            for (long long i = 0; i < frames; ++i) {
                engine.Frame(kDt);
                if (auto* lobby = engine.sceneRoot().GetComponentInChildren<LobbyManager>()) {
                    // A closed channel's press would open the shop page.
                    ASSERT_EQ(lobby->page(), LobbyManager::Page::Main) << "frame " << i;
                    lobbyGold = profile.Gold();
                    inLobby = true;
                }
                const bool running = GameEngine::Running(engine) != nullptr;
                if (running && !inMatch && inLobby) {
                    inLobby = false;
                    const int channel = app.context().betLevel;
                    channels.insert(channel);
                    EXPECT_TRUE(rules::IsChannelOpen(rules::kChannelValues, channel, lobbyGold))
                        << "channel " << channel << " with " << lobbyGold << " gold";
                }
                inMatch = running;
            }
            EXPECT_EQ(engine.log().errors(), 0u);
            for (const auto& line : engine.log().Lines()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
            matches = profile.matches - matchesBefore;
            EXPECT_GE(matches, c.minMatches);
            RecordProperty(std::string("matches, ") + c.what, matches);
            // Each match was entered from the lobby by the bot's own press.
            auto* bot = engine.persistentRoot().GetComponentInChildren<BotFlow>();
            ASSERT_NE(bot, nullptr);
            EXPECT_GE(bot->channelPresses, static_cast<std::uint64_t>(matches));
            if (c.gold && *c.gold > 1'000'000) {
                ASSERT_FALSE(channels.empty());
                EXPECT_GT(*channels.rbegin(), 0) << "a rich player is not kept to the lowest channel";
            }
            std::string why;
            EXPECT_TRUE(app.FinishSaving(&why)) << why;
        }
        // Paid and saved: the stored profile counts the matches.
        SettingsStore store(dir / "settings.sqlite3");
        const auto stored = nlohmann::json::parse(store.GetString("player"));
        EXPECT_GE(stored.at("matches").get<int>(), matches);
    }
}

}  // namespace
}  // namespace hd
