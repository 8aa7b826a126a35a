// The cloud store under contention: line-ups merged per second into one hot stage node by
// 1, 8 and 32 clients (each a thread with a connection of its own, running the game's merge
// in an optimistic transaction), on the SQLite file and on a throwaway PostgreSQL server;
// beside them the server's own tool pgbench, doing a plain single-row update on the same
// server in the same run, as the yardstick of what the server can do.
//
//   handduel_bench --benchmark_filter=Cloud
//
// items_per_second: committed merges (or pgbench transactions) per second of wall time;
// reruns_per_merge: handler runs beyond the first, per committed merge. A merge is a read
// and a conditional update, so it costs at least two of pgbench's one-statement updates.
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

#include "opponent/collective_deck.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/transaction.h"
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
    // One hot node per case, so each starts from the same created node.
    const std::string path = "Bench" + std::to_string(state.threads()) + "/DeckData/RankRange_1/Stages/0";
    const int t = state.thread_index();
    const std::vector<Hand> lineUp = {{4 + t % 3, 9 + t % 5}, {2, 11}, {1, 14 - t % 4}};
    std::int64_t attempts = 0, merges = 0, failed = 0;
    for (auto _ : state) {
        const cloud::TransactionReport report = cloud::RunTransaction(
            *backend, path,
            [&](std::optional<nlohmann::json>& node) {
                std::vector<std::string> problems;
                statistics::MergeLineUp(node, lineUp, 20, problems);
                return true;
            },
            100'000);
        attempts += report.attempts;
        if (report.committed) ++merges;
        else ++failed;
    }
    state.SetItemsProcessed(merges);
    state.counters["reruns_per_merge"] =
        benchmark::Counter(static_cast<double>(attempts - merges - failed), benchmark::Counter::kAvgIterations);
    if (failed > 0) state.counters["failed"] = static_cast<double>(failed);
}

BENCHMARK_TEMPLATE(BM_CloudHotStageMerge, Store::SQLite)->Threads(1)->Threads(8)->Threads(32)->UseRealTime();
BENCHMARK_TEMPLATE(BM_CloudHotStageMerge, Store::PostgreSQL)->Threads(1)->Threads(8)->Threads(32)->UseRealTime();

// pgbench: `clients` connections updating one row for two seconds; its own count of
// transactions per second (excluding connection set-up) becomes items_per_second.
void BM_CloudPgbenchSingleRowUpdate(benchmark::State& state) {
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
                            "CREATE TABLE IF NOT EXISTS pgbench_hot_row (id INTEGER PRIMARY KEY, n BIGINT NOT NULL);"
                            "INSERT INTO pgbench_hot_row VALUES (1, 0) ON CONFLICT (id) DO NOTHING");
    const bool ok = PQresultStatus(made) == PGRES_COMMAND_OK;
    const std::string why = PQerrorMessage(conn);
    PQclear(made);
    PQfinish(conn);
    if (!ok) {
        state.SkipWithError(("cannot make pgbench's table: " + why).c_str());
        return;
    }
    const std::filesystem::path script = server->folder() / "hot_row.sql";
    std::ofstream(script) << "UPDATE pgbench_hot_row SET n = n + 1 WHERE id = 1;\n";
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

BENCHMARK(BM_CloudPgbenchSingleRowUpdate)->Arg(1)->Arg(8)->Arg(32)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
}  // namespace hd
