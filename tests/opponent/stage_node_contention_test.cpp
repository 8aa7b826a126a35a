// The game's merge of line-ups under contention, on each backend: 16 clients, each a
// connection of its own on a thread of its own, merge 200 line-ups each into one stage node
// through optimistic transactions. No line-up may be lost or merged twice: the stored node
// must be exactly, bit for bit, what merging the same line-ups one after the other in the
// order they committed gives. The handler's re-runs are counted and printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "opponent/collective_deck.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/cloud/transaction.h"
#include "support/postgres_server.h"

namespace hd::test {
namespace {

using nlohmann::json;

struct StoreCase {
    std::string name;
    std::function<std::string()> location;  // a store of its own for the test
};

std::string ScratchSqliteLocation() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hd_contention_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch folder");
    return "sqlite:" + pattern + "/cloud.sqlite";
}

class StageNodeContention : public ::testing::TestWithParam<StoreCase> {
protected:
    void TearDown() override {
        if (location_.rfind("sqlite:", 0) == 0) {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::path(location_.substr(7)).parent_path(), ec);
        }
    }
    std::string location_;
};

// Client c's line-up number i: one to seven hands, strongest first, varied so that the
// running means depend on every merge.
std::vector<Hand> LineUp(int client, int i) {
    std::vector<Hand> hands;
    const int size = 1 + (client + i) % statistics::kPositions;
    for (int k = 0; k < size; ++k) hands.push_back({(client * 7 + i * 3 + k) % 10, 2 + (client + 5 * i + k) % 13});
    std::sort(hands.begin(), hands.end(), [](const Hand& a, const Hand& b) { return a > b; });
    return hands;
}

TEST_P(StageNodeContention, SixteenClientsLoseNoLineUp) {
    constexpr int kClients = 16;
    constexpr int kLineUps = 200;
    location_ = GetParam().location();
    // A root of its own: the PostgreSQL tests of a run share one database.
    static std::atomic<int> runs{0};
    const std::string path =
        "Contention_" + std::to_string(::getpid()) + "_" + std::to_string(runs++) + "/DeckData/RankRange_1/Stages/0";
    cloud::OpenBackend(location_)->EnsureSchema();

    // order[n]: the line-up whose merge found count n, i.e. the (n + 1)-th to commit.
    std::vector<std::atomic<int>> order(kClients * kLineUps);
    for (auto& o : order) o = -1;
    std::atomic<int> attempts{0}, duplicates{0};
    std::vector<std::string> errors(kClients);
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            try {
                auto store = cloud::OpenBackend(location_);
                for (int i = 0; i < kLineUps; ++i) {
                    const std::vector<Hand> lineUp = LineUp(client, i);
                    int seenCount = 0;
                    const cloud::TransactionReport report = cloud::RunTransaction(
                        *store, path,
                        [&](std::optional<json>& node) {
                            seenCount = node ? node->at("count").get<int>() : 0;
                            std::vector<std::string> problems;
                            statistics::MergeLineUp(node, lineUp, problems);
                            return problems.empty();
                        },
                        100'000);
                    attempts += report.attempts;
                    if (!report.committed) {
                        if (errors[client].empty()) errors[client] = "not committed: " + report.error;
                        continue;
                    }
                    int expected = -1;
                    if (seenCount >= static_cast<int>(order.size()) ||
                        !order[static_cast<std::size_t>(seenCount)].compare_exchange_strong(expected, client * kLineUps + i))
                        ++duplicates;
                }
            } catch (const std::exception& e) {
                errors[client] = e.what();
            }
        });
    }
    for (auto& t : clients) t.join();
    for (int client = 0; client < kClients; ++client) EXPECT_EQ(errors[client], "") << "client " << client;
    EXPECT_EQ(duplicates.load(), 0) << "two merges committed on the same count";

    std::optional<json> serial;
    for (const auto& o : order) {
        ASSERT_GE(o.load(), 0) << "a count no merge committed on";
        std::vector<std::string> problems;
        statistics::MergeLineUp(serial, LineUp(o / kLineUps, o % kLineUps), problems);
    }
    const cloud::StoredNode stored = cloud::OpenBackend(location_)->ReadNode(path);
    ASSERT_TRUE(stored.value.has_value());
    EXPECT_EQ(stored.value->at("count"), kClients * kLineUps);
    EXPECT_EQ(*stored.value, *serial) << "the stored node is not the serial merge of the committed line-ups";
    EXPECT_EQ(stored.version, kClients * kLineUps);

    const int reruns = attempts.load() - kClients * kLineUps;
    std::cout << "[ contention ] " << GetParam().name << ": " << kClients << " clients x " << kLineUps
              << " line-ups into one stage node, handler re-runs on conflict: " << reruns << "\n";
    RecordProperty("handler_reruns", reruns);
}

std::string StoreCaseName(const ::testing::TestParamInfo<StoreCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(SQLite, StageNodeContention, ::testing::Values(StoreCase{"SQLite", ScratchSqliteLocation}),
                         StoreCaseName);
// On the throwaway server of the test run.
INSTANTIATE_TEST_SUITE_P(Postgres, StageNodeContention,
                         ::testing::Values(StoreCase{"Postgres", [] { return SharedPostgres().Location(); }}),
                         StoreCaseName);

}  // namespace
}  // namespace hd::test
