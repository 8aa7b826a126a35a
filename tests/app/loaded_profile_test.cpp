// A stored record that the game could never have written loads into one it could: after
// loading any of them the monkey's rules of the profile hold, the lobby shows it, and a
// match shows the player by the cleaned name.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/app_fixture.h"
#include "app/monkey_invariants.h"
#include "match_ui/game_engine.h"
#include "match_ui/game_scene.h"
#include "platform/markup.h"
#include "platform/widgets.h"

namespace hd {
namespace {

class LoadedProfileTest : public SceneTest {
protected:
    // Stores `record` as the profile, then starts the game on it up to the lobby.
    ::testing::AssertionResult StartOn(const std::string& record) {
        {
            SettingsStore store(dir / "settings.sqlite3");
            store.SetString(PlayerData::kStoreKey, record);
        }
        if (auto started = StartApp(Config()); !started) return started;
        FinishStartUp(*app);
        if (engine().sceneName() != kLobbyScene)
            return ::testing::AssertionFailure() << "the start-up opened " << engine().sceneName();
        return ::testing::AssertionSuccess();
    }
};

TEST_F(LoadedProfileTest, RecordsOutOfTheGamesRangeLoadIntoIt) {
    struct Case {
        const char* name;
        std::string members;  // besides a finished tutorial
        std::function<void(const PlayerData&)> check;
        const char* shownName = nullptr;  // the lobby's and the match's name label, when set
        bool repaired = true;             // the record had to be changed
    };
    const Case cases[] = {
        {"gems of 2^31 owed", R"("elo":2147483648)", [](const PlayerData& p) { EXPECT_EQ(p.Gems(), 0); }},
        {"gems owed at the bound", R"("elo":1000000000000)", [](const PlayerData& p) { EXPECT_EQ(p.Gems(), 0); }},
        {"the most gold and gems", R"("playtime":-1000000000000000,"elo":-1000000000000)",
         [](const PlayerData& p) {
             EXPECT_EQ(p.Gold(), PlayerData::kMaxGold);
             EXPECT_EQ(p.Gems(), PlayerData::kMaxGems);
         },
         nullptr, false},
        {"a line break in the name", R"("AccountName":"Kim\nLee")", {}, "KimLee"},
        {"NUL and a right-to-left override in the name", R"("AccountName":"\u0000Ki\u202em")", {}, "Kim"},
        {"a name of controls only", R"("AccountName":"\t\r\n\u200f")",
         [](const PlayerData& p) { EXPECT_EQ(p.name, ""); }},
        {"blanks around the name", R"("AccountName":"\u3000 Kim \u00a0")", {}, "Kim"},
        {"experience above the level's need", R"("level":14,"exp":1000000)",
         [](const PlayerData& p) {
             EXPECT_EQ(p.level, 14);
             EXPECT_EQ(p.exp, 1448);
         }},
        {"experience at the last level", R"("level":15,"exp":7)", [](const PlayerData& p) { EXPECT_EQ(p.exp, 0); }},
        {"wins above matches", R"("matches":3,"wins":9,"losses":1)",
         [](const PlayerData& p) {
             EXPECT_EQ(p.wins, 9);
             EXPECT_EQ(p.matches, 10);
         }},
        {"placement above matches", R"("matches":2,"wins":2,"placement":5)",
         [](const PlayerData& p) { EXPECT_EQ(p.placement_matches, 2); }},
        {"upgrades above the level", R"("level":2,"hplevel":15)", [](const PlayerData& p) { EXPECT_EQ(p.hit_point_level, 2); }},
        {"best rank below the rank", R"("rank":6,"max_rank":2)", [](const PlayerData& p) { EXPECT_EQ(p.max_rank, 6); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        ASSERT_TRUE(StartOn(R"({"bCompleteTutorial":true,)" + c.members + "}"));
        const PlayerData& p = profile();
        if (auto broken = MonkeyInvariants::CheckProfile(p)) ADD_FAILURE() << broken->invariant << ": " << broken->detail;
        if (c.check) c.check(p);
        // Reported and kept: a repair is no silent change.
        EXPECT_EQ(app->dataLoss().empty(), !c.repaired);
        EXPECT_NE(TextOf(lobby().txt_Gem->node()).find_first_of("-"), 0u) << TextOf(lobby().txt_Gem->node());
        if (c.shownName) {
            EXPECT_EQ(p.name, c.shownName);
            EXPECT_EQ(TextOf(lobby().txt_PlayerName->node()), EscapeMarkup(c.shownName));
            lobby().GenerateMatch(0);
            UntilMatchOpens();
            ASSERT_EQ(engine().sceneName(), kGameScene);
            GameEngine* ge = GameEngine::Running(engine());
            ASSERT_TRUE(ge && ge->txt_playername);
            EXPECT_EQ(ge->txt_playername->text(), EscapeMarkup(c.shownName));
        }
        app.reset();
    }
}

}  // namespace
}  // namespace hd
