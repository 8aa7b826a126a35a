/*
 * Drives the leaderboard functions directly on JSON nodes, then through GameServices with a
 * profile and a database in a temporary folder. In the first group `ReadEntries` turns a node into
 * a sorted list and `MergeScore` changes the node in place, returning whether it changed, so a
 * test can build a board call by call and read it back. In the second group a score passes from
 * the profile through `Login` or `SendLeaderBoardScore` to the cloud client. `Login` has to
 * succeed first, and the fixture's `Leaderboard` helper waits for the client before it returns
 * what was stored.
 */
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
#include "services/app_context.h"

namespace hd {
namespace {

using nlohmann::json;

TEST(Leaderboard, MalformedEntriesAndNodesAreIgnored) {
    // Ten entries, of which only Ann and Fay hold a non-empty string name and a positive integer
    // that fits 64 signed bits. Eve's score is the largest unsigned 64-bit value, so it is
    // dropped, not wrapped to -1.
    const json node = json::parse(R"({"Scores": [
        {"Name": "Ann", "Score": 500},
        {"Name": "Bob", "Score": -3},
        {"Name": "Cat", "Score": "900"},
        {"Name": "", "Score": 700},
        {"Name": 12, "Score": 700},
        {"Score": 800},
        "text",
        {"Name": "Dee", "Score": 1.5},
        {"Name": "Eve", "Score": 18446744073709551615},
        {"Name": "Fay", "Score": 300}
    ]})");
    std::size_t dropped = 0;
    const auto entries = leaderboard::ReadEntries(node, &dropped);
    const std::vector<LeaderboardEntry> expected{{"Ann", 500}, {"Fay", 300}};
    EXPECT_EQ(entries, expected);
    EXPECT_EQ(dropped, 8u);

    // In none of these is "Scores" an array inside an object. Reading gives an empty list, and
    // merging starts a new board that holds only the merged entry.
    for (const char* text : {R"([1,2])", R"("x")", R"({"Scores": {"Name": "Ann"}})", R"({"Scores": 5})"}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(leaderboard::ReadEntries(json::parse(text)).empty());
        std::optional<json> stored = json::parse(text);
        ASSERT_TRUE(leaderboard::MergeScore(stored, "Ann", 10)) << "a malformed node is replaced, not kept";
        EXPECT_EQ(leaderboard::ReadEntries(stored), (std::vector<LeaderboardEntry>{{"Ann", 10}}));
    }
}

TEST(Leaderboard, KeepsTheBestScoreOfEachPlayer) {
    std::optional<json> node;
    EXPECT_TRUE(leaderboard::MergeScore(node, "Ann", 500));
    EXPECT_TRUE(leaderboard::MergeScore(node, "Bob", 700));
    EXPECT_FALSE(leaderboard::MergeScore(node, "Ann", 400)) << "lower than Ann's best";
    // The name is trimmed before the lookup, and a tie is no improvement, so the call returns
    // false.
    EXPECT_FALSE(leaderboard::MergeScore(node, " Ann ", 500)) << "equal to Ann's best, same cleaned name";
    EXPECT_TRUE(leaderboard::MergeScore(node, "Ann", 900));
    EXPECT_EQ(leaderboard::ReadEntries(node), (std::vector<LeaderboardEntry>{{"Ann", 900}, {"Bob", 700}}));
    // A stored node holding one name twice shows only its best.
    const json twice = json::parse(R"({"Scores": [{"Name": "Ann", "Score": 5}, {"Name": "Ann", "Score": 50}]})");
    EXPECT_EQ(leaderboard::ReadEntries(twice), (std::vector<LeaderboardEntry>{{"Ann", 50}}));
}

TEST(Leaderboard, HoldsTheTopHundred) {
    std::optional<json> node;
    // Scores run from 10 for p1 to 1000 for p100, which fills the board. A newcomer with 10 only
    // ties p1 and is refused; 11 pushes p1 out and lands last, below p2 with 20.
    for (int i = 1; i <= 100; ++i) ASSERT_TRUE(leaderboard::MergeScore(node, fmt::format("p{}", i), i * 10));
    EXPECT_FALSE(leaderboard::MergeScore(node, "late", 10)) << "not above the lowest of a full board";
    EXPECT_TRUE(leaderboard::MergeScore(node, "late", 11));
    const auto entries = leaderboard::ReadEntries(node);
    ASSERT_EQ(entries.size(), kLeaderboardSize);
    EXPECT_EQ(entries.front(), (LeaderboardEntry{"p100", 1000}));
    EXPECT_EQ(entries.back(), (LeaderboardEntry{"late", 11}));
    EXPECT_EQ(node->at("Scores").size(), kLeaderboardSize);
}

TEST(Leaderboard, LargePayoutStaysAPositive64BitScore) {
    const std::int64_t large = std::int64_t{5'000'000'000};  // beyond 32 bits
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    std::optional<json> node;
    ASSERT_TRUE(leaderboard::MergeScore(node, "Ann", large));
    ASSERT_TRUE(leaderboard::MergeScore(node, "Bob", largest));
    // Going through text and back shows that the stored form keeps every digit. The largest 64-bit
    // value has no exact double, so a detour through floating point would change it.
    const json reread = json::parse(node->dump());
    EXPECT_EQ(leaderboard::ReadEntries(reread), (std::vector<LeaderboardEntry>{{"Bob", largest}, {"Ann", large}}));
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
    // Members are destroyed in reverse order, so the context goes before the engine it was
    // attached to.
    Engine engine;
    AppContext context;

    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        context.Attach(engine);
        // The folder has to exist by now, because SQLite creates a database file but not its
        // parent directories.
        context.cloud = std::make_unique<cloud::CloudClient>("sqlite:" + (dir / "cloud.sqlite").string());
        context.SetProfile(std::make_unique<PlayerData>());
    }
    void TearDown() override {
        // The client goes first, so that its database is no longer in use when the folder is
        // deleted.
        context.cloud.reset();
        std::filesystem::remove_all(dir);
    }
    // The leaderboard as `services` reads it once everything sent before is stored.
    std::optional<std::vector<LeaderboardEntry>> Leaderboard(GameServices& services) {
        // Stays empty when the read fails, so a failed read never equals an expected list, not
        // even an empty one. The callback writes to this local, which is why the completed
        // requests are delivered before the return.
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
    context.profile->AccountName = "";
    EXPECT_FALSE(services.Login()) << "no name yet";
    services.SendLeaderBoardScore(100, 0);  // dropped: not signed in
    context.profile->AccountName = "Ann";
    ASSERT_TRUE(services.Login());
    // Above 2,147,483,647, so a 32-bit score anywhere on the way would show up in the result.
    services.SendLeaderBoardScore(std::int64_t{3'000'000'000}, 0);
    EXPECT_EQ(Leaderboard(services), (std::vector<LeaderboardEntry>{{"Ann", 3'000'000'000}}));
}

// The tutorial match is played before the player names themselves: its payout, dropped
// then, reaches the leaderboard once they sign in, and signing in again adds nothing.
TEST_F(GameServicesTest, BestPayoutFromBeforeTheNameIsSentAtSignIn) {
    context.profile->AccountName = "";
    context.profile->best_payout = 23;
    {
        GameServices beforeTheName(context);
        EXPECT_FALSE(beforeTheName.Login());
    }
    context.profile->AccountName = "Ann";
    // The second sign-in offers 23 again. That equals Ann's stored best, so the board still has
    // one entry.
    for (int start = 0; start < 2; ++start) {  // two starts of the game, each signing in
        GameServices services(context);
        ASSERT_TRUE(services.Login());
        EXPECT_EQ(Leaderboard(services), (std::vector<LeaderboardEntry>{{"Ann", 23}})) << "start " << start;
    }
}

}  // namespace
}  // namespace hd
