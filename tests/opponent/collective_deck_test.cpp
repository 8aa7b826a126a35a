// The hand statistics: merging a line-up into a stage node, reading a "Stages" tree
// from the database (outside input) and the cached copy under "Deck".
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "opponent/collective_deck.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace hd {
namespace {

using nlohmann::json;
using namespace statistics;

// The tests build statistics nodes as JSON, pass them through the merge, the tree reader or the
// cache, and compare the values that come out. A node holds a count and seven positions, each with
// a mean rank, a mean high card and the rate at which a hand stood there. Damaged input follows
// one rule throughout: a value of the wrong type spoils its whole node, a number out of range is
// clamped, and both leave an entry in the problem list or the log. The builders take raw JSON for
// each value, so wrong types can be put in as easily as right ones.
json Position(json rank, json high, json rate) { return {{"rank", rank}, {"high", high}, {"rate", rate}}; }

// A stage node with `count` and the same position everywhere but where `positions` says.
json Node(json count, std::vector<json> positions = {}) {
    json n = {{"count", count}};
    // Positions not given are filled with zeros, so the node has its full set of positions; the
    // cast keeps the comparison with size() unsigned.
    for (int i = 0; i < kPositions; ++i)
        n[std::to_string(i)] =
            static_cast<std::size_t>(i) < positions.size() ? positions[static_cast<std::size_t>(i)] : Position(0, 0, 0);
    return n;
}

// A missing key throws and fails the test, where operator[] on a mutable node would quietly add
// it. Reading as float gives the precision the merge works in, so results can be compared exactly.
float Member(const json& node, int position, const char* member) {
    return node.at(std::to_string(position)).at(member).get<float>();
}

// ---- the merge -----------------------------------------------------------------------------------

TEST(MergeLineUpTest, FirstLineUpCreatesTheNodeWithIntegers) {
    // An empty optional stands for a stage that has no node yet.
    std::optional<json> node;
    std::vector<std::string> problems;
    const std::vector<Hand> lineUp{{4, 9}, {2, 11}, {1, 14}};
    MergeLineUp(node, lineUp, problems);
    ASSERT_TRUE(node);
    EXPECT_EQ(*node, Node(1, {Position(4, 9, 1), Position(2, 11, 1), Position(1, 14, 1)}));
    // In this JSON library 1 and 1.0 compare equal, so the comparison above cannot tell integers
    // from floats and the types are checked one by one.
    for (const auto& [key, value] : node->items()) {
        if (key == "count") {
            EXPECT_TRUE(value.is_number_integer());
            continue;
        }
        for (const auto& [member, v] : value.items()) EXPECT_TRUE(v.is_number_integer()) << key << " " << member;
    }
    EXPECT_TRUE(problems.empty());
}

// The expected floats are compared for equality, so a row has to write them as the same operations
// in the same precision, not as rounded decimals.
struct MergeCase {
    const char* name;
    json before;
    std::vector<Hand> lineUp;
    int count;                 // after the merge
    int position;              // the position checked
    float rank, high, rate;    // expected there, in single precision
};

// GoogleTest finds this by overload and prints the row's name in a failure in place of the whole
// structure.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeTableTest : public ::testing::TestWithParam<MergeCase> {};

// With n line-ups stored, a mean becomes (old × n + new) / (n + 1). In both_hands_averaged n is 1,
// so rank is (4 + 3) / 2 = 3.5 and high is (9 + 5) / 2 = 7. The rate takes in 1 for a hand and 0
// for none. The weight is the node's count, not how often the position held a hand: a position at
// zero that gets {4, 3} goes to rank 2, high 1.5 and rate 0.5.
TEST_P(MergeTableTest, MovesTheRunningMeansInSinglePrecision) {
    const MergeCase& k = GetParam();
    std::optional<json> node = k.before;
    std::vector<std::string> problems;
    MergeLineUp(node, k.lineUp, problems);
    EXPECT_EQ(node->at("count"), k.count);
    EXPECT_TRUE(node->at("count").is_number_integer());
    EXPECT_EQ(Member(*node, k.position, "rank"), k.rank);
    EXPECT_EQ(Member(*node, k.position, "high"), k.high);
    EXPECT_EQ(Member(*node, k.position, "rate"), k.rate);
    EXPECT_TRUE(problems.empty());
}

// 5000 is the cap on the count, and 5001 adds the line-up being merged. As floats they keep the
// expected values in single precision.
const float k5000 = 5000.f, k5001 = 5001.f;

// After the line-up a row gives the new count, the position looked at, and its rank, high and
// rate. The first row thus expects count 2 and, at position 2, which got no hand, an unchanged 1
// and 14 with a rate of (1 + 0) / 2 = 0.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTableTest,
    ::testing::Values(
        // Two hands into a node whose position 2 held a hand: its rate halves, its means stay.
        MergeCase{"rate_halves_without_a_hand",
                  Node(1, {Position(4, 9, 1), Position(2, 11, 1), Position(1, 14, 1)}),
                  {{3, 5}, {2, 4}}, 2, 2, 1.f, 14.f, 0.5f},
        MergeCase{"both_hands_averaged", Node(1, {Position(4, 9, 1), Position(2, 11, 1)}), {{3, 5}, {2, 4}}, 2, 0,
                  3.5f, 7.f, 1.f},
        // A position created as 0, 0, 0 receiving a Triple from the second line-up.
        MergeCase{"zero_position_gets_rank_4", Node(1, {Position(2, 5, 1)}), {{4, 7}, {4, 3}}, 2, 1, 2.f, 1.5f, 0.5f},
        // At the cap the count stays, and the new value weighs 1/5001.
        MergeCase{"count_cap", Node(5000, {Position(2.f, 5.f, 0.5f)}), {{7, 10}}, 5000, 0,
                  (2.f * k5000 + 7.f) / k5001, (5.f * k5000 + 10.f) / k5001, (0.5f * k5000 + 1.f) / k5001},
        MergeCase{"count_cap_without_a_hand", Node(5000, {Position(7, 10, 1), Position(2.f, 5.f, 0.5f)}), {{7, 10}},
                  5000, 1, 2.f, 5.f, 0.5f * k5000 / k5001},
        // Floats of earlier updates are read back as the same single-precision values.
        MergeCase{"float_values", Node(3, {Position(2.3333333f, 6.6666665f, 0.6666667f)}), {{1, 2}}, 4, 0,
                  (2.3333333f * 3.f + 1.f) / 4.f, (6.6666665f * 3.f + 2.f) / 4.f, (0.6666667f * 3.f + 1.f) / 4.f}),
    [](const auto& info) { return std::string(info.param.name); });

// States the capped merge as a distance: rank moves from 2 toward 7 by 5 / 5001, about 0.001. The
// tolerance leaves room for rounding, as neighbouring floats near 5 lie about 5e-7 apart.
TEST(MergeLineUpTest, CountCapMovesEachValueByOneInFiveThousandAndOne) {
    std::optional<json> node = Node(5000, {Position(2, 5, 0.5f)});
    std::vector<std::string> problems;
    MergeLineUp(node, std::vector<Hand>{{7, 10}}, problems);
    EXPECT_NEAR(Member(*node, 0, "rank") - 2.f, (7.f - 2.f) / 5001.f, 1e-6);
    EXPECT_NEAR(Member(*node, 0, "high") - 5.f, (10.f - 5.f) / 5001.f, 1e-6);
    EXPECT_NEAR(Member(*node, 0, "rate") - 0.5f, (1.f - 0.5f) / 5001.f, 1e-6);
    // Rank and high of a position without a hand stay exactly as they were stored.
    EXPECT_TRUE(node->at("1").at("rank").is_number_integer());
}

// The stored text of a node (the database keeps it as JSON text) gives the same merges
// as the node kept in memory.
TEST(MergeLineUpTest, MergesThroughStoredTextMatchSerialArithmetic) {
    // The third line-up has one hand only, so position 1 also goes through a merge that leaves its
    // means alone.
    const std::vector<std::vector<Hand>> turns{{{4, 9}, {2, 11}, {1, 14}}, {{3, 5}, {2, 4}}, {{7, 13}}, {{2, 2}, {1, 3}}};
    std::optional<json> stored, memory;
    std::vector<std::string> problems;
    for (const auto& t : turns) {
        MergeLineUp(memory, t, problems);
        MergeLineUp(stored, t, problems);
        // Only this copy goes through text, after every merge, so a loss in writing or parsing
        // would build up from turn to turn.
        stored = json::parse(stored->dump());
    }
    // Comparing text also catches a number that is an integer in one copy and a float in the
    // other.
    EXPECT_EQ(stored->dump(), memory->dump());
    // Position 0 by hand: 4, then (4 + 3) / 2, then (3.5 × 2 + 7) / 3, then (… × 3 + 2) / 4.
    float rank = 4.f;
    // In numbers: 3.5, then 14 / 3 or about 4.667, then 16 / 4 = 4. It is done step by step in
    // float because rounding happens at each step.
    rank = (rank * 1.f + 3.f) / 2.f;
    rank = (rank * 2.f + 7.f) / 3.f;
    rank = (rank * 3.f + 2.f) / 4.f;
    EXPECT_EQ(Member(*stored, 0, "rank"), rank);
    EXPECT_EQ(stored->at("count"), 4);
    EXPECT_TRUE(problems.empty());
}

// Works on its own copy, so the node passed in keeps the key.
json Without(json j, const char* key) {
    j.erase(key);
    return j;
}

// The count matters only for a node that is merged. Its default of 2 is the one line-up stored, or
// a count raised to 1, plus the one merged here.
struct DamagedNodeCase {
    const char* name;
    json before;
    bool replaced;  // a new node from the line-up (else merged after clamping)
    int count = 2;  // after a merge
};

void PrintTo(const DamagedNodeCase& c, std::ostream* os) { *os << c.name; }

class DamagedNodeTest : public ::testing::TestWithParam<DamagedNodeCase> {};

TEST_P(DamagedNodeTest, IsReplacedOrClampedAndSaysSo) {
    const DamagedNodeCase& k = GetParam();
    std::optional<json> node = k.before;
    std::vector<std::string> problems;
    MergeLineUp(node, std::vector<Hand>{{3, 8}}, problems);
    EXPECT_FALSE(problems.empty());
    // Whatever came in, a node of the stored shape leaves.
    std::vector<std::string> again;
    // The result is read back with a fresh list: a clean read proves that nothing in it needs
    // clamping any more. The message with again.front() is evaluated only when the check fails,
    // and so only when there is an entry.
    const std::optional<StageData> read = ReadStageNode(*node, again);
    ASSERT_TRUE(read) << node->dump();
    EXPECT_TRUE(again.empty()) << again.front();
    if (k.replaced) {
        // A replacement keeps nothing of the old node, not even its sound positions, and starts
        // counting at 1.
        EXPECT_EQ(*node, Node(1, {Position(3, 8, 1)}));
    } else {
        // A count of 0 is first raised to 1 and ends at 2; 1e12 is cut to the cap and stays there.
        EXPECT_EQ(read->count, k.count);
        for (const HandData& h : read->Hand) {
            EXPECT_LE(h.rank, kMaxRank);
            EXPECT_LE(h.high, kMaxHigh);
            EXPECT_GE(h.rate, 0.f);
            EXPECT_LE(h.rate, 1.f);
        }
    }
}

// Replaces position i, or adds it if the node has none.
json WithPosition(json node, int i, json p) {
    node[std::to_string(i)] = std::move(p);
    return node;
}

// Wrong or missing types come first and give a new node, even for the text "12" that could be read
// as a number. From rate_above_one on the types are right and only the ranges are not, so the node
// survives.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedNodeTest,
    ::testing::Values(DamagedNodeCase{"text", json("garbage"), true},
                      DamagedNodeCase{"array", json::array({1, 2, 3}), true},
                      DamagedNodeCase{"count_is_text", Node("12"), true},
                      DamagedNodeCase{"no_count", Without(Node(1), "count"), true},
                      DamagedNodeCase{"position_missing", Without(Node(1), "4"), true},
                      DamagedNodeCase{"rank_is_bool", WithPosition(Node(1), 2, Position(true, 3, 1)), true},
                      DamagedNodeCase{"rate_above_one", WithPosition(Node(1), 1, Position(3, 5, 7.5)), false},
                      DamagedNodeCase{"huge_values", WithPosition(Node(1), 6, Position(1e30, -4, -1)), false},
                      DamagedNodeCase{"count_zero", Node(0), false},
                      DamagedNodeCase{"count_beyond_cap", Node(1e12), false, kMaxCount}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- reading the tree ----------------------------------------------------------------------------

// A stage node whose position 0 carries `tag` as its rank, so order shows.
json Tagged(float tag) { return Node(3, {Position(tag, 5, 0.5)}); }

// The tags show at once which stages were read, in what order and where reading stopped.
struct StagesCase {
    const char* name;
    json stages;
    std::vector<float> tags;  // position 0's rank of each stage read, in order
    bool problems;
};

void PrintTo(const StagesCase& c, std::ostream* os) { *os << c.name; }

class ReadStagesTest : public ::testing::TestWithParam<StagesCase> {};

TEST_P(ReadStagesTest, StagesInNumericOrderUpToTheFirstGap) {
    const StagesCase& k = GetParam();
    std::vector<std::string> problems;
    const CollectiveDeck deck = ReadStages(k.stages, problems);
    std::vector<float> tags;
    for (const StageData& s : deck.Stage) tags.push_back(s.Hand[0].rank);
    EXPECT_EQ(tags, k.tags);
    EXPECT_EQ(!problems.empty(), k.problems) << (problems.empty() ? "" : problems.front());
}

// Twelve stages bring in the keys "10" and "11", which text order puts before "2". Half steps end
// at 5.5, below the rank limit, so no tag is clamped, and they are exact as floats.
json TwelveStages() {
    json s = json::object();
    for (int k = 0; k < 12; ++k) s[std::to_string(k)] = Tagged(static_cast<float>(k) / 2.f);
    return s;
}

// Takes a copy and sets the key, whether or not it was there.
json With(json j, const char* key, json v) {
    j[key] = std::move(v);
    return j;
}

// A stage that is missing or unreadable ends the list, since later ones would otherwise move up to
// the wrong stage number: without "3" just stages 0 to 2 remain. A foreign key is reported but
// cuts nothing. "01" is not accepted for 1, so that stage counts as missing. A number out of range
// is no gap: rank 40 is read as 10. JSON null means no stages and is not a problem, unlike text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadStagesTest,
    ::testing::Values(
        // "10" sorts before "2" as text; the stages go by number.
        StagesCase{"numeric_order", TwelveStages(), {0.f, .5f, 1.f, 1.5f, 2.f, 2.5f, 3.f, 3.5f, 4.f, 4.5f, 5.f, 5.5f}, false},
        StagesCase{"lost_write_cuts_later_stages", Without(TwelveStages(), "3"), {0.f, .5f, 1.f}, true},
        StagesCase{"no_first_stage", Without(TwelveStages(), "0"), {}, true},
        StagesCase{"array_form", json::array({Tagged(1), Tagged(2), nullptr, Tagged(4)}), {1.f, 2.f}, true},
        StagesCase{"foreign_key_ignored", With(json{{"0", Tagged(1)}, {"1", Tagged(2)}}, "x", 5), {1.f, 2.f}, true},
        StagesCase{"padded_key_ignored", json{{"0", Tagged(1)}, {"01", Tagged(2)}}, {1.f}, true},
        StagesCase{"wrong_type_cuts", json{{"0", Tagged(1)}, {"1", WithPosition(Node(1), 3, Position("4", 2, 1))}, {"2", Tagged(3)}},
                   {1.f}, true},
        StagesCase{"not_a_number_cuts",
                   json{{"0", Tagged(1)}, {"1", WithPosition(Node(1), 0, Position(std::nan(""), 2, 1))}}, {1.f}, true},
        StagesCase{"infinity_cuts",
                   json{{"0", WithPosition(Node(1), 5, Position(1, std::numeric_limits<double>::infinity(), 1))}}, {}, true},
        StagesCase{"stage_not_an_object", json{{"0", Tagged(1)}, {"1", 7}}, {1.f}, true},
        StagesCase{"out_of_range_clamped", json{{"0", WithPosition(Tagged(40), 1, Position(-2, 99, 1.5))}}, {10.f}, true},
        StagesCase{"null", json(nullptr), {}, false},
        StagesCase{"text", json("Stages"), {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadStagesTest, ClampedValuesAndCount) {
    std::vector<std::string> problems;
    const CollectiveDeck deck =
        ReadStages(json{{"0", WithPosition(Node(99999), 1, Position(-2, 99, 1.5))}, {"1", Node(0)}}, problems);
    // Both nodes must survive, as the lines below index them.
    ASSERT_EQ(deck.Stage.size(), 2u);
    EXPECT_EQ(deck.Stage[0].count, kMaxCount);
    EXPECT_EQ(deck.Stage[1].count, 1);
    const HandData& h = deck.Stage[0].Hand[1];
    EXPECT_EQ(h.rank, 0.f);
    EXPECT_EQ(h.high, kMaxHigh);
    EXPECT_EQ(h.rate, 1.f);
    // One entry per clamped value: the count of 99999, rank -2, high 99, rate 1.5 and the count of
    // 0.
    EXPECT_EQ(problems.size(), 5u);
}

// An object without "Stages" is a valid range with no stages yet. A value that is not an object,
// null included, gives no deck at all, so a caller can tell an empty range from an unusable one.
TEST(ReadRangeNodeTest, ValueWithoutStagesAndValueOfTheWrongKind) {
    std::vector<std::string> problems;
    const auto empty = ReadRangeNode(json{{"Other", 1}}, problems);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->Stage.empty());
    EXPECT_FALSE(ReadRangeNode(json(3), problems));
    EXPECT_FALSE(ReadRangeNode(json(nullptr), problems));
    const auto full = ReadRangeNode(json{{"Stages", json{{"0", Tagged(2)}}}}, problems);
    ASSERT_TRUE(full);
    ASSERT_EQ(full->Stage.size(), 1u);
    EXPECT_EQ(full->Stage[0].Hand[0].rank, 2.f);
}

// Stages count from 1 in the game but from 0 in the database, so stage 12 is stored under key 11.
// For the opponent's range, 1 stays at 1 while 3 gives 2.
TEST(StatisticsPathTest, RangeAndStageNodes) {
    EXPECT_EQ(RangePath(3), "DeckData/RankRange_3");
    EXPECT_EQ(StagePath(RangePath(1), 1), "DeckData/RankRange_1/Stages/0");
    EXPECT_EQ(StagePath(RangePath(6), 12), "DeckData/RankRange_6/Stages/11");
    EXPECT_EQ(OpponentRange(1), 1);
    EXPECT_EQ(OpponentRange(3), 2);
}

// ---- the cached copy -----------------------------------------------------------------------------

CollectiveDeck SampleDeck() {
    // All values lie within the limits, with the highest high card at 6 × 1.5 + 2 = 11, so loading
    // clamps nothing. One third has no exact decimal or binary form and shows whether the text
    // keeps full float precision.
    CollectiveDeck d;
    d.Stage.resize(3);
    for (std::size_t k = 0; k < d.Stage.size(); ++k)
        for (std::size_t i = 0; i < 7; ++i)
            d.Stage[k].Hand[i] = {static_cast<float>(k) + 0.25f, static_cast<float>(i) * 1.5f + 2.f, 1.f / 3.f};
    return d;
}

// Exact comparison on purpose, since the cache must return the same floats. The stage's count is
// not compared.
bool SameValues(const CollectiveDeck& a, const CollectiveDeck& b) {
    if (a.Stage.size() != b.Stage.size()) return false;
    for (std::size_t k = 0; k < a.Stage.size(); ++k)
        for (std::size_t i = 0; i < 7; ++i) {
            const HandData &x = a.Stage[k].Hand[i], &y = b.Stage[k].Hand[i];
            if (x.rank != y.rank || x.high != y.high || x.rate != y.rate) return false;
        }
    return true;
}

TEST(CachedDeckTest, RoundTripInTheStoredShape) {
    SettingsStore store;
    Log log;
    EXPECT_FALSE(LoadCachedDeck(store, log));  // none yet
    SaveCachedDeck(store, SampleDeck());
    const json stored = json::parse(store.GetString("Deck"));
    ASSERT_EQ(stored.at("Stage").size(), 3u);
    // Stage 1, hand 2 by the sample's formula: 1 + 0.25 and 2 × 1.5 + 2.
    EXPECT_EQ(stored["Stage"][1]["Hand"][2], (json{{"rank", 1.25f}, {"high", 5.f}, {"rate", 1.f / 3.f}}));
    const std::optional<CollectiveDeck> back = LoadCachedDeck(store, log);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameValues(*back, SampleDeck()));
    // This also covers the first load: a cache that was never written is normal and logs nothing.
    EXPECT_TRUE(log.Lines().empty());
}

// The number of stages expected to survive; damage inside a stage keeps the ones before it.
struct CorruptCacheCase {
    const char* name;
    std::string text;
    int stages;  // -1: ignored altogether
};

void PrintTo(const CorruptCacheCase& c, std::ostream* os) { *os << c.name; }

class CorruptCacheTest : public ::testing::TestWithParam<CorruptCacheCase> {};

TEST_P(CorruptCacheTest, IsIgnoredOrEndsAtTheDamageWithALogLine) {
    const CorruptCacheCase& k = GetParam();
    SettingsStore store;
    Log log;
    store.SetString("Deck", k.text);
    const std::optional<CollectiveDeck> deck = LoadCachedDeck(store, log);
    if (k.stages < 0) {
        EXPECT_FALSE(deck);
    } else {
        ASSERT_TRUE(deck);
        EXPECT_EQ(deck->Stage.size(), static_cast<std::size_t>(k.stages));
    }
    // Required of every row, even where a deck is returned, so that a shortened or clamped cache
    // leaves a trace.
    EXPECT_TRUE(log.Contains("cached statistics"));
}

// Starts from a valid deck and changes the one value the JSON pointer names, so the outcome can be
// put down to that value.
std::string SampleWith(const char* path, json value) {
    json j = DeckToJson(SampleDeck());
    j[json::json_pointer(path)] = std::move(value);
    return j.dump();
}

// Damage to the outer shape makes the cache useless as a whole, while damage inside a stage cuts
// the list there: a text value in stage 2 leaves stages 0 and 1. A rate of 4 is clamped and all
// three stages stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptCacheTest,
    ::testing::Values(CorruptCacheCase{"not_json", "{\"Stage\": [", -1}, CorruptCacheCase{"empty_text", "", -1},
                      CorruptCacheCase{"no_list", "{\"Stage\": 4}", -1}, CorruptCacheCase{"array", "[1,2]", -1},
                      CorruptCacheCase{"six_hands", [] {
                                           json j = DeckToJson(SampleDeck());
                                           // Removes the last of the seven hands of stage 1, so
                                           // only stage 0 is left.
                                           j["Stage"][1]["Hand"].erase(6);
                                           return j.dump();
                                       }(), 1},
                      CorruptCacheCase{"text_value", SampleWith("/Stage/2/Hand/0/rank", "3"), 2},
                      CorruptCacheCase{"rate_clamped", SampleWith("/Stage/0/Hand/3/rate", 4), 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hd
