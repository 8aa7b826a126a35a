// The game's merge of line-ups under contention, on each backend: 32 clients, each a
// connection of its own on a thread of its own, merge 40 line-ups each into one stage node
// with the game's own attempt limit (on PostgreSQL through the store's function, as the
// game's role does). No line-up may be lost or merged twice: every merge commits, and the
// node's count and version say exactly how many were merged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "opponent/collective_deck.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/scratch_folder.h"
#include "support/game_store.h"
#include "support/postgres_server.h"

namespace hd::test {
namespace {

using nlohmann::json;

struct StoreCase {
    std::string name;
    std::function<std::string(const std::filesystem::path& scratch)> location;  // a store of its own
};

// Client c's line-up number i: one to seven hands, strongest first, plausible at stage 20.
std::vector<Hand> LineUp(int client, int i) {
    std::vector<Hand> hands;
    const int size = 1 + (client + i) % statistics::kPositions;
    for (int k = 0; k < size; ++k) hands.push_back({(client * 7 + i * 3 + k) % 10, 2 + (client + 5 * i + k) % 13});
    std::sort(hands.begin(), hands.end(), [](const Hand& a, const Hand& b) { return a > b; });
    return hands;
}

class StageNodeContention : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StageNodeContention, ThirtyTwoClientsLoseNoLineUp) {
    constexpr int kClients = 32;
    constexpr int kLineUps = 40;
    constexpr int kStage = 20;
    ScratchFolder scratch;
    const std::string location = GetParam().location(scratch.path());
    const std::string path = "DeckData/RankRange_1/Stages/" + std::to_string(kStage - 1);
    cloud::OpenBackend(location)->EnsureSchema();

    std::atomic<int> attempts{0}, mostAttempts{0};
    std::vector<std::string> errors(kClients);
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            try {
                auto store = cloud::OpenBackend(location);
                auto problems = std::make_shared<std::vector<std::string>>();
                for (int i = 0; i < kLineUps; ++i) {
                    const cloud::TransactionReport report =
                        store->Transact(path, statistics::StageMerge(LineUp(client, i), kStage, problems));
                    attempts += report.attempts;
                    for (int most = mostAttempts.load();
                         report.attempts > most && !mostAttempts.compare_exchange_weak(most, report.attempts);) {
                    }
                    if (!report.committed && errors[client].empty()) errors[client] = "not committed: " + report.error;
                }
            } catch (const std::exception& e) {
                errors[client] = e.what();
            }
        });
    }
    for (auto& t : clients) t.join();
    for (int client = 0; client < kClients; ++client) EXPECT_EQ(errors[client], "") << "client " << client;

    auto reader = cloud::OpenBackend(location);
    const auto tree = reader->ReadTree("DeckData/RankRange_1", statistics::kRangeReadDepth, nullptr);
    ASSERT_TRUE(tree);
    const json& node = tree->at("Stages").at(std::to_string(kStage - 1));
    EXPECT_EQ(node.at("count"), kClients * kLineUps) << "a merge lost or doubled";
    std::vector<std::string> problems;
    EXPECT_TRUE(statistics::ReadStageNode(node, kStage, problems)) << (problems.empty() ? "" : problems.front());
    std::cout << "[ contention ] " << GetParam().name << ": " << kClients << " clients x " << kLineUps
              << " line-ups into one stage node, attempts beyond the first: " << attempts.load() - kClients * kLineUps
              << " (at most " << mostAttempts.load() << " for one merge)\n";
}

std::string StoreCaseName(const ::testing::TestParamInfo<StoreCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(SQLite, StageNodeContention,
                         ::testing::Values(StoreCase{"SQLite",
                                                     [](const std::filesystem::path& scratch) {
                                                         return "sqlite:" + (scratch / "cloud.sqlite").string();
                                                     }}),
                         StoreCaseName);
// On the throwaway server of the test run, in a database of its own.
INSTANTIATE_TEST_SUITE_P(Postgres, StageNodeContention,
                         ::testing::Values(StoreCase{"Postgres",
                                                     [](const std::filesystem::path&) {
                                                         return FreshGameDatabase("contention_" +
                                                                                  std::to_string(::getpid()));
                                                     }}),
                         StoreCaseName);

}  // namespace
}  // namespace hd::test
