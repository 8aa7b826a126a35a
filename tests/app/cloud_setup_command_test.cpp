// `handduel cloud-setup`: the SQL it prints carries the game's own limits, a location that
// is not PostgreSQL is refused, and on a fresh database it lays out what the game needs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "app/cloud_setup_command.h"
#include "opponent/collective_deck.h"
#include "platform/cloud/cloud_backend.h"
#include "support/game_store.h"

namespace hd {
namespace {

TEST(CloudSetupCommand, PrintsTheSqlWithTheGamesLimitsAndRefusesOtherStores) {
    std::ostringstream out, err;
    ASSERT_EQ(RunCloudSetupCommand("", true, out, err), 0) << err.str();
    const std::string sql = out.str();
    for (const char* part : {"CREATE TABLE IF NOT EXISTS public.handduel_nodes", "SECURITY DEFINER",
                             "FUNCTION public.handduel_apply", "CREATE ROLE handduel_game NOLOGIN",
                             "(1, '{10,10,8,4,2,-1,-1}')", "least(n, 100)"})
        EXPECT_NE(sql.find(part), std::string::npos) << part;
    // The table of bounds ends where every position allows the top rank.
    const cloud::StoreRules rules = GameStoreRules();
    ASSERT_FALSE(rules.maxRank.empty());
    for (float r : rules.maxRank.back()) EXPECT_EQ(r, statistics::kMaxRank);
    for (int i = 0; i < statistics::kPositions; ++i)
        EXPECT_EQ(rules.maxRank.front()[static_cast<std::size_t>(i)], static_cast<float>(statistics::PlausibleRank(1, i)));

    std::ostringstream out2, err2;
    EXPECT_EQ(RunCloudSetupCommand("sqlite:/tmp/x.sqlite", false, out2, err2), 2);
    EXPECT_NE(err2.str().find("expected a postgresql:// URL"), std::string::npos) << err2.str();
}

TEST(CloudSetupCommand, LaysOutAFreshPostgresDatabase) {
    const std::string location = test::FreshGameDatabase("cloud_setup_" + std::to_string(::getpid()), false);
    std::ostringstream out, err;
    ASSERT_EQ(RunCloudSetupCommand(location, false, out, err), 0) << err.str();
    EXPECT_EQ(out.str().find(location), std::string::npos) << "the location is shown redacted";
    EXPECT_NE(out.str().find("handduel_game"), std::string::npos);
    auto store = cloud::OpenBackend(location);
    EXPECT_NO_THROW(store->EnsureSchema());
}

}  // namespace
}  // namespace hd
