// The backend contract (cloud_contract.h) and its instantiation for the SQLite backend.
#include "cloud_contract.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <thread>
#include <vector>

#include "platform/cloud/transaction.h"
#include "scratch_folder.h"

namespace hd::test {
namespace {

using cloud::Backend;
using cloud::BackendError;
using nlohmann::json;
using WriteResult = Backend::WriteResult;

// Builds a token that stays one path segment. A parameterised test is named like Test/SQLite, and
// its slash would split the root into two levels, so it becomes an underscore. The process id
// keeps apart processes that share one store, and the counter keeps apart calls within one
// process.
std::string TestToken() {
    static std::atomic<int> counter{0};
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
        if (c == '/') c = '_';
    return name + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

}  // namespace

// Runs before each test body. The location is asked for once and kept, so that all connections a
// test opens reach the same store; asking again in Connect could give each connection a store of
// its own.
void CloudContract::SetUp() {
    location = GetParam().freshStoreLocation();
    root = "Contract_" + TestToken();
}

// Each call opens a separate connection, which lets a test play several clients. EnsureSchema runs
// on each of them, so it has to accept a store that is already laid out, also while other threads
// are connecting.
std::unique_ptr<cloud::Backend> CloudContract::Connect() const {
    auto backend = cloud::OpenBackend(location);
    backend->EnsureSchema();
    return backend;
}

namespace {

// ---- nodes -----------------------------------------------------------------------------

TEST_P(CloudContract, AbsentNodeHasNoValueAndVersionZero) {
    auto store = Connect();
    const cloud::StoredNode node = store->ReadNode(PathOf("DeckData/RankRange_1/Stages/0"));
    EXPECT_FALSE(node.value.has_value());
    // Version 0 stands for "no such node", and it is also the expected version a writer passes to
    // create one.
    EXPECT_EQ(node.version, 0);
    EXPECT_FALSE(store->ReadTree(PathOf("DeckData")).has_value());
}

TEST_P(CloudContract, CreatedAndUpdatedNodesAreSeenByEveryConnection) {
    auto writer = Connect();
    auto reader = Connect();
    const std::string path = PathOf("DeckData/RankRange_2/Stages/3");
    const json created = {{"count", 1}, {"0", {{"rank", 4}, {"high", 9}, {"rate", 1}}}};
    ASSERT_EQ(writer->WriteNode(path, created, 0), WriteResult::Written);
    cloud::StoredNode node = reader->ReadNode(path);
    ASSERT_TRUE(node.value.has_value());
    EXPECT_EQ(*node.value, created);
    // nlohmann's json compares numbers across types, so 1 equals 1.0 and the equality check above
    // would miss an integer that came back as a float.
    EXPECT_TRUE(node.value->at("count").is_number_integer()) << "integers stay integers";
    EXPECT_EQ(node.version, 1);

    // These fractions are exact in binary, so the comparison needs no tolerance. The write passes
    // the version just read, 1, and moves the node to 2.
    const json updated = {{"count", 2}, {"0", {{"rank", 2.5f}, {"high", 9.25f}, {"rate", 0.5f}}}};
    ASSERT_EQ(writer->WriteNode(path, updated, node.version), WriteResult::Written);
    node = reader->ReadNode(path);
    ASSERT_TRUE(node.value.has_value());
    EXPECT_EQ(*node.value, updated);
    EXPECT_EQ(node.version, 2);
    // A store opened afresh holds the same.
    EXPECT_EQ(Connect()->ReadNode(path).value, updated);
}

// A write succeeds only when the expected version equals the current one. After the two writes
// here the node is at version 2, so 0, 1 and 3 all conflict: too high is refused just like too
// low. For an absent node, whose version is 0, expecting 1 conflicts too.
TEST_P(CloudContract, StaleWritesConflictAndChangeNothing) {
    auto store = Connect();
    const std::string existing = PathOf("Stages/0");
    ASSERT_EQ(store->WriteNode(existing, json{{"count", 1}}, 0), WriteResult::Written);
    ASSERT_EQ(store->WriteNode(existing, json{{"count", 2}}, 1), WriteResult::Written);
    struct Case {
        const char* what;
        std::string path;
        std::int64_t expectedVersion;
    };
    const Case cases[] = {
        {"create of a node that exists", existing, 0},
        {"update from an older version", existing, 1},
        {"update from a version not yet written", existing, 3},
        {"update of a node that does not exist", PathOf("Stages/1"), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(store->WriteNode(c.path, json{{"count", 99}}, c.expectedVersion), WriteResult::Conflict);
    }
    const cloud::StoredNode node = store->ReadNode(existing);
    // The extra parentheses are needed because the preprocessor does not treat braces as grouping,
    // and the comma inside them would split the macro's arguments.
    EXPECT_EQ(node.value, (json{{"count", 2}}));
    EXPECT_EQ(node.version, 2);
    // A refused update must not create the node as a side effect.
    EXPECT_FALSE(store->ReadNode(PathOf("Stages/1")).value.has_value());
}

TEST_P(CloudContract, ValuesKeepTheirTypesAndText) {
    auto store = Connect();
    // The 0.1f is widened to a double when stored in json, and one third needs the full precision
    // of a double, so a backend that shortens numbers when writing them as text fails the
    // comparison. The quotes and semicolon would break a statement that had the value pasted into
    // its text.
    const json value = {
        {"int", 5000},         {"negative", -7},
        {"float", 0.1f},       {"double", 1.0 / 3.0},
        {"bool", true},        {"null", nullptr},
        {"korean", "한글 이름"}, {"quotes", "it's \"quoted\"; DROP TABLE nodes; --"},
        {"list", {1, 2, 3}},   {"nested", {{"a", {{"b", {{"c", 1}}}}}}},
    };
    ASSERT_EQ(store->WriteNode(PathOf("NameData/RankRange_1"), value, 0), WriteResult::Written);
    const auto read = store->ReadNode(PathOf("NameData/RankRange_1")).value;
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, value);
    EXPECT_TRUE(read->at("int").is_number_integer());
    EXPECT_TRUE(read->at("float").is_number_float());
    EXPECT_FLOAT_EQ(read->at("float").get<float>(), 0.1f);
}

TEST_P(CloudContract, ValuesThatCannotBeStoredAreRefusedWithAnError) {
    auto store = Connect();
    // Each pass wraps the value in one more array, ending one level past the limit: a limit of 3
    // would give [[[[1]]]]. json::array makes the wrapping explicit, where plain braces around a
    // single json could be taken as a copy.
    json deep = 1;
    for (int i = 0; i < cloud::kMaxValueDepth + 1; ++i) deep = json::array({deep});
    // The byte 0xff never occurs in UTF-8. A json string can hold it all the same, and the library
    // throws its own exception type only on serialising, so a backend has to turn that failure
    // into a BackendError.
    const json cases[] = {
        json{{"name", std::string("\xff\xfe not UTF-8")}},
        deep,
    };
    for (const json& value : cases) {
        // Both cases use the same path with expected version 0, which fits only as long as the
        // earlier refusal left nothing behind.
        EXPECT_THROW(store->WriteNode(PathOf("Bad"), value, 0), BackendError);
        EXPECT_FALSE(store->ReadNode(PathOf("Bad")).value.has_value()) << "nothing written";
    }
}

TEST_P(CloudContract, MalformedPathsAreRefused) {
    auto store = Connect();
    // In order: an empty path, a leading slash, a trailing slash, an empty segment, a control
    // character, and a path that passes the length limit by the length of the root and its slash.
    const std::string cases[] = {"", "/" + root, root + "/", root + "//a", root + "/a\nb",
                                 root + "/" + std::string(cloud::kMaxPathLength, 'x')};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        // Reads must throw as well. Returning an empty node would make a malformed path look like
        // a valid one that holds nothing yet.
        EXPECT_THROW(store->ReadNode(path), BackendError);
        EXPECT_THROW(store->ReadTree(path), BackendError);
        EXPECT_THROW(store->WriteNode(path, json(1), 0), BackendError);
    }
}

// ---- trees -----------------------------------------------------------------------------

TEST_P(CloudContract, ReadTreeAssemblesTheNodeAndExactlyTheNodesBelowIt) {
    auto store = Connect();
    // Siblings whose names share a prefix, or hold the characters next to "/" ("." and
    // "0") or pattern characters of SQL ("%", "_"), must not leak into each other's trees.
    const std::pair<std::string, json> nodes[] = {
        {"DeckData/RankRange_1", {{"Stages", {{"7", "older member, replaced by the node"}}}, {"Label", "range 1"}}},
        {"DeckData/RankRange_1/Stages/0", {{"count", 1}}},
        {"DeckData/RankRange_1/Stages/1", {{"count", 2}}},
        {"DeckData/RankRange_1/Stages/1/Extra", "below stage 1"},
        {"DeckData/RankRange_1/Stages/10", {{"count", 3}}},
        {"DeckData/RankRange_1/Stages/1.5", "dotted"},
        {"DeckData/RankRange_1/Stages/10/Extra", "below stage 10"},
        {"DeckData/RankRange_1/Stages/7", {{"count", 8}}},
        {"DeckData/RankRange_10/Stages/0", {{"count", 10}}},
        {"DeckData/RankRange_1x/Stages/0", {{"count", 11}}},
        {"DeckData/RankRange_1.x", "dotted range"},
        {"DeckData/RankRange_10", {{"Label", "range 10"}}},
        {"Pattern/a_c/1", "underscore"},
        {"Pattern/abc/1", "plain"},
        {"Pattern/%/1", "percent"},
        {"Pattern/%x/1", "percent x"},
        {"Pattern/x%/1", "x percent"},
    };
    for (const auto& [path, value] : nodes) ASSERT_EQ(store->WriteNode(PathOf(path), value, 0), WriteResult::Written) << path;

    struct Case {
        std::string path;
        json expected;
    };
    // In byte order "." comes just before "/" and "0" just after it, so the keys below RankRange_1
    // end exactly where RankRange_10 begins, and an inclusive upper bound would take in one node
    // too many. Taken as LIKE patterns, "a_c" would also match "abc", and "%" would match all the
    // names under Pattern. In the first case the nodes below are merged into the parent's own
    // value: Label stays, and Stages/7 takes the place of the member of that name.
    const Case cases[] = {
        {"DeckData/RankRange_1",
         {{"Label", "range 1"},
          {"Stages",
           {{"0", {{"count", 1}}},
            {"1", {{"count", 2}, {"Extra", "below stage 1"}}},
            {"10", {{"count", 3}, {"Extra", "below stage 10"}}},
            {"1.5", "dotted"},
            {"7", {{"count", 8}}}}}}},
        {"DeckData/RankRange_1/Stages/1", {{"count", 2}, {"Extra", "below stage 1"}}},
        {"DeckData/RankRange_1/Stages/10", {{"count", 3}, {"Extra", "below stage 10"}}},
        {"DeckData/RankRange_1/Stages/1/Extra", "below stage 1"},
        {"DeckData/RankRange_10", {{"Label", "range 10"}, {"Stages", {{"0", {{"count", 10}}}}}}},
        {"DeckData/RankRange_1x/Stages", {{"0", {{"count", 11}}}}},
        {"Pattern/a_c", {{"1", "underscore"}}},
        {"Pattern/%", {{"1", "percent"}}},
        {"Pattern/x%", {{"1", "x percent"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const auto tree = store->ReadTree(PathOf(c.path));
        ASSERT_TRUE(tree.has_value());
        EXPECT_EQ(*tree, c.expected);
    }
    // The first two were never written. "Pattern/a" is only the beginning of sibling names, not a
    // whole segment, and "Pattern/_" would find the "%" node if the underscore acted as a
    // wildcard.
    for (const char* empty : {"DeckData/RankRange_2", "DeckData/RankRange_1/Stages/2", "Pattern/a", "Pattern/_"}) {
        SCOPED_TRACE(empty);
        EXPECT_FALSE(store->ReadTree(PathOf(empty)).has_value());
    }
    // The whole tree of the test holds everything written.
    const auto all = store->ReadTree(root);
    ASSERT_TRUE(all.has_value());
    // Counts distinct children, not nodes: RankRange_10 was written both as a node and as the
    // parent of Stages/0, yet it is one of the four members of DeckData.
    EXPECT_EQ(all->at("Pattern").size(), 5u);
    EXPECT_EQ(all->at("DeckData").size(), 4u);
}

TEST_P(CloudContract, StageKeysCanBeVisitedInNumericOrder) {
    auto store = Connect();
    // Written out of order on purpose. A json object iterates its keys as text, which gives 0, 1,
    // 10, 11, 2, 9, so NumericKeyOrder has to sort them by value.
    for (int stage : {10, 2, 0, 1, 11, 9})
        ASSERT_EQ(store->WriteNode(PathOf("Stages/" + std::to_string(stage)), json{{"count", stage}}, 0),
                  WriteResult::Written);
    const auto tree = store->ReadTree(PathOf("Stages"));
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(cloud::NumericKeyOrder(*tree), (std::vector<std::string>{"0", "1", "2", "9", "10", "11"}));
}

// ---- transactions ----------------------------------------------------------------------

// Merges one value into {"count", "sum", "mean", "byClient": {client: merges}}.
void MergeInto(std::optional<json>& node, int client, int value) {
    if (!node) node = json{{"count", 0}, {"sum", 0}, {"mean", 0.0}, {"byClient", json::object()}};
    // The old count and mean are read before either is changed, since the new mean is weighted by
    // the old count. Merging 3 and then 5 gives (0*0+3)/1 = 3, then (3*1+5)/2 = 4.
    const std::int64_t count = (*node)["count"].get<std::int64_t>();
    const double mean = (*node)["mean"].get<double>();
    (*node)["count"] = count + 1;
    (*node)["sum"] = (*node)["sum"].get<std::int64_t>() + value;
    (*node)["mean"] = (mean * static_cast<double>(count) + value) / static_cast<double>(count + 1);
    // Indexing a missing key inserts a null, which marks this client's first merge.
    json& mine = (*node)["byClient"][std::to_string(client)];
    mine = mine.is_null() ? 1 : mine.get<int>() + 1;
}

TEST_P(CloudContract, TransactionCreatesThenMergesIntoTheNode) {
    auto store = Connect();
    const std::string path = PathOf("Stages/4");
    for (int value : {3, 5}) {
        const cloud::TransactionReport report = cloud::RunTransaction(*store, path, [&](std::optional<json>& node) {
            MergeInto(node, 0, value);
            return true;
        });
        EXPECT_TRUE(report.committed) << report.error;
        // With no rival writer, the first attempt must succeed. The first transaction creates the
        // node at version 1 and the second updates it to 2.
        EXPECT_EQ(report.attempts, 1);
        EXPECT_TRUE(report.error.empty());
    }
    const auto node = store->ReadNode(path);
    ASSERT_TRUE(node.value.has_value());
    EXPECT_EQ(node.value->at("count"), 2);
    EXPECT_EQ(node.value->at("sum"), 8);
    EXPECT_EQ(node.version, 2);
}

// Only a handler that returns false counts as aborted, and then without an error text. A handler
// that throws, or returns true with the value reset, is reported as an error, so emptying the
// value is no way to delete a node.
TEST_P(CloudContract, AbortingOrFailingHandlerWritesNothing) {
    auto store = Connect();
    const std::string path = PathOf("Stages/0");
    ASSERT_EQ(store->WriteNode(path, json{{"count", 1}}, 0), WriteResult::Written);
    struct Case {
        const char* what;
        cloud::TransactionHandler handler;
        bool aborted;
    };
    const Case cases[] = {
        {"handler returns false",
         [](std::optional<json>& v) {
             (*v)["count"] = 100;
             return false;
         },
         true},
        {"handler throws", [](std::optional<json>&) -> bool { throw std::runtime_error("bad stage value"); }, false},
        {"handler leaves no value",
         [](std::optional<json>& v) {
             v.reset();
             return true;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cloud::TransactionReport report = cloud::RunTransaction(*store, path, c.handler);
        EXPECT_FALSE(report.committed);
        EXPECT_EQ(report.aborted, c.aborted);
        EXPECT_EQ(report.error.empty(), c.aborted) << report.error;
        // Only a version conflict makes the handler run again; its own failure ends the
        // transaction at once.
        EXPECT_EQ(report.attempts, 1);
    }
    const auto node = store->ReadNode(path);
    EXPECT_EQ(node.value, (json{{"count", 1}}));
    EXPECT_EQ(node.version, 1);
}

// A transaction holds its node from read to write: a writer on another connection that
// comes in between waits for it, and then works on what it wrote.
TEST_P(CloudContract, TransactionHoldsItsNodeFromReadToWrite) {
    auto store = Connect();
    auto other = Connect();
    const std::string path = PathOf("Stages/2");
    ASSERT_EQ(store->WriteNode(path, json{{"count", 1}}, 0), WriteResult::Written);
    std::thread second;
    std::optional<cloud::TransactionReport> secondReport;
    std::vector<std::optional<json>> seen;
    const cloud::TransactionReport first = cloud::RunTransaction(*store, path, [&](std::optional<json>& node) {
        seen.push_back(node);
        if (seen.size() == 1)
            second = std::thread([&] {
                secondReport = cloud::RunTransaction(*other, path, [](std::optional<json>& v) {
                    if (!v) v = json{{"count", 0}};
                    (*v)["count"] = (*v)["count"].get<int>() * 10;
                    return true;
                });
            });
        // Long enough for the other writer to be waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        node = json{{"count", 2}};
        return true;
    });
    second.join();
    EXPECT_TRUE(first.committed) << first.error;
    EXPECT_EQ(first.attempts, 1) << "the handler ran once";
    ASSERT_TRUE(secondReport);
    EXPECT_TRUE(secondReport->committed) << secondReport->error;
    const auto node = store->ReadNode(path);
    EXPECT_EQ(node.value, (json{{"count", 20}})) << "the second change saw the first";
    EXPECT_EQ(node.version, 3);
}

// 32 clients, each its own connection on its own thread, merge 50 values each into one
// node with the game's own attempt limit: no merge is lost or doubled, and the result is
// what merging serially gives.
TEST_P(CloudContract, ConcurrentClientsLoseNoMerge) {
    constexpr int kClients = 32;
    constexpr int kMerges = 50;
    const std::string path = PathOf("DeckData/RankRange_1/Stages/0");
    Connect();  // lays out the store before the clients race for it
    std::atomic<int> attempts{0}, committed{0}, mostAttempts{0};
    std::vector<std::string> errors(kClients);
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            try {
                auto store = Connect();
                for (int i = 0; i < kMerges; ++i) {
                    const int value = client * 1000 + i;
                    const cloud::TransactionReport report =
                        cloud::RunTransaction(*store, path, [&](std::optional<json>& node) {
                            MergeInto(node, client, value);
                            return true;
                        });
                    attempts += report.attempts;
                    for (int most = mostAttempts.load(); report.attempts > most &&
                                                         !mostAttempts.compare_exchange_weak(most, report.attempts);) {
                    }
                    if (report.committed) ++committed;
                    else if (errors[client].empty()) errors[client] = report.error;
                }
            } catch (const BackendError& e) {
                errors[client] = e.what();
            }
        });
    }
    for (auto& t : clients) t.join();
    for (int client = 0; client < kClients; ++client) EXPECT_EQ(errors[client], "") << "client " << client;

    std::optional<json> serial;
    for (int client = 0; client < kClients; ++client)
        for (int i = 0; i < kMerges; ++i) MergeInto(serial, client, client * 1000 + i);
    const auto node = Connect()->ReadNode(path);
    ASSERT_TRUE(node.value.has_value());
    EXPECT_EQ(committed.load(), kClients * kMerges);
    EXPECT_EQ(node.value->at("count"), serial->at("count"));
    EXPECT_EQ(node.value->at("sum"), serial->at("sum"));
    EXPECT_EQ(node.value->at("byClient"), serial->at("byClient"));
    // The running mean depends on the order of the merges only by rounding.
    EXPECT_NEAR(node.value->at("mean").get<double>(), serial->at("mean").get<double>(), 1e-6);
    EXPECT_EQ(node.version, kClients * kMerges);
    const int reruns = attempts.load() - kClients * kMerges;
    std::cout << "[ contention ] " << GetParam().name << ": " << kClients << " clients x " << kMerges
              << " merges, attempts beyond the first: " << reruns << " (at most " << mostAttempts.load()
              << " attempts for one merge)\n";
    RecordProperty("handler_reruns", reruns);
}

// ---- the SQLite backend ----------------------------------------------------------------

std::string FreshSqliteLocation() {
    // One folder per test process, kept for the process's life (a test is one process
    // under ctest, so each test's store is fresh).
    static ScratchFolder folder;
    // When several tests run in one process, the counter still gives each its own file:
    // store0.sqlite, store1.sqlite and so on.
    static std::atomic<int> counter{0};
    return "sqlite:" + (folder.path() / ("store" + std::to_string(counter++) + ".sqlite")).string();
}

// Passes the function itself, not a location, so that SetUp can call it for each test.
INSTANTIATE_TEST_SUITE_P(SQLite, CloudContract,
                         ::testing::Values(ContractBackend{"SQLite", FreshSqliteLocation}), ContractBackendName);

}  // namespace
}  // namespace hd::test
