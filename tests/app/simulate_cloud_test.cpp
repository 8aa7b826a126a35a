// Simulated matches against a cloud database: the line-ups honest play produces, at every
// level of the bot, are all merged (none is above the bound the store keeps to), and a run
// that loses merges says how many and why, failing when it lost all of them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/simulate_command.h"
#include "match_ui/bot_player.h"
#include "opponent/collective_deck.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/scratch_folder.h"

namespace hd {
namespace {

SimulateOptions Options(const std::filesystem::path& dir, int botLevel, const std::string& cloud) {
    SimulateOptions o;
    o.botLevel = botLevel;
    o.careers = 3;
    o.matches = 6;
    o.jobs = 2;
    o.seed = 7;
    o.dataDir = dir / ("data" + std::to_string(botLevel));
    o.resourceRoot = HANDDUEL_ASSET_DIR;
    o.cloudLocation = cloud;
    return o;
}

TEST(SimulateCloud, LineUpsOfHonestPlayAtEveryBotLevelAreAllMerged) {
    test::ScratchFolder scratch;
    const std::string cloud = "sqlite:" + (scratch.path() / "cloud.sqlite").string();
    int lineUps = 0;
    for (int level = 1; level <= BotPlayer::kMaxLevel; ++level) {
        SCOPED_TRACE(testing::Message() << "bot level " << level);
        std::ostringstream out, err;
        EXPECT_EQ(RunSimulateCommand(Options(scratch.path(), level, cloud), out, err), 0) << err.str();
        const auto summary = nlohmann::json::parse(out.str(), nullptr, false);
        ASSERT_TRUE(summary.is_object()) << out.str();
        EXPECT_EQ(summary.value("statistics_lost", -1), 0) << err.str();
        EXPECT_EQ(err.str().find("not merged"), std::string::npos) << err.str();
        lineUps += summary.value("save_deck_calls", 0);
    }
    // Every stage node the runs wrote (careers climb into higher ranges) is one the match
    // reads: within its stage's bound.
    auto store = cloud::OpenBackend(cloud);
    int merged = 0;
    for (int range = 1; range <= statistics::kRankRanges; ++range) {
        const auto tree = store->ReadTree(statistics::RangePath(range), statistics::kRangeReadDepth, nullptr);
        if (!tree) continue;
        std::vector<std::string> problems;
        const std::optional<CollectiveDeck> deck = statistics::ReadRangeNode(*tree, problems);
        ASSERT_TRUE(deck);
        EXPECT_EQ(deck->Stage.size(), tree->at("Stages").size()) << "range " << range;
        EXPECT_TRUE(problems.empty()) << problems.front();
        for (const StageData& s : deck->Stage) merged += s.count;
    }
    EXPECT_EQ(merged, lineUps);
}

TEST(SimulateCloud, LostMergesAreCountedAndNamedAndLosingAllFailsTheRun) {
    test::ScratchFolder scratch;
    SimulateOptions o = Options(scratch.path(), 1, "sqlite:" + (scratch.path() / "missing" / "cloud.sqlite").string());
    o.careers = 0;
    o.matches = 2;
    std::ostringstream out, err;
    EXPECT_NE(RunSimulateCommand(o, out, err), 0);
    const auto summary = nlohmann::json::parse(out.str(), nullptr, false);
    ASSERT_TRUE(summary.is_object()) << out.str();
    EXPECT_GT(summary.value("statistics_lost", 0), 0);
    EXPECT_EQ(summary.value("statistics_lost", 0), summary.value("save_deck_calls", -1));
    EXPECT_NE(err.str().find("line-ups were not merged into the cloud database"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("2 matches: cannot open the cloud store"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace hd
