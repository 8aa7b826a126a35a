// The cloud client: requests run on its worker, continuations only where and when the
// owner delivers them, a failing store reported (and opened again) rather than crashing,
// and a client destroyed with requests in flight.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/cloud/cloud_client.h"
#include "platform/cloud/sqlite_backend.h"
#include "platform/engine.h"
#include "scratch_folder.h"
#include "services/app_context.h"
#include "store_file.h"

namespace hd::test {
namespace {

using cloud::Backend;
using cloud::BackendError;
using cloud::CloudClient;
using cloud::ReadResult;
using cloud::TransactionReport;
using nlohmann::json;

// Adds `amount` to the node's "count".
cloud::TransactionHandler AddToCount(int amount) {
    return [amount](std::optional<json>& node) {
        if (!node) node = json{{"count", 0}};
        (*node)["count"] = (*node)["count"].get<int>() + amount;
        return true;
    };
}

class CloudClientTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    std::filesystem::path file = folder.path() / "cloud.sqlite";
    std::string location = "sqlite:" + file.string();
};

TEST_F(CloudClientTest, ContinuationsRunOnlyWhenDeliveredOnTheDeliveringThread) {
    CloudClient client(location);
    const std::thread::id owner = std::this_thread::get_id();
    std::vector<std::string> ran;
    std::vector<std::thread::id> threads;
    client.CheckDependencies([&](bool available, std::string why) {
        EXPECT_TRUE(available) << why;
        ran.push_back("check");
        threads.push_back(std::this_thread::get_id());
    });
    client.Transact("DeckData/RankRange_1/Stages/0", AddToCount(3), [&](TransactionReport report) {
        EXPECT_TRUE(report.committed) << report.error;
        ran.push_back("transact");
        threads.push_back(std::this_thread::get_id());
    });
    client.Read("DeckData/RankRange_1", [&](ReadResult result) {
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.value, (json{{"Stages", {{"0", {{"count", 3}}}}}}));
        ran.push_back("read");
        threads.push_back(std::this_thread::get_id());
    });
    client.Read("DeckData/RankRange_2", [&](ReadResult result) {
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_FALSE(result.value.has_value()) << "nothing there is no error";
        ran.push_back("read absent");
        threads.push_back(std::this_thread::get_id());
    });
    client.WaitForWorker();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the owner delivers";
    client.DeliverCompleted();
    EXPECT_EQ(ran, (std::vector<std::string>{"check", "transact", "read", "read absent"}));
    for (const auto& id : threads) EXPECT_EQ(id, owner);
    client.DeliverCompleted();
    EXPECT_EQ(ran.size(), 4u) << "each continuation runs once";
}

TEST_F(CloudClientTest, EngineFrameDeliversTheApplicationsContinuations) {
    Engine engine;
    AppContext context;
    context.Attach(engine);
    context.cloud = std::make_unique<CloudClient>(location);
    int delivered = 0;
    context.cloud->Transact("Stages/0", AddToCount(1), [&](TransactionReport report) {
        EXPECT_TRUE(report.committed) << report.error;
        ++delivered;
    });
    context.cloud->WaitForWorker();
    EXPECT_EQ(delivered, 0);
    engine.Frame(1.f / 60);
    EXPECT_EQ(delivered, 1);
}

TEST_F(CloudClientTest, DestroyedClientRunsNoContinuationAndStillWritesQueuedTransactions) {
    constexpr int kWrites = 50;
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        CloudClient client(location);
        for (int i = 0; i < kWrites; ++i) {
            client.Transact("Stages/0", AddToCount(1), [ran](TransactionReport) { ++*ran; });
            client.Read("Stages", [ran](ReadResult) { ++*ran; });
        }
        // Destroyed with most requests still queued, some completed and undelivered.
    }
    EXPECT_EQ(ran->load(), 0);
    auto store = cloud::OpenSqliteBackend(file);
    store->EnsureSchema();
    const auto node = store->ReadNode("Stages/0");
    ASSERT_TRUE(node.value.has_value());
    EXPECT_EQ(node.value->at("count"), kWrites) << "a turn's write is not lost by quitting";
}

TEST_F(CloudClientTest, ClientDestroyedWhileAHandlerRunsWaitsForIt) {
    std::atomic<bool> handlerStarted{false}, handlerFinished{false};
    std::thread destroyer;
    {
        auto client = std::make_unique<CloudClient>(location);
        std::mutex mu;
        std::condition_variable cv;
        bool release = false;
        client->Transact("Stages/0", [&](std::optional<json>& node) {
            {
                std::unique_lock lock(mu);
                handlerStarted = true;
                cv.notify_all();
                cv.wait(lock, [&] { return release; });
            }
            node = json{{"count", 1}};
            handlerFinished = true;
            return true;
        });
        {
            std::unique_lock lock(mu);
            cv.wait(lock, [&] { return handlerStarted.load(); });
            release = true;
        }
        cv.notify_all();
        client.reset();  // joins the worker: the handler's captures outlive it
        EXPECT_TRUE(handlerFinished);
    }
}

// Opens the SQLite store, failing as told first.
struct FlakyOpener {
    std::string file;
    std::shared_ptr<std::atomic<int>> opens = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> failFirst = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<Backend> operator()(const std::string&) const {
        if (opens->fetch_add(1) < failFirst->load()) throw BackendError("server unreachable");
        return cloud::OpenSqliteBackend(file);
    }
};

TEST_F(CloudClientTest, UnreachableStoreFailsEachRequestAndIsOpenedAgainLater) {
    FlakyOpener opener{file.string()};
    *opener.failFirst = 3;
    CloudClient client(location, opener);
    std::vector<std::string> errors;
    client.CheckDependencies([&](bool available, std::string why) {
        EXPECT_FALSE(available);
        errors.push_back(why);
    });
    client.Read("Stages", [&](ReadResult result) {
        EXPECT_FALSE(result.ok);
        EXPECT_FALSE(result.value.has_value());
        errors.push_back(result.error);
    });
    client.Transact("Stages/0", AddToCount(1), [&](TransactionReport report) {
        EXPECT_FALSE(report.committed);
        errors.push_back(report.error);
    });
    // The store answers again: later requests succeed.
    bool written = false;
    client.Transact("Stages/0", AddToCount(2), [&](TransactionReport report) {
        EXPECT_TRUE(report.committed) << report.error;
        written = true;
    });
    client.Read("Stages/0", [&](ReadResult result) {
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.value, (json{{"count", 2}}));
    });
    client.WaitForWorker();
    client.DeliverCompleted();
    EXPECT_EQ(errors, (std::vector<std::string>(3, "server unreachable")));
    EXPECT_TRUE(written);
    EXPECT_EQ(opener.opens->load(), 4) << "an open store is kept between requests";
}

// A store that fails its first read (a connection lost) and works after.
class FailsOnceBackend : public Backend {
public:
    explicit FailsOnceBackend(std::unique_ptr<Backend> inner, std::shared_ptr<std::atomic<bool>> failed)
        : inner_(std::move(inner)), failed_(std::move(failed)) {}
    void EnsureSchema() override { inner_->EnsureSchema(); }
    cloud::StoredNode ReadNode(const std::string& path) override { return inner_->ReadNode(path); }
    std::optional<json> ReadTree(const std::string& path, int maxDepth, std::vector<std::string>* skipped) override {
        if (!failed_->exchange(true)) throw BackendError("connection lost");
        return inner_->ReadTree(path, maxDepth, skipped);
    }
    WriteResult WriteNode(const std::string& path, const json& value, std::int64_t version) override {
        return inner_->WriteNode(path, value, version);
    }
    TransactionReport Transact(const std::string& path, const cloud::Change& change, int maxAttempts) override {
        return inner_->Transact(path, change, maxAttempts);
    }

private:
    std::unique_ptr<Backend> inner_;
    std::shared_ptr<std::atomic<bool>> failed_;
};

TEST_F(CloudClientTest, StoreThatFailsMidwayIsReportedThenReopened) {
    auto opens = std::make_shared<std::atomic<int>>(0);
    auto failed = std::make_shared<std::atomic<bool>>(false);
    const std::string path = file.string();
    CloudClient client(location, [=](const std::string&) -> std::unique_ptr<Backend> {
        ++*opens;
        return std::make_unique<FailsOnceBackend>(cloud::OpenSqliteBackend(path), failed);
    });
    std::vector<ReadResult> results;
    client.Transact("Stages/0", AddToCount(1));
    for (int i = 0; i < 2; ++i) client.Read("Stages", [&](ReadResult r) { results.push_back(std::move(r)); });
    client.WaitForWorker();
    client.DeliverCompleted();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_FALSE(results[0].ok);
    EXPECT_EQ(results[0].error, "connection lost");
    EXPECT_TRUE(results[1].ok) << results[1].error;
    EXPECT_EQ(results[1].value, (json{{"0", {{"count", 1}}}}));
    EXPECT_EQ(opens->load(), 2);
}

// A file that is not a database is copied aside, as the settings store does with its
// own, and the store starts afresh: the statistics are rebuilt by play.
TEST_F(CloudClientTest, DamagedSqliteFileIsCopiedAsideAndTheStoreStartsAfresh) {
    const std::string damaged(8192, 'x');
    WriteBytes(file, damaged);
    {
        CloudClient client(location);
        std::optional<TransactionReport> report;
        client.Transact("Stages/0", AddToCount(1), [&](TransactionReport r) { report = std::move(r); });
        client.WaitForWorker();
        client.DeliverCompleted();
        ASSERT_TRUE(report);
        EXPECT_TRUE(report->committed) << report->error;
    }
    std::filesystem::path copy = file;
    copy += ".damaged-1";
    ASSERT_TRUE(std::filesystem::exists(copy));
    EXPECT_TRUE(ReadBytes(copy) == damaged) << "the damaged file is kept as it was";
    EXPECT_EQ(cloud::OpenBackend(location)->ReadNode("Stages/0").value, (json{{"count", 1}}));
}

// While another connection holds the file's write lock, a queued transaction waits; the
// client's end waits for it at most about kQuitWait, then interrupts it.
TEST_F(CloudClientTest, QuittingWaitsForTheStoreAtMostAboutASecond) {
    cloud::OpenBackend(location)->EnsureSchema();
    ASSERT_EQ(RunSql(file, "SELECT 1"), "");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const auto start = std::chrono::steady_clock::now();
    {
        CloudClient client(location);
        client.Transact("Stages/0", AddToCount(1));
        client.Read("Stages", [](ReadResult) {});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the transaction is waiting for the lock
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_LT(waited, std::chrono::milliseconds(3000)) << "the lock is held for 5 s more";
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
}

TEST_F(CloudClientTest, UnusableSqliteFileIsAClearErrorAndIsLeftAsItWas) {
    ScratchFolder other;
    struct Case {
        const char* what;
        std::function<std::filesystem::path()> prepare;  // the file to open
        const char* mentions;
    };
    const Case cases[] = {
        {"folder missing", [&] { return other.path() / "missing" / "cloud.sqlite"; }, "cannot open"},
        {"a folder, not a file",
         [&] {
             const auto f = other.path() / "a_folder";
             std::filesystem::create_directory(f);
             return f;
         },
         "cannot open"},
        {"newer layout",
         [&] {
             const auto f = other.path() / "newer.sqlite";
             EXPECT_EQ(RunSql(f, "CREATE TABLE schema_version (id INTEGER PRIMARY KEY, version INTEGER NOT NULL);"
                                 "INSERT INTO schema_version VALUES (1, 99);"),
                       "");
             return f;
         },
         "newer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path target = c.prepare();
        CloudClient client("sqlite:" + target.string());
        std::vector<std::string> errors;
        client.CheckDependencies([&](bool available, std::string why) {
            EXPECT_FALSE(available);
            errors.push_back(why);
        });
        client.Read("Stages", [&](ReadResult result) {
            EXPECT_FALSE(result.ok);
            errors.push_back(result.error);
        });
        client.Transact("Stages/0", AddToCount(1), [&](TransactionReport report) {
            EXPECT_FALSE(report.committed);
            errors.push_back(report.error);
        });
        client.WaitForWorker();
        client.DeliverCompleted();
        ASSERT_EQ(errors.size(), 3u);
        for (const std::string& error : errors) EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
}

TEST(CloudLocation, UnknownOrEmptyLocationsAreRefused) {
    for (const char* location : {"", "sqlite:", "mysql://db", "/tmp/cloud.sqlite", "host=db password=secret"}) {
        SCOPED_TRACE(location);
        try {
            cloud::OpenBackend(location);
            ADD_FAILURE() << "opened";
        } catch (const BackendError& e) {
            EXPECT_EQ(std::string(e.what()).find("secret"), std::string::npos) << e.what();
        }
    }
}

TEST(CloudLocation, RedactedLocationHidesCredentials) {
    struct Case {
        const char* location;
        const char* redacted;
    };
    const Case cases[] = {
        {"sqlite:/data/cloud.sqlite", "sqlite:/data/cloud.sqlite"},
        {"postgresql://db.example:5432/hand", "postgresql://db.example:5432/hand"},
        {"postgresql://game:secret@db.example/hand", "postgresql://***@db.example/hand"},
        {"postgres://game:se/cr@et@db.example/hand", "postgres://***@db.example/hand"},
        {"postgresql://db.example/hand?password=secret&sslmode=require", "postgresql://db.example/hand?***"},
        {"postgresql://game@/hand?host=/run/postgresql", "postgresql://***@/hand?***"},
        {"host=db password=secret", "(a cloud location of unknown form)"},
    };
    for (const Case& c : cases) EXPECT_EQ(cloud::RedactedLocation(c.location), c.redacted) << c.location;
}

}  // namespace
}  // namespace hd::test
