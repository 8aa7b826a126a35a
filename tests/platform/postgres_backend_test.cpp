// The PostgreSQL backend on the throwaway server of the test run (support/postgres_server.h):
// the backend contract, the layout and its roles, what errors show, and the server going
// away and coming back under a backend and a client.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "cloud_contract.h"
#include "platform/cloud/cloud_client.h"
#include "platform/cloud/postgres_backend.h"
#include "platform/cloud/transaction.h"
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
                         ::testing::Values(ContractBackend{"Postgres", [] { return SharedPostgres().Location(); }},
                                           ContractBackend{"PostgresSerializable",
                                                           [] {
                                                               return SharedPostgres().Location() +
                                                                      "&options=-c%20default_transaction_isolation%3D"
                                                                      "serializable";
                                                           }}),
                         ContractBackendName);

// ---- helpers ---------------------------------------------------------------------------

// Runs SQL as the owner on `database` of the shared server; returns the server's
// complaint, empty on success.
std::string OwnerSql(const std::string& sql, const std::string& database = "handduel") {
    std::string location = SharedPostgres().Location();
    location.replace(location.find("@/handduel?"), std::string("@/handduel?").size(), "@/" + database + "?");
    PGconn* conn = PQconnectdb(location.c_str());
    std::string error;
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
    } else {
        PGresult* result = PQexec(conn, sql.c_str());
        if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
            error = PQerrorMessage(conn);
        PQclear(result);
    }
    PQfinish(conn);
    return error;
}

// A name of its own for each test process: databases and roles belong to the whole
// server, which the tests of a run share.
std::string Unique(const std::string& stem) { return stem + "_" + std::to_string(::getpid()); }

// A new empty database on the shared server; returns its location for the owner.
std::string FreshDatabase(const std::string& name) {
    EXPECT_EQ(OwnerSql("CREATE DATABASE " + name, "postgres"), "");
    std::string location = SharedPostgres().Location();
    location.replace(location.find("@/handduel?"), std::string("@/handduel?").size(), "@/" + name + "?");
    return location;
}

// The location of `database` as `user` with `password`.
std::string LocationAs(const std::string& user, const std::string& password, const std::string& database) {
    std::string location = SharedPostgres().Location(user, password);
    location.replace(location.find("@/handduel?"), std::string("@/handduel?").size(), "@/" + database + "?");
    return location;
}

std::unique_ptr<cloud::Backend> Connect(const std::string& location) {
    auto backend = cloud::OpenBackend(location);
    backend->EnsureSchema();
    return backend;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- layout and roles ------------------------------------------------------------------

// The game role of the README: reads, adds and updates nodes, nothing else, on tables the
// owner laid out with the README's statements.
TEST(PostgresBackendTest, GameRoleWithLeastPrivilegeWorksOnceTheOwnerLaidOutTheTables) {
    const std::string database = Unique("least_privilege");
    const std::string role = Unique("handduel_game");
    const std::string password = "game-role-password-7";
    FreshDatabase(database);
    ASSERT_EQ(OwnerSql("CREATE ROLE " + role + " LOGIN PASSWORD '" + password + "'"), "");
    ASSERT_EQ(OwnerSql("GRANT CONNECT ON DATABASE " + database + " TO " + role, "postgres"), "");
    ASSERT_EQ(OwnerSql("GRANT USAGE ON SCHEMA public TO " + role, database), "");

    // Before the tables exist the game role cannot make them, and says why.
    try {
        Connect(LocationAs(role, password, database));
        ADD_FAILURE() << "the game role laid out the tables";
    } catch (const BackendError& e) {
        EXPECT_TRUE(Contains(e.what(), "cannot lay out the cloud store")) << e.what();
        EXPECT_TRUE(Contains(e.what(), "permission denied")) << e.what();
        EXPECT_FALSE(Contains(e.what(), password)) << e.what();
    }

    for (const std::string& sql : {
             std::string("CREATE TABLE handduel_nodes (path TEXT COLLATE \"C\" PRIMARY KEY, value TEXT NOT NULL,"
                         " version BIGINT NOT NULL)"),
             std::string("CREATE TABLE handduel_schema (id INTEGER PRIMARY KEY CHECK (id = 1), version INTEGER NOT NULL)"),
             std::string("INSERT INTO handduel_schema (id, version) VALUES (1, 1)"),
             "GRANT SELECT ON handduel_schema TO " + role,
             "GRANT SELECT, INSERT, UPDATE ON handduel_nodes TO " + role,
         })
        ASSERT_EQ(OwnerSql(sql, database), "") << sql;

    auto game = Connect(LocationAs(role, password, database));
    const cloud::TransactionReport first = cloud::RunTransaction(*game, "DeckData/RankRange_1/Stages/0", [](auto& v) {
        v = json{{"count", 1}};
        return true;
    });
    EXPECT_TRUE(first.committed) << first.error;
    const cloud::TransactionReport second = cloud::RunTransaction(*game, "DeckData/RankRange_1/Stages/0", [](auto& v) {
        (*v)["count"] = 2;
        return true;
    });
    EXPECT_TRUE(second.committed) << second.error;
    EXPECT_EQ(game->ReadTree("DeckData"), (json{{"RankRange_1", {{"Stages", {{"0", {{"count", 2}}}}}}}}));

    // Nothing beyond that: no deleting, no changing the layout.
    const std::string gameLocation = LocationAs(role, password, database);
    PGconn* conn = PQconnectdb(gameLocation.c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    for (const char* sql : {"DELETE FROM handduel_nodes", "UPDATE handduel_schema SET version = 9",
                            "DROP TABLE handduel_nodes", "CREATE TABLE handduel_other (a INTEGER)"}) {
        PGresult* result = PQexec(conn, sql);
        EXPECT_EQ(PQresultStatus(result), PGRES_FATAL_ERROR) << sql;
        EXPECT_STREQ(PQresultErrorField(result, PG_DIAG_SQLSTATE), "42501") << sql;  // insufficient privilege
        PQclear(result);
    }
    PQfinish(conn);
}

TEST(PostgresBackendTest, FirstRunsAtOnceAllFindTheTablesLaidOut) {
    const std::string location = FreshDatabase(Unique("first_runs"));
    constexpr int kClients = 8;
    std::vector<std::string> errors(kClients);
    std::vector<std::unique_ptr<cloud::Backend>> backends;
    for (int i = 0; i < kClients; ++i) backends.push_back(cloud::OpenBackend(location));
    std::latch ready(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            ready.arrive_and_wait();  // start together
            try {
                backends[i]->EnsureSchema();
            } catch (const BackendError& e) {
                errors[i] = e.what();
            }
        });
    }
    for (auto& t : clients) t.join();
    for (int i = 0; i < kClients; ++i) EXPECT_EQ(errors[i], "") << "client " << i;
    EXPECT_EQ(backends[0]->WriteNode("a", json(1), 0), WriteResult::Written);
}

TEST(PostgresBackendTest, StoreOfANewerLayoutIsRefused) {
    const std::string database = Unique("newer_layout");
    const std::string location = FreshDatabase(database);
    Connect(location)->EnsureSchema();  // twice: the second finds it done
    ASSERT_EQ(OwnerSql("UPDATE handduel_schema SET version = 2", database), "");
    try {
        Connect(location);
        ADD_FAILURE() << "a newer layout was accepted";
    } catch (const BackendError& e) {
        EXPECT_TRUE(Contains(e.what(), "layout version 2, newer than this build knows (1)")) << e.what();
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
    auto store = Connect(LocationAs("handduel_owner", SharedPostgres().ownerPassword(), database));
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
    auto plain = Connect(SharedPostgres().Location());
    auto named = Connect(SharedPostgres().Location() + "&application_name=" + custom + "&connect_timeout=3");
    const std::string counts = "SELECT 1 FROM pg_stat_activity WHERE application_name = ";
    EXPECT_EQ(OwnerSql("DO $$ BEGIN IF NOT EXISTS (" + counts + "'handduel') THEN RAISE 'no default name'; END IF; END $$"), "");
    EXPECT_EQ(OwnerSql("DO $$ BEGIN IF NOT EXISTS (" + counts + "'" + custom + "') THEN RAISE 'no custom name'; END IF; END $$"),
              "");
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
