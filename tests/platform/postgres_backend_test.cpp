// The PostgreSQL backend on the throwaway server of the test run (support/postgres_server.h):
// the backend contract, the layout and its roles, what errors show, and the server going
// away and coming back under a backend and a client.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <chrono>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cloud_contract.h"
#include "platform/cloud/cloud_client.h"
#include "platform/cloud/postgres_backend.h"
#include "platform/cloud/transaction.h"
#include "app/cloud_setup_command.h"
#include "opponent/collective_deck.h"
#include "services/game_services.h"
#include "support/game_store.h"
#include "support/postgres_server.h"

namespace hd::test {
namespace {

using cloud::BackendError;
using nlohmann::json;
using WriteResult = cloud::Backend::WriteResult;

// Twice: as a PostgreSQL server runs by default, and with every transaction serializable,
// as distributed engines run them, which report a write that lost a race as a
// serialization failure (SQLSTATE 40001) instead of changing no row.
INSTANTIATE_TEST_SUITE_P(Postgres, CloudContract,
                         ::testing::Values(ContractBackend{"Postgres",
                                                           [] {
                                                               SetUpGameStore(SharedPostgres().Location());
                                                               return SharedPostgres().Location();
                                                           }},
                                           ContractBackend{"PostgresSerializable",
                                                           [] {
                                                               SetUpGameStore(SharedPostgres().Location());
                                                               return SharedPostgres().Location() +
                                                                      "&options=-c%20default_transaction_isolation%3D"
                                                                      "serializable";
                                                           }}),
                         ContractBackendName);

// ---- helpers ---------------------------------------------------------------------------

// A name of its own for each test process: databases and roles belong to the whole
// server, which the tests of a run share.
std::string Unique(const std::string& stem) { return stem + "_" + std::to_string(::getpid()); }

std::unique_ptr<cloud::Backend> Connect(const std::string& location) {
    auto backend = cloud::OpenBackend(location);
    backend->EnsureSchema();
    return backend;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- layout and roles ------------------------------------------------------------------

// The game's role (a login role in "handduel_game") can only call the game's functions:
// every change it makes is checked by the store, and it cannot write, or even read, a
// table directly. Before the owner set the store up, it is told so.
TEST(PostgresBackendTest, GameRoleCanOnlyCallTheGamesFunctions) {
    const std::string database = Unique("least_privilege");
    const std::string role = Unique("player");
    const std::string password = "game-role-password-7";
    FreshGameDatabase(database, false);
    OwnerSql("DROP ROLE IF EXISTS " + role, "postgres");
    ASSERT_EQ(OwnerSql("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'handduel_game') THEN"
                       " CREATE ROLE handduel_game NOLOGIN; END IF; END $$",
                       "postgres"),
              "");
    ASSERT_EQ(OwnerSql("CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "' IN ROLE handduel_game", "postgres"), "");
    const std::string game = DatabaseLocation(database, role, password);
    try {
        Connect(game);
        ADD_FAILURE() << "a store that is not set up was taken";
    } catch (const BackendError& e) {
        EXPECT_TRUE(Contains(e.what(), "not set up")) << e.what();
        EXPECT_FALSE(Contains(e.what(), password)) << e.what();
    }
    SetUpGameStore(DatabaseLocation(database));

    auto store = Connect(game);
    auto problems = std::make_shared<std::vector<std::string>>();
    const std::string stage = "DeckData/RankRange_1/Stages/0";
    for (int i = 0; i < 2; ++i) {
        const cloud::TransactionReport merged = store->Transact(stage, statistics::StageMerge({{2, 9}}, 1, problems));
        EXPECT_TRUE(merged.committed) << merged.error;
    }
    const auto tree = store->ReadTree("DeckData/RankRange_1");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->at("Stages").at("0").at("count"), 2);

    // What the store refuses: a line-up no player can hold, a node that is not the game's,
    // an operation that is not one, a score no match pays; and any change of its own.
    struct Refused {
        const char* what;
        std::string path;
        cloud::Change change;
    };
    const Refused refused[] = {
        {"seven hands at stage 1", stage, statistics::StageMerge(std::vector<Hand>(7, Hand{1, 14}), 1, problems)},
        {"merge outside the statistics", "Leaderboards/x", statistics::StageMerge({{2, 9}}, 1, problems)},
        {"unknown operation", stage, cloud::Change{"drop_everything", json::object(), {}}},
        {"score above the payout bound", "Leaderboards/ranking",
         leaderboard::ScoreChange(std::string(32, 'a'), "Ann", leaderboard::kMaxScore + 1)},
        {"score with a forged player id", "Leaderboards/ranking", cloud::Change{"submit_score",
                                                                                 {{"player", "Ann"}, {"name", "Ann"}, {"score", 5}},
                                                                                 {}}},
        {"a change of its own", stage, cloud::Change{{}, {}, [](std::optional<json>& v) {
                                                         v = json{{"count", 1}};
                                                         return true;
                                                     }}},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        const cloud::TransactionReport report = store->Transact(r.path, r.change);
        EXPECT_FALSE(report.committed);
        EXPECT_FALSE(report.error.empty());
    }
    EXPECT_EQ(store->ReadTree("DeckData/RankRange_1")->at("Stages").at("0").at("count"), 2) << "nothing changed";
    EXPECT_FALSE(store->ReadTree("Leaderboards").has_value());

    PGconn* conn = PQconnectdb(game.c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    for (const char* sql : {"INSERT INTO handduel_nodes VALUES ('DeckData/RankRange_1/Stages/1', '{}', 1)",
                            "UPDATE handduel_nodes SET value = '{}'", "DELETE FROM handduel_nodes",
                            "SELECT * FROM handduel_nodes", "UPDATE handduel_schema SET version = 9",
                            "DELETE FROM handduel_stage_bounds", "DROP TABLE handduel_nodes",
                            "CREATE TABLE handduel_other (a INTEGER)",
                            "SELECT public.handduel_merge_lineup('{}', '{\"hands\": []}', 1)"}) {
        PGresult* result = PQexec(conn, sql);
        EXPECT_EQ(PQresultStatus(result), PGRES_FATAL_ERROR) << sql;
        EXPECT_STREQ(PQresultErrorField(result, PG_DIAG_SQLSTATE), "42501") << sql;  // insufficient privilege
        PQclear(result);
    }
    PQfinish(conn);
}

TEST(PostgresBackendTest, SetUpTwiceAndStoreOfANewerLayoutIsRefused) {
    const std::string database = Unique("newer_layout");
    const std::string location = FreshGameDatabase(database);
    cloud::SetUpPostgresStore(location, GameStoreRules());  // again: it changes nothing
    Connect(location);
    ASSERT_EQ(OwnerSql("UPDATE handduel_schema SET version = 99", database), "");
    try {
        Connect(location);
        ADD_FAILURE() << "a newer layout was accepted";
    } catch (const BackendError& e) {
        EXPECT_TRUE(Contains(e.what(), "layout version 99, newer than this build knows (2)")) << e.what();
    }
}

// In a database whose collation is not byte order (ICU's root locale sorts symbols such as
// "%" and "+" between "/" and "0"), a subtree still holds only the nodes below it: the path
// column compares bytes.
TEST(PostgresBackendTest, SubtreesKeepApartWhateverTheDatabaseCollation) {
    const std::string database = Unique("icu_collation");
    const std::string made =
        OwnerSql("CREATE DATABASE " + database + " TEMPLATE template0 LOCALE_PROVIDER icu ICU_LOCALE 'und'", "postgres");
    // Servers before version 15, or built without ICU, have no such collation to test with.
    if (Contains(made, "ICU is not supported") || Contains(made, "locale_provider")) GTEST_SKIP() << made;
    ASSERT_EQ(made, "");
    SetUpGameStore(DatabaseLocation(database));
    auto store = Connect(DatabaseLocation(database));
    for (const char* sibling : {"Stages%", "Stages+1", "Stages=", "Stages~", "Stages$", "Stages|", "StagesA", "Stages-1"})
        ASSERT_EQ(store->WriteNode(sibling, json(sibling), 0), WriteResult::Written) << sibling;
    ASSERT_EQ(store->WriteNode("Stages", json{{"count", 0}}, 0), WriteResult::Written);
    ASSERT_EQ(store->WriteNode("Stages/0", json{{"count", 1}}, 0), WriteResult::Written);
    ASSERT_EQ(store->WriteNode("Stages/1/x", json(2), 0), WriteResult::Written);
    EXPECT_EQ(store->ReadTree("Stages"), (json{{"count", 0}, {"0", {{"count", 1}}}, {"1", {{"x", 2}}}}));
    EXPECT_EQ(store->ReadTree("Stages/1"), (json{{"x", 2}}));
}

// The backend's own connection settings (time limits, its application name) are defaults:
// what the location says wins.
TEST(PostgresBackendTest, LocationSettingsWinOverTheBackendsDefaults) {
    const std::string custom = Unique("custom_name");
    SetUpGameStore(SharedPostgres().Location());
    auto plain = Connect(SharedPostgres().Location());
    auto named = Connect(SharedPostgres().Location() + "&application_name=" + custom + "&connect_timeout=3");
    const std::string counts = "SELECT 1 FROM pg_stat_activity WHERE application_name = ";
    EXPECT_EQ(OwnerSql("DO $$ BEGIN IF NOT EXISTS (" + counts + "'handduel') THEN RAISE 'no default name'; END IF; END $$"), "");
    EXPECT_EQ(OwnerSql("DO $$ BEGIN IF NOT EXISTS (" + counts + "'" + custom + "') THEN RAISE 'no custom name'; END IF; END $$"),
              "");
}

// Another session holding a stage node's row lock (a stuck client, a long manual query)
// bounds what it costs the game: the merge gives up at the lock timeout and says so, and
// a client quitting with a merge queued waits about a second, not for the lock.
TEST(PostgresBackendTest, HeldRowLockBoundsTheMergeAndQuitting) {
    const std::string database = Unique("held_lock");
    const std::string location = FreshGameDatabase(database);
    const std::string path = "DeckData/RankRange_1/Stages/0";
    auto problems = std::make_shared<std::vector<std::string>>();
    ASSERT_TRUE(Connect(location)->Transact(path, statistics::StageMerge({{2, 9}}, 1, problems)).committed);

    PGconn* holder = PQconnectdb(location.c_str());
    ASSERT_EQ(PQstatus(holder), CONNECTION_OK);
    PQclear(PQexec(holder, "BEGIN"));
    PQclear(PQexec(holder, ("SELECT * FROM handduel_nodes WHERE path = '" + path + "' FOR UPDATE").c_str()));

    const auto start = std::chrono::steady_clock::now();
    const cloud::TransactionReport blocked = Connect(location)->Transact(path, statistics::StageMerge({{2, 9}}, 1, problems));
    EXPECT_FALSE(blocked.committed);
    EXPECT_TRUE(Contains(blocked.error, "lock timeout")) << blocked.error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "the 2 s lock timeout";

    const auto quitting = std::chrono::steady_clock::now();
    {
        cloud::CloudClient client(location);
        client.CheckDependencies([](bool, std::string) {});
        client.WaitForWorker();
        client.Transact(path, statistics::StageMerge({{2, 9}}, 1, problems));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - quitting, std::chrono::milliseconds(1800));
    PQclear(PQexec(holder, "ROLLBACK"));
    PQfinish(holder);
    EXPECT_EQ(Connect(location)->ReadTree(path)->at("count"), 1) << "nothing merged while the lock was held";
}

// ---- what errors show ------------------------------------------------------------------

TEST(PostgresBackendTest, ErrorsNameTheStoreWithoutItsCredentials) {
    const std::string secret = "Pa55-word-never-shown";
    const PostgresServer& server = SharedPostgres();
    const std::string socketQuery = "?host=" + server.folder().string() + "&port=" + std::to_string(server.port());
    struct Case {
        const char* what;
        std::string location;
        const char* expected;
    };
    const Case cases[] = {
        {"malformed location", "postgresql://handduel_owner:" + secret + "%ZZ@/handduel" + socketQuery,
         "not a valid PostgreSQL connection URI"},
        {"wrong password", "postgresql://handduel_owner:" + secret + "@/handduel" + socketQuery,
         "password authentication failed"},
        {"password in the query", "postgresql:///handduel" + socketQuery + "&user=handduel_owner&password=" + secret,
         "password authentication failed"},
        {"no such database", "postgres://handduel_owner:" + server.ownerPassword() + "@/no_such_database" + socketQuery,
         "does not exist"},
        {"no server", "postgresql://handduel_owner:" + secret + "@/handduel?host=/nonexistent&port=1",
         "cannot connect to the cloud store"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            cloud::OpenBackend(c.location)->EnsureSchema();
            ADD_FAILURE() << "no error";
        } catch (const BackendError& e) {
            const std::string message = e.what();
            EXPECT_TRUE(Contains(message, c.expected)) << message;
            EXPECT_FALSE(Contains(message, secret)) << message;
            EXPECT_FALSE(Contains(message, server.ownerPassword())) << message;
            EXPECT_FALSE(Contains(message, c.location)) << message;
        }
    }
}

// ---- the server going away -------------------------------------------------------------

// Restarts the shared server if a test stopped it and failed before starting it again.
class PostgresFaultTest : public ::testing::Test {
protected:
    void SetUp() override { SetUpGameStore(SharedPostgres().Location()); }
    void TearDown() override {
        if (!SharedPostgres().running()) SharedPostgres().StartServer();
    }
    std::string Path(const std::string& relative) const { return Unique("Faults") + "/" + relative; }

    static void Increment(std::optional<json>& value) {
        if (!value) value = json{{"count", 0}};
        (*value)["count"] = (*value)["count"].get<int>() + 1;
    }
};

TEST_F(PostgresFaultTest, StoppedServerFailsEachCallAndTheSameBackendWorksOnceItIsBack) {
    PostgresServer& server = SharedPostgres();
    auto store = Connect(server.Location());
    const std::string path = Path("stopped/Stages/0");
    ASSERT_EQ(store->WriteNode(path, json{{"count", 1}}, 0), WriteResult::Written);

    server.StopServer();
    EXPECT_THROW(store->ReadNode(path), BackendError);
    EXPECT_THROW(store->ReadTree(path), BackendError);
    EXPECT_THROW(store->WriteNode(path, json{{"count", 9}}, 1), BackendError);
    const cloud::TransactionReport whileDown = cloud::RunTransaction(*store, path, [](auto& v) {
        Increment(v);
        return true;
    });
    EXPECT_FALSE(whileDown.committed);
    EXPECT_TRUE(Contains(whileDown.error, "cloud store")) << whileDown.error;
    EXPECT_FALSE(Contains(whileDown.error, server.ownerPassword())) << whileDown.error;

    server.StartServer();
    const cloud::TransactionReport afterwards = cloud::RunTransaction(*store, path, [](auto& v) {
        Increment(v);
        return true;
    });
    EXPECT_TRUE(afterwards.committed) << afterwards.error;
    EXPECT_EQ(afterwards.attempts, 1);
    const cloud::StoredNode node = store->ReadNode(path);
    EXPECT_EQ(node.value, (json{{"count", 2}}));
    EXPECT_EQ(node.version, 2);
}

// A restart between two calls is noticed by the next read, which goes to a new
// connection at once: a player's first turn after it is not lost.
TEST_F(PostgresFaultTest, RestartBetweenCallsCostsNoTransaction) {
    PostgresServer& server = SharedPostgres();
    auto store = Connect(server.Location());
    const std::string path = Path("restarted/Stages/0");
    ASSERT_EQ(store->WriteNode(path, json{{"count", 1}}, 0), WriteResult::Written);
    server.StopServer();
    server.StartServer();
    const cloud::TransactionReport report = cloud::RunTransaction(*store, path, [](auto& v) {
        Increment(v);
        return true;
    });
    EXPECT_TRUE(report.committed) << report.error;
    EXPECT_EQ(store->ReadNode(path).value, (json{{"count", 2}}));
}

TEST_F(PostgresFaultTest, ServerStoppedInTheMiddleOfATransactionWritesNothing) {
    PostgresServer& server = SharedPostgres();
    auto store = Connect(server.Location());
    const std::string path = Path("middle/Stages/0");
    ASSERT_EQ(store->WriteNode(path, json{{"count", 1}}, 0), WriteResult::Written);
    // Between the transaction's read and its write.
    const cloud::TransactionReport report = cloud::RunTransaction(*store, path, [&](auto& v) {
        server.StopServer();
        Increment(v);
        return true;
    });
    EXPECT_FALSE(report.committed);
    EXPECT_EQ(report.attempts, 1);
    EXPECT_FALSE(report.error.empty());

    server.StartServer();
    const cloud::StoredNode node = store->ReadNode(path);
    EXPECT_EQ(node.value, (json{{"count", 1}}));
    EXPECT_EQ(node.version, 1);
    const cloud::TransactionReport next = cloud::RunTransaction(*store, path, [](auto& v) {
        Increment(v);
        return true;
    });
    EXPECT_TRUE(next.committed) << next.error;
    EXPECT_EQ(store->ReadNode(path).value, (json{{"count", 2}}));
}

// The client the game uses: reads and transactions report the stopped server through
// their continuations, and the same client carries on when it is back.
TEST_F(PostgresFaultTest, ClientReportsTheStoppedServerAndCarriesOnWhenItIsBack) {
    PostgresServer& server = SharedPostgres();
    const std::string path = Path("client/Stages/0");
    cloud::CloudClient client(server.Location());
    std::vector<cloud::ReadResult> reads;
    std::vector<cloud::TransactionReport> transactions;
    auto read = [&] { client.Read(path, [&](cloud::ReadResult r) { reads.push_back(std::move(r)); }); };
    auto transact = [&] {
        client.Transact(path, [](std::optional<json>& v) {
            Increment(v);
            return true;
        }, [&](cloud::TransactionReport r) { transactions.push_back(std::move(r)); });
    };
    auto settle = [&] {
        client.WaitForWorker();
        client.DeliverCompleted();
    };

    transact();
    settle();
    ASSERT_EQ(transactions.size(), 1u);
    EXPECT_TRUE(transactions[0].committed) << transactions[0].error;

    server.StopServer();
    read();
    transact();
    settle();
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_FALSE(reads[0].ok);
    EXPECT_FALSE(reads[0].error.empty());
    EXPECT_FALSE(Contains(reads[0].error, server.ownerPassword())) << reads[0].error;
    ASSERT_EQ(transactions.size(), 2u);
    EXPECT_FALSE(transactions[1].committed);

    server.StartServer();
    transact();
    read();
    settle();
    ASSERT_EQ(transactions.size(), 3u);
    EXPECT_TRUE(transactions[2].committed) << transactions[2].error;
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_TRUE(reads[1].ok) << reads[1].error;
    EXPECT_EQ(reads[1].value, (json{{"count", 2}}));
}

}  // namespace
}  // namespace hd::test
