// The screen's way and the core's way play the same match: for a seed, a match played by
// the screen's bot on a game scene and one played by the core's bot on a match core alone
// go through the same stages (gold, experience, level, how each ended), the same battles
// and the same outcome.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "app/simulate_command.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "services/text_reader.h"

#include <unistd.h>

namespace hd {

void PrintTo(const StageRecord& r, std::ostream* os) {
    *os << "{stage " << r.stage << ", opponent level " << r.opponentLevel << ", gold " << r.gold << ", exp " << r.exp
        << ", level " << r.level << ", end " << static_cast<int>(r.end) << "}";
}
void PrintTo(const BattleRecord& r, std::ostream* os) {
    *os << "{stage " << r.stage << ", " << r.player.rank << "-" << r.player.high << " vs " << r.opponent.rank << "-"
        << r.opponent.high << ", result " << static_cast<int>(r.result) << "}";
}

namespace {

void ExpectTheSameMatch(const SimulatedMatch& scene, const SimulatedMatch& core, int index) {
        ASSERT_TRUE(scene.finished && core.finished) << scene.error << core.error;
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
        EXPECT_EQ(scene.statisticsLost, core.statisticsLost);
}

class SceneAndCore : public ::testing::TestWithParam<std::uint64_t> {
protected:
    SimulateOptions Options(int botLevel = 1) const {
        SimulateOptions o;
        o.seed = GetParam();
        o.botLevel = botLevel;
        o.resourceRoot = HANDDUEL_ASSET_DIR;
        return o;
    }
    PlayerData Start() const {
        PlayerData start;
        start.tutorial_complete = true;
        start.level = 4;
        start.hit_point_level = 1;
        return start;
    }
    GameTexts texts = ReadGameTexts(ResourceStore(HANDDUEL_ASSET_DIR), Language::English);
};

// At every level the screen's bot plays: its decisions and the core bot's are the same.
TEST_P(SceneAndCore, PlayTheSameMatchStageByStage) {
    for (int level = 1; level <= 3; ++level)
        for (int index = 0; index < 2; ++index) {
            SCOPED_TRACE("bot level " + std::to_string(level));
            ExpectTheSameMatch(PlaySimulatedMatchOnScene(Options(level), Start(), texts, index),
                               PlaySimulatedMatch(Options(level), Start(), texts, index), index);
        }
}

// With the statistics of real players: both ways read the same statistics (two copies of one
// cloud database, grown by a few matches first) and merge their line-ups the same way.
TEST_P(SceneAndCore, PlayTheSameMatchOverTheSameStatistics) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("hd_scene_core_" + std::to_string(getpid()) + "_" + std::to_string(GetParam()));
    std::filesystem::create_directories(dir);
    SimulateOptions grow = Options();
    grow.cloudLocation = "sqlite:" + (dir / "grown.sqlite").string();
    for (int index = 10; index < 14; ++index) ASSERT_TRUE(PlaySimulatedMatch(grow, Start(), texts, index).finished);
    for (const char* copy : {"scene.sqlite", "core.sqlite"})
        std::filesystem::copy_file(dir / "grown.sqlite", dir / copy);
    SimulateOptions scene = Options(), core = Options();
    scene.cloudLocation = "sqlite:" + (dir / "scene.sqlite").string();
    core.cloudLocation = "sqlite:" + (dir / "core.sqlite").string();
    const SimulatedMatch byCore = PlaySimulatedMatch(core, Start(), texts, 0);
    ExpectTheSameMatch(PlaySimulatedMatchOnScene(scene, Start(), texts, 0), byCore, 0);
    // The statistics made a difference: without them the opponent plays otherwise.
    EXPECT_NE(PlaySimulatedMatch(Options(), Start(), texts, 0).history, byCore.history);
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Seeds, SceneAndCore, ::testing::Values(1u, 7u, 301u, 302u));

}  // namespace
}  // namespace hd
