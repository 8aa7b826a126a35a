// Rows of the statistics written by someone else, as one table on each backend: whatever a
// row holds, the range is still read (only the bad stage falls back to the fixed tables),
// the next merge into a bad node replaces it, and nothing below a stage node, nor a stage
// key that is not a plain number, counts. The rows are written as the store's owner, past
// every check of the game.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "opponent/collective_deck.h"
#include "platform/cloud/cloud_backend.h"
#include "platform/scratch_folder.h"
#include "platform/store_file.h"
#include "support/game_store.h"
#include "support/postgres_server.h"

namespace hd::test {
namespace {

using nlohmann::json;

constexpr const char* kRange = "DeckData/RankRange_2";

// A plausible stage node at stage 1 or 2 with `rank` at position 0.
std::string Honest(int rank, int count = 3) {
    json node = {{"count", count}};
    for (int i = 0; i < statistics::kPositions; ++i)
        node[std::to_string(i)] = i == 0 ? json{{"rank", rank}, {"high", 9}, {"rate", 1}}
                                         : json{{"rank", 0}, {"high", 0}, {"rate", 0}};
    return node.dump();
}

std::string Nested(int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); }

struct Row {
    std::string relative;  // below the range node
    std::string valueSql;  // an SQL expression of the stored text
    std::string versionSql = "1";
};

struct PoisonCase {
    const char* name;
    std::vector<Row> rows;             // besides the honest stage node 0 (rank 3)
    int stagesRead;                    // stages the range read gives
    float stage2Rank = -1.f;           // position 0's rank of stage 2 when read
    bool sqliteOnly = false;           // PostgreSQL refuses to store the row at all
    bool said = true;                  // the read says what it left out
};

void PrintTo(const PoisonCase& c, std::ostream* os) { *os << c.name; }

std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

const PoisonCase kCases[] = {
    {"not_json", {{"Stages/1", Quoted("{\"count\": 1, ")}}, 1},
    {"nested_past_the_limit", {{"Stages/1", Quoted(Nested(cloud::kMaxValueDepth + 1))}}, 1},
    {"number_out_of_range", {{"Stages/1", Quoted(R"({"count": 1, "0": {"rank": 1e400, "high": 2, "rate": 1}})")}}, 1},
    {"larger_than_the_limit", {{"Stages/1", "'{\"count\": 1, \"pad\": \"' || {REPEAT} || '\"}'"}}, 1},
    {"negative_stage_key", {{"Stages/1", Quoted(Honest(4))}, {"Stages/-1", Quoted(Honest(10))}}, 2, 4.f},
    {"row_below_a_stage_node", {{"Stages/1", Quoted(Honest(4))}, {"Stages/1/0/rank", "'10'"}}, 2, 4.f},
    {"version_at_the_top", {{"Stages/1", Quoted(Honest(4)), "9223372036854775807"}}, 2, 4.f, false, false},
    {"version_zero", {{"Stages/1", Quoted(Honest(4)), "0"}}, 2, 4.f, false, false},
    {"version_negative", {{"Stages/1", Quoted(Honest(4)), "-5"}}, 2, 4.f, false, false},
    {"version_as_text", {{"Stages/1", Quoted(Honest(4)), "'many'"}}, 2, 4.f, true, false},
    {"invalid_utf8", {{"Stages/1", "CAST(X'7B22636F756E74223A312C2278223A22FF227D' AS TEXT)"}}, 1, -1.f, true},
    // Each value inside its range, but seven straight flushes at stage 2: no player holds that.
    {"stronger_than_the_stage_allows",
     {{"Stages/1", Quoted([] {
           json node = {{"count", 5000}};
           for (int i = 0; i < statistics::kPositions; ++i)
               node[std::to_string(i)] = {{"rank", 10}, {"high", 15}, {"rate", 1}};
           return node.dump();
       }())}},
     1},
};

struct Backend {
    std::string name;
    std::function<std::string()> open;           // a fresh store's location
    std::function<void(const std::string&)> sql;  // as the owner
    std::string repeat;                           // SQL for 11 MB of text
    bool postgres = false;
};

class PoisonedRows : public ::testing::TestWithParam<PoisonCase> {};

void RunCase(const PoisonCase& c, const Backend& b) {
    SCOPED_TRACE(b.name + ": " + c.name);
    if (c.sqliteOnly && b.postgres) return;
    const std::string location = b.open();
    auto store = cloud::OpenBackend(location);
    store->EnsureSchema();
    const std::string table = b.postgres ? "handduel_nodes" : "nodes";
    b.sql("INSERT INTO " + table + " (path, value, version) VALUES (" + Quoted(std::string(kRange) + "/Stages/0") + ", " +
          Quoted(Honest(3)) + ", 1)");
    for (const Row& row : c.rows) {
        std::string value = row.valueSql;
        if (const auto at = value.find("{REPEAT}"); at != std::string::npos) value.replace(at, 8, b.repeat);
        b.sql("INSERT INTO " + table + " (path, value, version) VALUES (" + Quoted(std::string(kRange) + "/" + row.relative) +
              ", " + value + ", " + row.versionSql + ")");
    }

    auto readRange = [&](std::vector<std::string>& problems) {
        const auto tree = store->ReadTree(kRange, statistics::kRangeReadDepth, &problems);
        EXPECT_TRUE(tree);
        return tree ? statistics::ReadRangeNode(*tree, problems) : std::nullopt;
    };
    std::vector<std::string> problems;
    const std::optional<CollectiveDeck> deck = readRange(problems);
    ASSERT_TRUE(deck);
    ASSERT_EQ(deck->Stage.size(), static_cast<std::size_t>(c.stagesRead));
    EXPECT_EQ(deck->Stage[0].Hand[0].rank, 3.f) << "the honest stage is read";
    if (c.stagesRead > 1) {
        EXPECT_EQ(deck->Stage[1].Hand[0].rank, c.stage2Rank);
    }
    EXPECT_EQ(!problems.empty(), c.said) << "what was left out is said";

    // The next merge into the bad node is not lost: it replaces the node, or merges into it.
    auto mergeProblems = std::make_shared<std::vector<std::string>>();
    const cloud::TransactionReport merged =
        store->Transact(std::string(kRange) + "/Stages/1", statistics::StageMerge({{2, 11}}, 2, mergeProblems));
    EXPECT_TRUE(merged.committed) << merged.error;
    problems.clear();
    const std::optional<CollectiveDeck> after = readRange(problems);
    ASSERT_TRUE(after);
    ASSERT_GE(after->Stage.size(), 2u);
    const float rank = after->Stage[1].Hand[0].rank;
    if (c.stagesRead > 1) {
        EXPECT_FLOAT_EQ(rank, (4.f * 3.f + 2.f) / 4.f) << "merged into the readable node";
    } else {
        EXPECT_EQ(rank, 2.f) << "the bad node replaced by the line-up";
    }
}

TEST_P(PoisonedRows, SQLite) {
    ScratchFolder scratch;
    int n = 0;
    std::filesystem::path file;
    RunCase(GetParam(), Backend{"SQLite",
                                [&] {
                                    file = scratch.path() / ("cloud" + std::to_string(n++) + ".sqlite");
                                    return "sqlite:" + file.string();
                                },
                                [&](const std::string& sql) { ASSERT_EQ(RunSql(file, sql), "") << sql; },
                                "hex(zeroblob(5500000))", false});
}

TEST_P(PoisonedRows, Postgres) {
    const std::string database = "poisoned_rows_" + std::to_string(::getpid());
    static bool made = false;
    static std::string location;
    if (!made) {
        location = FreshGameDatabase(database);
        made = true;
    }
    RunCase(GetParam(), Backend{"Postgres",
                                [&] {
                                    EXPECT_EQ(OwnerSql("DELETE FROM handduel_nodes", database), "");
                                    return location;
                                },
                                [&](const std::string& sql) { ASSERT_EQ(OwnerSql(sql, database), "") << sql; },
                                "repeat('x', 11000000)", true});
}

INSTANTIATE_TEST_SUITE_P(Cases, PoisonedRows, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hd::test
