// Past one server, with Debian's own programs, each test starting and stopping its own
// servers (docs/DEPLOY.md says the same for a deployment):
//  - PgBouncer in transaction mode in front of PostgreSQL: 200 simulators share 20 server
//    connections and lose no merge;
//  - a primary and a streaming standby (pg_basebackup), reached through one multi-host
//    location: the primary stops while 8 simulators merge, the standby is promoted, the
//    merges go on on it within seconds, nothing committed is lost and every lost merge is
//    counted.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <iostream>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/cloud_setup_command.h"
#include "opponent/collective_deck.h"
#include "platform/cloud/cloud_client.h"
#include "platform/cloud/postgres_setup.h"
#include "support/pgbouncer.h"
#include "support/postgres_server.h"

namespace hd::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPlayer = "player";
constexpr const char* kPlayerPassword = "player-password-31";

// Runs `sql` as the owner on the server of `location`; the server's complaint, empty on success.
std::string Sql(const std::string& location, const std::string& sql) {
    PGconn* conn = PQconnectdb(location.c_str());
    std::string error;
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
    } else {
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
        PGresult* result = PQexec(conn, sql.c_str());
        if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
            error = PQerrorMessage(conn);
        PQclear(result);
    }
    PQfinish(conn);
    return error;
}

// The first value of a one-row query as the owner; -1 when it fails.
long long Number(const std::string& location, const std::string& sql) {
    PGconn* conn = PQconnectdb(location.c_str());
    long long value = -1;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* result = PQexec(conn, sql.c_str());
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0 && !PQgetisnull(result, 0, 0))
            value = std::atoll(PQgetvalue(result, 0, 0));
        PQclear(result);
    }
    PQfinish(conn);
    return value;
}

// The store laid out by its owner, and the game's login role, with its time limits kept
// on the role (a pooler does not pass them on from the client).
void SetUpStoreAndPlayer(const std::string& owner) {
    cloud::SetUpPostgresStore(owner, GameStoreRules());
    ASSERT_EQ(Sql(owner, std::string("CREATE ROLE ") + kPlayer + " LOGIN PASSWORD '" + kPlayerPassword +
                             "' IN ROLE handduel_game"),
              "");
    ASSERT_EQ(Sql(owner, std::string("ALTER ROLE ") + kPlayer +
                             " SET statement_timeout = '5s'; ALTER ROLE " + kPlayer + " SET lock_timeout = '2s'"),
              "");
}

// The sum of the counts of range 1's stage nodes, read as the owner.
long long MergedLineUps(const std::string& owner) {
    return Number(owner,
                  "SELECT coalesce(sum((value::jsonb ->> 'count')::bigint), 0) FROM handduel_nodes"
                  " WHERE path LIKE 'DeckData/RankRange_1/Stages/%'");
}

TEST(PgBouncerPooling, TwoHundredSimulatorsOverTwentyServerConnectionsLoseNothing) {
    constexpr int kSimulators = 200;
    constexpr int kMerges = 10;
    PostgresServerOptions serverOptions;
    serverOptions.maxConnections = 40;  // fewer than the simulators: only the pool gets them all in
    PostgresServer server(serverOptions);
    SetUpStoreAndPlayer(server.Location());
    PgBouncer bouncer(server, PgBouncerOptions{kPlayer, kPlayerPassword, "handduel", 20, 300});

    std::atomic<int> committed{0}, serverConnectionsSeen{0};
    std::vector<std::string> errors(kSimulators);
    std::vector<std::thread> simulators;
    for (int s = 0; s < kSimulators; ++s) {
        simulators.emplace_back([&, s] {
            cloud::CloudClient client(bouncer.Location());
            auto problems = std::make_shared<std::vector<std::string>>();
            for (int i = 0; i < kMerges; ++i) {
                const int stage = 1 + (s + i) % 4;
                client.Transact(statistics::StagePath(statistics::RangePath(1), stage),
                                statistics::StageMerge({{2, 9}, {1, 5}}, stage, problems),
                                [&, s](cloud::TransactionReport report) {
                                    if (report.committed) ++committed;
                                    else if (errors[static_cast<std::size_t>(s)].empty())
                                        errors[static_cast<std::size_t>(s)] = report.error;
                                });
            }
            client.WaitForWorker();
            client.DeliverCompleted();
        });
    }
    // While they run: the pool never holds more than its 20 server connections.
    for (int i = 0; i < 20; ++i) {
        const long long open = Number(server.Location(), std::string("SELECT count(*) FROM pg_stat_activity WHERE usename = '") +
                                                             kPlayer + "'");
        serverConnectionsSeen = std::max<int>(serverConnectionsSeen, static_cast<int>(open));
        std::this_thread::sleep_for(20ms);
    }
    for (auto& t : simulators) t.join();
    for (int s = 0; s < kSimulators; ++s) EXPECT_EQ(errors[static_cast<std::size_t>(s)], "") << "simulator " << s;
    EXPECT_EQ(committed.load(), kSimulators * kMerges);
    EXPECT_EQ(MergedLineUps(server.Location()), kSimulators * kMerges) << "a merge lost or doubled";
    EXPECT_LE(serverConnectionsSeen.load(), 20);
}

TEST(StandbyFailover, PromotedStandbyTakesTheMergesAndNothingCommittedIsLost) {
    constexpr int kSimulators = 8;
    PostgresServer primary;
    SetUpStoreAndPlayer(primary.Location());
    PostgresServerOptions standbyOptions;
    standbyOptions.standbyOf = &primary;
    PostgresServer standby(standbyOptions);
    // A commit returns once the standby has it: a failover loses nothing committed.
    ASSERT_EQ(Sql(primary.Location(), "ALTER SYSTEM SET synchronous_standby_names = '*'"), "");
    ASSERT_EQ(Sql(primary.Location(), "ALTER SYSTEM SET synchronous_commit = 'on'"), "");
    ASSERT_EQ(Sql(primary.Location(), "SELECT pg_reload_conf()"), "");
    for (int i = 0; i < 100 && Number(primary.Location(), "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'") < 1; ++i)
        std::this_thread::sleep_for(50ms);
    ASSERT_EQ(Number(primary.Location(), "SELECT count(*) FROM pg_stat_replication WHERE sync_state = 'sync'"), 1);

    // Both hosts in one location: writes where a primary answers, reads from the standby.
    const std::string location = std::string("postgresql://") + kPlayer + ":" + kPlayerPassword +
                                 "@/handduel?host=" + primary.folder().string() + "," + standby.folder().string() +
                                 "&port=" + std::to_string(primary.port()) + "," + std::to_string(standby.port()) +
                                 "&target_session_attrs=read-write&connect_timeout=2";

    std::atomic<bool> stop{false};
    std::atomic<int> submitted{0}, committed{0}, lost{0}, reads{0};
    std::atomic<std::int64_t> firstCommitAfterPromotion{0};
    std::atomic<std::int64_t> promotedAt{0};
    const auto epoch = std::chrono::steady_clock::now();
    auto now = [&] { return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - epoch).count(); };
    std::vector<std::thread> simulators;
    for (int s = 0; s < kSimulators; ++s) {
        simulators.emplace_back([&, s] {
            cloud::CloudClient client(location);
            auto problems = std::make_shared<std::vector<std::string>>();
            // Bounded: at most 2000 turns, or until told to stop.
            for (int i = 0; i < 2000 && !stop; ++i) {
                const int stage = 1 + (s + i) % 5;
                ++submitted;
                client.Transact(statistics::StagePath(statistics::RangePath(1), stage),
                                statistics::StageMerge({{3, 7}}, stage, problems), [&](cloud::TransactionReport report) {
                                    if (!report.committed) {
                                        ++lost;
                                        return;
                                    }
                                    ++committed;
                                    std::int64_t none = 0;
                                    if (promotedAt > 0) firstCommitAfterPromotion.compare_exchange_strong(none, now());
                                });
                if (i % 5 == 0)
                    client.Read(statistics::RangePath(1), [&](cloud::ReadResult r) { reads += r.ok; },
                                statistics::kRangeReadDepth);
                client.WaitForWorker();
                client.DeliverCompleted();
                std::this_thread::sleep_for(10ms);  // a turn's pace, roughly
            }
        });
    }
    std::this_thread::sleep_for(1s);
    // The simulators read the range from the standby (their writes go to the primary).
    EXPECT_GT(Number(standby.Location(), "SELECT count(*) FROM pg_stat_activity WHERE application_name = 'handduel'"), 0);
    std::cout << "[ failover ] stopping the primary at " << now() << " ms\n";
    primary.StopServer();
    std::cout << "[ failover ] stopped at " << now() << " ms\n";
    std::this_thread::sleep_for(500ms);  // merges meet no primary meanwhile
    standby.Promote();
    promotedAt = now();
    for (int i = 0; i < 300 && firstCommitAfterPromotion == 0; ++i) std::this_thread::sleep_for(50ms);
    std::this_thread::sleep_for(1s);
    stop = true;
    std::cout << "[ failover ] promoted at " << promotedAt << " ms, first commit after it at " << firstCommitAfterPromotion
              << " ms, stopped at " << now() << " ms\n";
    for (auto& t : simulators) t.join();
    std::cout << "[ failover ] joined at " << now() << " ms: " << committed << " merges committed, " << lost
              << " lost and counted, " << reads << " reads\n";

    EXPECT_EQ(committed + lost, submitted.load()) << "every merge either committed or counted as lost";
    EXPECT_GT(lost.load(), 0) << "the outage lost some merges (and said so)";
    ASSERT_GT(firstCommitAfterPromotion.load(), 0) << "no merge committed on the promoted standby";
    EXPECT_LT(firstCommitAfterPromotion - promotedAt, 10'000) << "merges resume within seconds";
    EXPECT_GT(reads.load(), 0);
    // A merge cut off by the primary's shutdown after its commit reached the standby is
    // counted lost by the game though stored: the store holds at least every committed
    // merge and at most the lost ones besides.
    const long long merged = MergedLineUps(standby.Location());
    EXPECT_GE(merged, committed.load()) << "a committed merge was lost in the failover";
    EXPECT_LE(merged, committed.load() + lost.load());
}

}  // namespace
}  // namespace hd::test
