// The bot's levels by the matches they win on the Beginner channel, on fresh profiles.
// Not a test of threads (the jobs only share the matches out), so the ThreadSanitizer tree
// leaves it out: the strongest level's look-ahead takes minutes there.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/simulate_command.h"
#include "match/core/match_bot.h"

namespace hd {
namespace {

class BotStrengthTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hd_bot_strength_" + std::to_string(getpid()));
    void TearDown() override { std::filesystem::remove_all(dir); }

    nlohmann::json Run(const std::string& sub, int matches, int jobs, std::uint64_t seed, int botLevel) {
        SimulateOptions o;
        o.botLevel = botLevel;
        o.matches = matches;
        o.jobs = jobs;
        o.seed = seed;
        o.dataDir = dir / sub;
        o.resourceRoot = HANDDUEL_ASSET_DIR;
        std::ostringstream out, err;
        EXPECT_EQ(RunSimulateCommand(o, out, err), 0) << err.str();
        return nlohmann::json::parse(out.str());
    }
};

// Each level wins more matches than the one below over the same seeds (the same seed
// gives the same matches, so this is exact, not a matter of luck). The look-ahead of the
// strongest level costs most, so it is measured on the first 20 of them against level 3.
TEST_F(BotStrengthTest, EachBotLevelWinsMoreThanTheOneBelow) {
    int below = -1;
    for (int level = 1; level <= 3; ++level) {
        const int wins = Run("strength" + std::to_string(level), 100, 4, 5, level)["wins"].get<int>();
        EXPECT_GT(wins, below) << "level " << level;
        below = wins;
    }
    EXPECT_GE(below, 35) << "level 3 wins about half of its Beginner-channel matches";
    const int third = Run("strength3_20", 20, 4, 5, 3)["wins"].get<int>();
    const int strongest = Run("strength_max", 20, 4, 5, MatchBot::kMaxLevel)["wins"].get<int>();
    EXPECT_GT(strongest, third);
    EXPECT_GE(strongest, 13) << "the strongest level wins well over half of its Beginner-channel matches";
}

}  // namespace
}  // namespace hd
