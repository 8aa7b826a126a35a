// The leaderboard popup through the real application, headless: the player's best payout,
// sent as the profile reports it, shows on the board, highlighted, in the top rows or in
// the row below them when the player ranks further down.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_fixture.h"
#include "app/application.h"
#include "app/leaderboard_popup.h"
#include "app/lobby_scene.h"
#include "platform/cloud/cloud_client.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "services/game_services.h"

namespace hd {
namespace {

class LeaderboardPopupTest : public SceneTest {
protected:
    void SettleCloud() {
        for (int i = 0; i < 3; ++i) {
            if (context().cloud) context().cloud->WaitForWorker();
            Frames(1);
        }
    }
    // Other players' scores: `count` of them, the best 10,000,000, each 1,000 below the one above.
    void StoreOthers(int count) {
        nlohmann::json scores = nlohmann::json::array();
        for (int i = 0; i < count; ++i)
            scores.push_back({{"Id", fmt::format("{:032x}", i + 1)},
                              {"Name", "Rival " + std::to_string(i + 1)},
                              {"Score", 10'000'000 - 1'000 * i}});
        context().cloud->Transact(leaderboard::NodePath(context().services.leaderboard),
                                  [node = nlohmann::json{{"Scores", scores}}](std::optional<nlohmann::json>& n) {
                                      n = node;
                                      return true;
                                  });
        SettleCloud();
    }
    std::string Row(const char* column, std::size_t row) {
        const Node* n = engine().Find(std::string(column) + std::to_string(row));
        return n ? TextOf(*n) : "(no row)";
    }
    bool Highlighted(std::size_t row) {
        const Node* n = engine().Find("txt_Name" + std::to_string(row));
        const auto* l = n ? n->GetComponent<Label>() : nullptr;
        return l && (l->color.r != 1.f || l->color.g != 1.f || l->color.b != 1.f);
    }
};

TEST_F(LeaderboardPopupTest, ThePlayersBestPayoutShowsHighlightedWhereverItRanks) {
    struct Case {
        const char* what;
        int others;
        std::int64_t best;
        std::size_t row;  // where the player's row shows
        const char* rank;
    };
    const Case cases[] = {
        {"in the top rows", 5, 9'997'500, 3, "4. Tester"},
        {"further down", 14, 9'987'500, LeaderboardPopup::kRowsShown, "14. Tester"},
        {"first, above 32 bits", 3, 5'000'000'000, 0, "1. Tester"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        AppConfig config = Config();
        config.houseServices = true;
        ASSERT_TRUE(StartApp(config));
        profile().tutorial_complete = true;
        profile().name = "Tester";  // named after start-up: signs in with the score
        engine().LoadSceneNow(kLobbyScene);
        Frames(2);
        StoreOthers(c.others);
        ASSERT_TRUE(context().sendLeaderBoardScore);
        context().sendLeaderBoardScore(c.best, 0);  // as the profile does for a new best
        SettleCloud();
        Tap(Find("Camera/MainButtons/btn_Setting"));
        Tap(Find("Camera/Main_Panel/Setting/btn_Leaderboard"));
        SettleCloud();
        EXPECT_EQ(Row("txt_Name", c.row), c.rank);
        EXPECT_EQ(Row("txt_Score", c.row), FormatText("{0:N0}", {static_cast<long long>(c.best)}));
        EXPECT_TRUE(Highlighted(c.row));
        for (std::size_t r = 0; r <= LeaderboardPopup::kRowsShown; ++r) {
            if (r == c.row) continue;
            EXPECT_FALSE(Highlighted(r)) << r;
        }
        if (c.row < LeaderboardPopup::kRowsShown) {
            EXPECT_EQ(Row("txt_Name", LeaderboardPopup::kRowsShown), "");  // no own row below
        }
        EXPECT_EQ(Row("txt_Name", 0).rfind(c.row == 0 ? "1. Tester" : "1. Rival 1", 0), 0u);
    }
}

}  // namespace
}  // namespace hd
