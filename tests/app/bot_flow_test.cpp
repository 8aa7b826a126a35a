// The built-in bot plays the whole game through the real scenes: from the title through
// the lobby's channel choice, matches and result screens back to the lobby, match after
// match, naming a new player when the lobby asks, choosing only open channels, and every
// finished match paid into the saved profile.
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
#include "match_ui/game_engine.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"
#include "rules/channel_tables.h"
#include "rules/lobby.h"
#include "services/app_context.h"
#include "services/text_id.h"
#include "platform/widgets.h"

namespace hd {
namespace {

// The largest frame step the engine takes: an hour of game time costs seconds.
constexpr float kFrameSeconds = Engine::kMaxFrameTime;

using BotFlowTest = AppTest;

TEST_F(BotFlowTest, PlaysMatchAfterMatchThroughEveryScreenChoosingOnlyOpenChannels) {
    struct Case {
        const char* what;
        std::optional<std::int64_t> gold;  // none: as a new profile starts
        float seconds;
        int minMatches;
        int level = 1;        // account level at the start
        std::int64_t gems = 0;
    };
    const Case cases[] = {
        {"new player, an hour", std::nullopt, 3600.f, 6},
        {"no gold at all", 0, 600.f, 2},
        {"rich: many channels open", 2'000'000'000, 600.f, 2},
        {"gems for upgrades", std::nullopt, 300.f, 1, 4, 1'000},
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
            profile.level = c.level;
            profile.GainGems(c.gems);
            app.FinishStartUp(kFrameSeconds);
            const int matchesBefore = profile.matches;
            bool inMatch = false;
            bool inLobby = false;  // since the last match: a new player's first match starts from the start-up screen
            int startUpMatches = 0;  // begun without the lobby: a new player's first, by the start-up screen
            std::int64_t lobbyGold = profile.Gold();
            std::set<int> channels;
            const auto frames = static_cast<long long>(c.seconds / kFrameSeconds);
            for (long long i = 0; i < frames; ++i) {
                engine.Frame(kFrameSeconds);
                if (engine.sceneRoot().GetComponentInChildren<LobbyManager>()) {
                    // A closed channel's press would show its notice (the bot visits the
                    // shop page for its upgrades only).
                    for (const auto& ref : app.context().noticePool) {
                        const Node* n = ref.get();
                        const auto* label = n && n->activeSelf() ? n->GetComponentInChildren<Label>() : nullptr;
                        if (label) {
                            ASSERT_NE(label->text(), app.context().Text(TextId::ChannelClosed)) << "frame " << i;
                        }
                    }
                    lobbyGold = profile.Gold();
                    inLobby = true;
                }
                const bool running = GameEngine::Running(engine) != nullptr;
                if (running && !inMatch && !inLobby) ++startUpMatches;
                if (running && !inMatch && inLobby) {
                    inLobby = false;
                    const int channel = app.context().betLevel;
                    channels.insert(channel);
                    EXPECT_TRUE(rules::MayEnterChannel(rules::kChannelValues, channel, lobbyGold,
                                                       static_cast<bool>(app.context().showRewardedAdvert)))
                        << "channel " << channel << " with " << lobbyGold << " gold";
                }
                inMatch = running;
            }
            EXPECT_EQ(engine.log().errors(), 0u);
            for (const auto& line : engine.log().Lines()) EXPECT_EQ(line.rfind("error", 0), std::string::npos) << line;
            matches = profile.matches - matchesBefore;
            EXPECT_GE(matches, c.minMatches);
            RecordProperty(std::string("matches, ") + c.what, matches);
            // Each match but the new player's first was entered from the lobby by the bot's own
            // press. The first is begun by the start-up screen and counted too; whether a
            // press is left over for a match still being played when the time runs out
            // depends on how many frames the statistics reads took.
            EXPECT_EQ(startUpMatches, 1) << "a new player's first match opens from the start-up screen";
            auto* bot = engine.persistentRoot().GetComponentInChildren<BotFlow>();
            ASSERT_NE(bot, nullptr);
            EXPECT_GE(bot->channelPresses, static_cast<std::uint64_t>(matches - startUpMatches));
            // The lobby asked the new player for a name once, and the bot gave one.
            EXPECT_EQ(bot->namesGiven, 1u);
            EXPECT_EQ(profile.name, BotFlow::kBotName);
            if (c.gold && *c.gold > 1'000'000) {
                ASSERT_FALSE(channels.empty());
                EXPECT_GT(*channels.rbegin(), 0) << "a rich player is not kept to the lowest channel";
            }
            // Every upgrade the gems paid for was bought, up to the account level.
            if (c.gems >= 1'000) {
                EXPECT_EQ(profile.hit_point_level, profile.level);
            }
            std::string why;
            EXPECT_TRUE(app.FinishSaving(&why)) << why;
        }
        // Paid and saved: the stored profile counts the matches.
        SettingsStore store(dir / "settings.sqlite3");
        const auto stored = nlohmann::json::parse(store.GetString("player"));
        EXPECT_GE(stored.at("matches").get<int>(), matches);
        EXPECT_EQ(stored.at("AccountName").get<std::string>(), BotFlow::kBotName);
    }
}

}  // namespace
}  // namespace hd
