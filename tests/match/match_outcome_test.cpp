// The end of a match reaches the store as one step: at no moment does the store hold the
// match's rewards while it still marks the match as running (a kill then would settle a
// won match as abandoned after paying it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match/match_outcome.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"

namespace hd {
namespace {

TEST(MatchOutcomeTest, EndOfAMatchIsSavedInOneStep) {
    SettingsStore store;  // in memory: what it holds is what a kill would leave
    PlayerData p;
    p.match_in_progress = true;
    p.exp = 29;  // one more point makes level 2 and pays gems
    p.Bind(ProfileOutlets(&store, nullptr));
    p.Save();
    std::vector<std::string> held;  // the stored record whenever a step tells its listener
    p.outlets.changed = [&](ProfileChange) { held.push_back(store.GetString(PlayerData::kStoreKey)); };

    MatchOutcome won;
    won.won = true;
    won.experience = 5;
    won.winner_hit_points = 40;
    won.winner_attack = 30;
    won.winner_card_score = 12;
    won.gold_earned = 50;
    ApplyOutcome(p, won);

    ASSERT_FALSE(held.empty());
    for (const std::string& record : held) {
        const DecodedProfile d = PlayerData::Decode(record);
        ASSERT_TRUE(d.data);
        // Either the match still runs and nothing of it is paid, or it is recorded whole.
        if (d.data->match_in_progress) {
            EXPECT_EQ(d.data->Gems(), 0);
            EXPECT_EQ(d.data->level, 1);
            EXPECT_EQ(d.data->matches, 0);
        } else {
            EXPECT_EQ(d.data->matches, 1);
        }
    }
    const DecodedProfile stored = PlayerData::Decode(store.GetString(PlayerData::kStoreKey));
    ASSERT_TRUE(stored.data);
    EXPECT_FALSE(stored.data->match_in_progress);
    EXPECT_EQ(stored.data->level, 2);
    EXPECT_EQ(stored.data->wins, 1);
    EXPECT_EQ(stored.data->Gems(), p.Gems());
    EXPECT_GT(p.Gems(), 0);
    EXPECT_EQ(stored.data->Gold(), p.Gold());
    EXPECT_EQ(p.outlets.store, &store);
}

}  // namespace
}  // namespace hd
