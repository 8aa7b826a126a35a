// The cloud store under contention: line-ups merged per second into one hot stage node by
// 1, 4, 16 and 32 clients (each a thread with a connection of its own, running the game's
// merge with the game's own attempt limit: on PostgreSQL one call of the store's function,
// which locks the node), on the SQLite file and on a throwaway PostgreSQL server; beside
// them the server's own tool pgbench, running the same locking transaction (SELECT … FOR
// UPDATE of the node, then UPDATE) on the same server in the same run, as the yardstick.
//
//   handduel_bench --benchmark_filter=Cloud --benchmark_repetitions=3
//
// items_per_second: committed merges (or pgbench transactions) per second of wall time;
// lost: merges that gave up (must stay 0); retries_per_merge: attempts beyond the first.
// The PostgreSQL server commits durably (fsync on), as a real one does; SQLite runs in
// WAL mode with synchronous=NORMAL, the game's settings.
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/cloud_setup_command.h"
#include "opponent/collective_deck.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/postgres_setup.h"
#include "support/postgres_server.h"

namespace hd {
namespace {

enum class Store { SQLite, PostgreSQL };

// The stores of this run, made on first use and removed when the run ends.
class BenchStores {
public:
    ~BenchStores() {
        std::error_code ec;
        if (!sqliteFolder_.empty()) std::filesystem::remove_all(sqliteFolder_, ec);
    }

    // The location of `store`; empty with `error` set when it cannot be made.
    std::string Location(Store store, std::string& error) {
        std::lock_guard lock(mu_);
        try {
            if (store == Store::SQLite) {
                if (sqliteFolder_.empty()) {
                    std::string pattern = (std::filesystem::temp_directory_path() / "hd_bench_cloud_XXXXXX").string();
                    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a folder for the SQLite store");
                    sqliteFolder_ = pattern;
                }
                return "sqlite:" + (sqliteFolder_ / "cloud.sqlite3").string();
            }
            return Postgres().Location();
        } catch (const std::exception& e) {
            error = e.what();
            return {};
        }
    }

    test::PostgresServer& Postgres() {
        if (!postgres_) {
            test::PostgresServerOptions options;
            options.durable = true;
            options.maxConnections = 120;
            postgres_ = std::make_unique<test::PostgresServer>(options);
            cloud::SetUpPostgresStore(postgres_->Location(), GameStoreRules());
        }
        return *postgres_;
    }

private:
    std::mutex mu_;
    std::filesystem::path sqliteFolder_;
    std::unique_ptr<test::PostgresServer> postgres_;
};

BenchStores& Stores() {
    static BenchStores stores;
    return stores;
}

template <Store kStore>
void BM_CloudHotStageMerge(benchmark::State& state) {
    std::string error;
    const std::string location = Stores().Location(kStore, error);
    std::unique_ptr<cloud::Backend> backend;
    try {
        if (location.empty()) throw cloud::BackendError(error);
        backend = cloud::OpenBackend(location);
        backend->EnsureSchema();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    // One hot node, stage 20 of range 1, where every line-up below is plausible.
    constexpr int kStage = 20;
    const std::string path = statistics::StagePath(statistics::RangePath(1), kStage);
    const int t = state.thread_index();
    const std::vector<Hand> lineUp = {{4 + t % 3, 9 + t % 5}, {2, 11}, {1, 14 - t % 4}};
    auto problems = std::make_shared<std::vector<std::string>>();
    const cloud::Change change = statistics::StageMerge(lineUp, kStage, problems);
    std::int64_t attempts = 0, merges = 0, lost = 0;
    for (auto _ : state) {
        const cloud::TransactionReport report = backend->Transact(path, change);
        attempts += report.attempts;
        if (report.committed) ++merges;
        else ++lost;
    }
    state.SetItemsProcessed(merges);
    state.counters["retries_per_merge"] =
        benchmark::Counter(static_cast<double>(attempts - merges - lost), benchmark::Counter::kAvgIterations);
    state.counters["lost"] = benchmark::Counter(static_cast<double>(lost), benchmark::Counter::kDefaults);
}

BENCHMARK_TEMPLATE(BM_CloudHotStageMerge, Store::SQLite)
    ->Threads(1)->Threads(4)->Threads(16)->Threads(32)->MinTime(2.0)->UseRealTime();
BENCHMARK_TEMPLATE(BM_CloudHotStageMerge, Store::PostgreSQL)
    ->Threads(1)->Threads(4)->Threads(16)->Threads(32)->MinTime(2.0)->UseRealTime();

// pgbench: `clients` connections running, for two seconds, the locking transaction the
// store's merge runs on its node (a row of the node table, as the owner); its own count of
// transactions per second (excluding connection set-up) becomes items_per_second.
void BM_CloudPgbenchLockingTransaction(benchmark::State& state) {
    const int clients = static_cast<int>(state.range(0));
    test::PostgresServer* server = nullptr;
    std::string error;
    try {
        if (Stores().Location(Store::PostgreSQL, error).empty()) throw std::runtime_error(error);
        server = &Stores().Postgres();
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const std::string location = server->Location();
    PGconn* conn = PQconnectdb(location.c_str());
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);  // "already exists, skipping"
    PGresult* made = PQexec(conn,
                            "INSERT INTO handduel_nodes VALUES ('PgbenchHotNode', '{\"count\": 1}', 1)"
                            " ON CONFLICT (path) DO NOTHING");
    const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
    const std::string why = PQerrorMessage(conn);
    PQclear(made);
    PQfinish(conn);
    if (!ok) {
        state.SkipWithError(("cannot make pgbench's node: " + why).c_str());
        return;
    }
    const std::filesystem::path script = server->folder() / "hot_row.sql";
    std::ofstream(script) << "BEGIN;\n"
                             "SELECT value FROM handduel_nodes WHERE path = 'PgbenchHotNode' FOR UPDATE;\n"
                             "UPDATE handduel_nodes SET value = value, version = version + 1 WHERE path = 'PgbenchHotNode';\n"
                             "COMMIT;\n";
    const std::filesystem::path output = server->folder() / "pgbench.out";
    double tps = 0;
    for (auto _ : state) {
        const int status = server->RunProgram(
            "pgbench", {"-n", "-M", "extended", "-c", std::to_string(clients), "-j", std::to_string(clients), "-T", "2",
                        "-f", script.string(), location},
            output);
        std::ifstream in(output);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        std::smatch match;
        if (status != 0 || !std::regex_search(text, match, std::regex(R"(tps = ([0-9.]+) \(without initial)"))) {
            state.SkipWithError(("pgbench failed: " + text.substr(0, 500)).c_str());
            break;
        }
        tps = std::stod(match[1].str());
    }
    state.counters["items_per_second"] = tps;
}

BENCHMARK(BM_CloudPgbenchLockingTransaction)
    ->Arg(1)->Arg(4)->Arg(16)->Arg(32)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace hd
