// The screen's way and the core's way play the same match: for a seed, a match played by
// the screen's bot on a game scene and one played by the core's bot on a match core alone
// go through the same stages (gold, experience, level, how each ended), the same battles
// and the same outcome.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "app/simulate_command.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "services/text_reader.h"

namespace hd {

void PrintTo(const StageRecord& r, std::ostream* os) {
    *os << "{stage " << r.stage << ", opponent level " << r.opponentLevel << ", gold " << r.gold << ", exp " << r.exp
        << ", level " << r.level << ", end " << static_cast<int>(r.end) << "}";
}
void PrintTo(const BattleRecord& r, std::ostream* os) {
    *os << "{stage " << r.stage << ", " << r.player[0] << "-" << r.player[1] << " vs " << r.opponent[0] << "-"
        << r.opponent[1] << ", result " << static_cast<int>(r.result) << "}";
}

namespace {

class SceneAndCore : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(SceneAndCore, PlayTheSameMatchStageByStage) {
    SimulateOptions o;
    o.seed = GetParam();
    o.resourceRoot = HANDDUEL_ASSET_DIR;
    ResourceStore resources(HANDDUEL_ASSET_DIR);
    const GameTexts texts = ReadGameTexts(resources, Language::English);
    PlayerData start;
    start.bCompleteTutorial = true;
    start.level = 4;
    start.hplevel = 1;
    for (int index = 0; index < 2; ++index) {
        const SimulatedMatch scene = PlaySimulatedMatchOnScene(o, start, texts, index);
        const SimulatedMatch core = PlaySimulatedMatch(o, start, texts, index);
        ASSERT_TRUE(scene.finished && core.finished) << scene.error;
        const auto& a = scene.history;
        const auto& b = core.history;
        for (std::size_t i = 0; i < std::min(a.stages.size(), b.stages.size()); ++i)
            ASSERT_EQ(a.stages[i], b.stages[i]) << "stage index " << i << " of match " << index;
        for (std::size_t i = 0; i < std::min(a.battles.size(), b.battles.size()); ++i)
            ASSERT_EQ(a.battles[i], b.battles[i]) << "battle " << i << " of match " << index;
        EXPECT_EQ(a.stages.size(), b.stages.size());
        EXPECT_EQ(a.battles.size(), b.battles.size());
        EXPECT_EQ(scene.outcome, core.outcome) << "match " << index;
        EXPECT_EQ(scene.saveDeckCalls, core.saveDeckCalls);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, SceneAndCore, ::testing::Values(1u, 7u, 301u, 302u));

}  // namespace
}  // namespace hd
