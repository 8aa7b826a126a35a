#include "services/game_services.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "platform/cloud/cloud_client.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "services/app_context.h"
#include "services/name_registry.h"

namespace hd {
namespace {

using nlohmann::json;

// Player ids of the tests: 32 hexadecimal digits.
std::string Id(int n) { return fmt::format("{:032x}", n); }

TEST(Leaderboard, MalformedEntriesAndNodesAreIgnored) {
    const json node = json::parse(fmt::format(R"({{"Scores": [
        {{"Id": "{0}", "Name": "Ann", "Score": 500}},
        {{"Id": "{1}", "Name": "Bob", "Score": -3}},
        {{"Id": "{1}", "Name": "Cat", "Score": "900"}},
        {{"Id": "{1}", "Name": "", "Score": 700}},
        {{"Id": "{1}", "Name": 12, "Score": 700}},
        {{"Id": "{1}", "Score": 800}},
        "text",
        {{"Id": "{1}", "Name": "Dee", "Score": 1.5}},
        {{"Id": "{1}", "Name": "Eve", "Score": 18446744073709551615}},
        {{"Id": "{1}", "Name": "Gus", "Score": 9223372036854775807}},
        {{"Name": "Hal", "Score": 400}},
        {{"Id": "not-an-id", "Name": "Ivy", "Score": 400}},
        {{"Id": "{1}", "Name": " Jo ", "Score": 400}},
        {{"Id": "{2}", "Name": "Fay", "Score": 300}}
    ]}})",
                                              Id(1), Id(2), Id(3)));
    std::size_t dropped = 0;
    const auto entries = leaderboard::ReadEntries(node, &dropped);
    const std::vector<LeaderboardEntry> expected{{"Ann", 500}, {"Fay", 300}};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(dropped, 12u);

    for (const char* text : {R"([1,2])", R"("x")", R"({"Scores": {"Name": "Ann"}})", R"({"Scores": 5})"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(leaderboard::ReadEntries(json::parse(text)).empty());
        std::optional<json> stored = json::parse(text);
        ASSERT_TRUE(leaderboard::MergeScore(stored, Id(1), "Ann", 10)) << "a malformed node is replaced, not kept";
        EXPECT_EQ(leaderboard::ReadEntries(stored), (std::vector<LeaderboardEntry>{{"Ann", 10}}));
    }
}

// A row is a player's, whatever name it shows: a rename moves the name, not the row, and
// taking another player's name takes nothing of theirs.
TEST(Leaderboard, KeepsTheBestScoreOfEachPlayerUnderItsLatestName) {
    std::optional<json> node;
    EXPECT_TRUE(leaderboard::MergeScore(node, Id(1), "Ann", 500));
    EXPECT_TRUE(leaderboard::MergeScore(node, Id(2), "Bob", 700));
    EXPECT_FALSE(leaderboard::MergeScore(node, Id(1), "Ann", 400)) << "lower than Ann's best";
    EXPECT_FALSE(leaderboard::MergeScore(node, Id(1), "Ann", 500)) << "equal to Ann's best";
    EXPECT_TRUE(leaderboard::MergeScore(node, Id(1), "Anna", 400)) << "a rename shows at once";
    EXPECT_EQ(leaderboard::ReadEntries(node), (std::vector<LeaderboardEntry>{{"Bob", 700}, {"Anna", 500}}));
    EXPECT_TRUE(leaderboard::MergeScore(node, Id(3), "Bob", 100)) << "another player may go by Bob";
    EXPECT_EQ(leaderboard::ReadEntries(node),
              (std::vector<LeaderboardEntry>{{"Bob", 700}, {"Anna", 500}, {"Bob", 100}}));
    // A stored node holding one player twice shows only its best.
    const json twice = json::parse(fmt::format(
        R"({{"Scores": [{{"Id": "{0}", "Name": "Ann", "Score": 5}}, {{"Id": "{0}", "Name": "Ann", "Score": 50}}]}})", Id(1)));
    EXPECT_EQ(leaderboard::ReadEntries(twice), (std::vector<LeaderboardEntry>{{"Ann", 50}}));
}

TEST(Leaderboard, HoldsTheTopHundred) {
    std::optional<json> node;
    for (int i = 1; i <= 100; ++i) ASSERT_TRUE(leaderboard::MergeScore(node, Id(i), fmt::format("p{}", i), i * 10));
    EXPECT_FALSE(leaderboard::MergeScore(node, Id(500), "late", 9)) << "not above the lowest of a full board";
    EXPECT_TRUE(leaderboard::MergeScore(node, Id(500), "late", 11));
    const auto entries = leaderboard::ReadEntries(node);
    ASSERT_EQ(entries.size(), kLeaderboardSize);
    EXPECT_EQ(entries.front(), (LeaderboardEntry{"p100", 1000}));
    EXPECT_EQ(entries.back(), (LeaderboardEntry{"late", 11}));
    EXPECT_EQ(node->at("Scores").size(), kLeaderboardSize);
}

TEST(Leaderboard, ScoresUpToWhatAMatchCanPay) {
    const std::int64_t large = std::int64_t{5'000'000'000};  // beyond 32 bits
    std::optional<json> node;
    ASSERT_TRUE(leaderboard::MergeScore(node, Id(1), "Ann", large));
    ASSERT_TRUE(leaderboard::MergeScore(node, Id(2), "Bob", leaderboard::kMaxScore));
    for (const std::int64_t refused : {leaderboard::kMaxScore + 1, std::numeric_limits<std::int64_t>::max(),
                                       std::int64_t{0}, std::int64_t{-5}})
        EXPECT_FALSE(leaderboard::MergeScore(node, Id(3), "Cat", refused)) << refused;
    EXPECT_FALSE(leaderboard::MergeScore(node, "Cat", "Cat", 5)) << "not a player id";
    const json reread = json::parse(node->dump());
    EXPECT_EQ(leaderboard::ReadEntries(reread),
              (std::vector<LeaderboardEntry>{{"Bob", leaderboard::kMaxScore}, {"Ann", large}}));
}

TEST(Leaderboard, IdentifierMustBeOnePathSegment) {
    EXPECT_EQ(leaderboard::NodePath("best-payout"), "Leaderboards/best-payout");
    // An identifier that could add a path level or needs escaping gives an empty path, which
    // callers can tell from a real one.
    for (const char* bad : {"", "a/b", "..", "a b", "x%"}) EXPECT_EQ(leaderboard::NodePath(bad), "") << bad;
}

// A profile and the game services over the cloud database's embedded backend in a
// temporary folder.
class GameServicesTest : public ::testing::Test {
protected:
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
        fmt::format("hd-gs-{}-{}", ::testing::UnitTest::GetInstance()->current_test_info()->name(),
                    ::testing::UnitTest::GetInstance()->random_seed());
    SettingsStore settings;  // in memory: the player id
    Engine engine;
    AppContext context;

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        context.Attach(engine);
        engine.SetSettings(&settings);
        context.cloud = std::make_unique<cloud::CloudClient>("sqlite:" + (dir / "cloud.sqlite").string());
        context.SetProfile(std::make_unique<PlayerData>());
    }
    void TearDown() override {
        context.cloud.reset();
        std::filesystem::remove_all(dir);
    }
    // The leaderboard as `services` reads it once everything sent before is stored.
    std::optional<std::vector<LeaderboardEntry>> Leaderboard(GameServices& services) {
        std::optional<std::vector<LeaderboardEntry>> read;
        services.ReadLeaderBoard([&](bool ok, std::vector<LeaderboardEntry> e) {
            if (ok) read = std::move(e);
        });
        context.cloud->WaitForWorker();
        context.cloud->DeliverCompleted();
        return read;
    }
};

// Sign-in, submission and reading back.
TEST_F(GameServicesTest, SignedInPlayerSubmitsAndReadsBack) {
    GameServices services(context);
    context.profile->name = "";
    EXPECT_FALSE(services.Login()) << "no name yet";
    services.SendLeaderBoardScore(100, 0);  // dropped: not signed in
    context.profile->name = "Ann";
    ASSERT_TRUE(services.Login());
    services.SendLeaderBoardScore(std::int64_t{3'000'000'000}, 0);
    EXPECT_EQ(Leaderboard(services), (std::vector<LeaderboardEntry>{{"Ann", 3'000'000'000}}));
}

// The tutorial match is played before the player names themselves: its payout, dropped
// then, reaches the leaderboard once they sign in, and signing in again adds nothing.
TEST_F(GameServicesTest, BestPayoutFromBeforeTheNameIsSentAtSignIn) {
    context.profile->name = "";
    context.profile->best_payout = 23;
    {
        GameServices beforeTheName(context);
        EXPECT_FALSE(beforeTheName.Login());
    }
    context.profile->name = "Ann";
    for (int start = 0; start < 2; ++start) {  // two starts of the game, each signing in
        GameServices services(context);
        ASSERT_TRUE(services.Login());
        EXPECT_EQ(Leaderboard(services), (std::vector<LeaderboardEntry>{{"Ann", 23}})) << "start " << start;
    }
}

// A rename reaches the player's row with the next registration of the name: the row is
// the player's id, so the old name leaves the board and the new one shows the same best.
TEST_F(GameServicesTest, RenameMovesThePlayersRowToTheNewName) {
    GameServices services(context);
    context.sendLeaderBoardScore = [&](std::int64_t score, int type) { services.SendLeaderBoardScore(score, type); };
    context.profile->name = "Ann";
    context.profile->best_payout = 700;
    ASSERT_TRUE(services.Login());
    EXPECT_EQ(Leaderboard(services), (std::vector<LeaderboardEntry>{{"Ann", 700}}));
    context.profile->name = "Anna";
    RegisterName(context);
    context.cloud->WaitForWorker();
    context.cloud->DeliverCompleted();  // the registration, which sends the best payout again
    EXPECT_EQ(Leaderboard(services), (std::vector<LeaderboardEntry>{{"Anna", 700}}));
    EXPECT_TRUE(leaderboard::IsPlayerId(settings.GetString(leaderboard::kPlayerIdKey)));
}

}  // namespace
}  // namespace hd
