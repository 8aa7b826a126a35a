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

// A stage by which every position may hold any hand.
constexpr int kLateStage = 20;

// Takes json and not numbers so that the damaged cases can put text, a bool or an infinity in any
// member.
json Position(json rank, json high, json rate) { return {{"rank", rank}, {"high", high}, {"rate", rate}}; }

// A stage node with `count` and the same position everywhere but where `positions` says.
json Node(json count, std::vector<json> positions = {}) {
    // Positions left out of the list become integer zeros, the form a position has before any hand
    // reached it. The count is json too, so a case can give it a wrong type.
    json n = {{"count", count}};
    for (int i = 0; i < kPositions; ++i)
        n[std::to_string(i)] =
            static_cast<std::size_t>(i) < positions.size() ? positions[static_cast<std::size_t>(i)] : Position(0, 0, 0);
    return n;
}

float Member(const json& node, int position, const char* member) {
    // Reads with at, so a missing position or member throws and fails the test where operator[]
    // would not report it. The value comes back as float, the precision the merge works in.
    return node.at(std::to_string(position)).at(member).get<float>();
}

// ---- the merge -----------------------------------------------------------------------------------

TEST(MergeLineUpTest, FirstLineUpCreatesTheNodeWithIntegers) {
    std::optional<json> node;
    std::vector<std::string> problems;
    const std::vector<Hand> lineUp{{4, 9}, {2, 11}, {1, 14}};
    MergeLineUp(node, lineUp, kLateStage, problems);
    ASSERT_TRUE(node);
    EXPECT_EQ(*node, Node(1, {Position(4, 9, 1), Position(2, 11, 1), Position(1, 14, 1)}));
    // nlohmann treats 1 and 1.0 as equal, so the comparison above cannot tell them apart. The
    // types are checked one by one, because an integer and a float are written differently in the
    // stored text.
    for (const auto& [key, value] : node->items()) {
        if (key == "count") {
            EXPECT_TRUE(value.is_number_integer());
            continue;
        }
        for (const auto& [member, v] : value.items()) EXPECT_TRUE(v.is_number_integer()) << key << " " << member;
    }
    EXPECT_TRUE(problems.empty());
}

// One merge into an existing node and what it must leave at a single position.
struct MergeCase {
    const char* name;
    json before;
    std::vector<Hand> lineUp;
    int count;                 // after the merge
    int position;              // the position checked
    float rank, high, rate;    // expected there, in single precision
};

// GoogleTest picks this up by its name and signature and prints the case's name in place of the
// raw parameter.
void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeTableTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTableTest, MovesTheRunningMeansInSinglePrecision) {
    const MergeCase& k = GetParam();
    std::optional<json> node = k.before;
    std::vector<std::string> problems;
    MergeLineUp(node, k.lineUp, kLateStage, problems);
    EXPECT_EQ(node->at("count"), k.count);
    EXPECT_TRUE(node->at("count").is_number_integer());
    // The floats are compared exactly, so the expected values in the table have to be computed in
    // float with the same operations in the same order as the merge.
    EXPECT_EQ(Member(*node, k.position, "rank"), k.rank);
    EXPECT_EQ(Member(*node, k.position, "high"), k.high);
    EXPECT_EQ(Member(*node, k.position, "rate"), k.rate);
    EXPECT_TRUE(problems.empty());
}

// The stored means weigh at most kMaxMergeWeight against a new line-up.
const float kWeight = static_cast<float>(kMaxMergeWeight), kWeightPlusOne = kWeight + 1.f;

// A stored mean weighs as much as the node's count, up to 100. In both_hands_averaged the count is
// 1, so the rank is (4 × 1 + 3) / 2 = 3.5 and the high number (9 + 5) / 2 = 7. With a count of 250
// the weight is 100, so the rank becomes (2 × 100 + 7) / 101, about 2.05, while the count still
// rises to 251. A position without a hand keeps its rank and high number, and only its rate moves,
// as if a 0 were added.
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
        // At the cap the count stays; past the weight cap the new value weighs 1/101.
        MergeCase{"count_cap", Node(5000, {Position(2.f, 5.f, 0.5f)}), {{7, 10}}, 5000, 0,
                  (2.f * kWeight + 7.f) / kWeightPlusOne, (5.f * kWeight + 10.f) / kWeightPlusOne,
                  (0.5f * kWeight + 1.f) / kWeightPlusOne},
        MergeCase{"count_cap_without_a_hand", Node(5000, {Position(7, 10, 1), Position(2.f, 5.f, 0.5f)}), {{7, 10}},
                  5000, 1, 2.f, 5.f, 0.5f * kWeight / kWeightPlusOne},
        MergeCase{"weight_cap_below_the_count_cap", Node(250, {Position(2.f, 5.f, 0.5f)}), {{7, 10}}, 251, 0,
                  (2.f * kWeight + 7.f) / kWeightPlusOne, (5.f * kWeight + 10.f) / kWeightPlusOne,
                  (0.5f * kWeight + 1.f) / kWeightPlusOne},
        // Floats of earlier updates are read back as the same single-precision values.
        MergeCase{"float_values", Node(3, {Position(2.3333333f, 6.6666665f, 0.6666667f)}), {{1, 2}}, 4, 0,
                  (2.3333333f * 3.f + 1.f) / 4.f, (6.6666665f * 3.f + 2.f) / 4.f, (0.6666667f * 3.f + 1.f) / 4.f}),
    [](const auto& info) { return std::string(info.param.name); });

// A node planted at the strongest values its stage allows, at the full count, is brought
// back by honest play within a few hundred merges: each stored value weighs at most 100.
TEST(MergeLineUpTest, PlantedNodeIsWashedOutByHonestMerges) {
    // The planted node passes as plausible at the late stage and already has the full count, so
    // the merge accepts it. What limits its influence is the weight cap.
    json planted = Node(kMaxCount);
    for (int i = 0; i < kPositions; ++i) planted[std::to_string(i)] = Position(10, 15, 1);
    std::optional<json> node = planted;
    std::vector<std::string> problems;
    const std::vector<Hand> honest{{2, 8}, {1, 12}};
    for (int merge = 0; merge < 300; ++merge) ASSERT_TRUE(MergeLineUp(node, honest, kLateStage, problems));
    EXPECT_TRUE(problems.empty());
    // 2 + 8 × (100/101)^300 ≈ 2.41.
    EXPECT_LT(Member(*node, 0, "rank"), 2.5f);
    // The share of the planted value left after 300 merges is (100/101)^300, about 0.05. Here that
    // gives 1 + 9 × 0.05, about 1.45, and for the rate of an unused position about 0.05, just
    // under the limits checked.
    EXPECT_LT(Member(*node, 1, "rank"), 1.5f);
    EXPECT_LT(Member(*node, 2, "rate"), 0.06f) << "positions without a hand fade too";
    EXPECT_EQ(node->at("count"), kMaxCount);
}

// The bound follows the economy: more stages allow more, a weaker position never more
// than a stronger one, and a full line-up of seven hands is out of reach at the start.
TEST(PlausibilityTest, BoundGrowsWithTheStageAndShrinksDownTheLineUp) {
    for (int stage = 1; stage <= 40; ++stage)
        for (int i = 0; i < kPositions; ++i) {
            SCOPED_TRACE(testing::Message() << "stage " << stage << " position " << i);
            // A bound of -1 means that no hand at all can stand at this position at this stage.
            const int bound = PlausibleRank(stage, i);
            EXPECT_GE(bound, -1);
            EXPECT_LE(bound, static_cast<int>(kMaxRank));
            if (stage > 1) {
                // Compared with the stage before, so a player who gets further never has a line-up
                // refused that was accepted earlier. Stage 1 has nothing to compare with.
                EXPECT_GE(bound, PlausibleRank(stage - 1, i));
            }
            if (i > 0) {
                EXPECT_LE(bound, PlausibleRank(stage, i - 1));
            }
        }
    EXPECT_EQ(PlausibleRank(1, 6), -1) << "seven hand slots need level 7, out of reach at stage 1";
    EXPECT_EQ(PlausibleRank(1, 0), static_cast<int>(kMaxRank)) << "jokers make any one hand possible";
    EXPECT_EQ(PlausibleRank(kLateStage, 6), static_cast<int>(kMaxRank));

    struct Case {
        const char* what;
        std::vector<Hand> lineUp;
        int stage;
        bool plausible;
    };
    // The refused rows break one rule each: too many hands for the stage, more than seven hands, a
    // rank or high number out of range, or a stronger hand behind a weaker one. Seven singles fail
    // at stage 1 because the bound of the seventh position is -1 there.
    const Case cases[] = {
        {"a pair at stage 1", {{2, 9}}, 1, true},
        {"seven singles at stage 1", std::vector<Hand>(7, Hand{1, 14}), 1, false},
        {"seven straight flushes late", std::vector<Hand>(7, Hand{10, 13}), kLateStage, true},
        {"weaker hand first", {{1, 5}, {2, 9}}, kLateStage, false},
        {"rank above the top", {{11, 5}}, kLateStage, false},
        {"high number above the joker's", {{2, 16}}, kLateStage, false},
        {"negative rank", {{-1, 5}}, kLateStage, false},
        {"eight hands", std::vector<Hand>(8, Hand{1, 2}), kLateStage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_EQ(PlausibleLineUp(c.lineUp, c.stage, &why), c.plausible) << why;
        std::optional<json> node;
        std::vector<std::string> problems;
        // The merge must give the same verdict as the check, since it takes the line-up straight
        // from its caller.
        EXPECT_EQ(MergeLineUp(node, c.lineUp, c.stage, problems), c.plausible);
        EXPECT_EQ(node.has_value(), c.plausible) << "a refused line-up writes nothing";
    }
}

// The stored text of a node (the database keeps it as JSON text) gives the same merges
// as the node kept in memory.
TEST(MergeLineUpTest, MergesThroughStoredTextMatchSerialArithmetic) {
    // The line-ups differ in length, so positions 1 and 2 also go through merges without a hand.
    const std::vector<std::vector<Hand>> turns{{{4, 9}, {2, 11}, {1, 14}}, {{3, 5}, {2, 4}}, {{7, 13}}, {{2, 2}, {1, 3}}};
    std::optional<json> stored, memory;
    std::vector<std::string> problems;
    for (const auto& t : turns) {
        MergeLineUp(memory, t, kLateStage, problems);
        MergeLineUp(stored, t, kLateStage, problems);
        // The node is written out and parsed after each merge, as happens between two matches. A
        // float that lost digits in the text would shift the later means.
        stored = json::parse(stored->dump());
    }
    // Comparing the text also catches a number that changed between integer and float, which a
    // comparison of the json values would let pass.
    EXPECT_EQ(stored->dump(), memory->dump());
    // Position 0 by hand: 4, then (4 + 3) / 2, then (3.5 × 2 + 7) / 3, then (… × 3 + 2) / 4.
    float rank = 4.f;
    // In numbers the rank goes 4, 3.5, about 4.67 and back to 4. The steps are written out in
    // float because the result is compared exactly.
    rank = (rank * 1.f + 3.f) / 2.f;
    rank = (rank * 2.f + 7.f) / 3.f;
    rank = (rank * 3.f + 2.f) / 4.f;
    EXPECT_EQ(Member(*stored, 0, "rank"), rank);
    EXPECT_EQ(stored->at("count"), 4);
    EXPECT_TRUE(problems.empty());
}

// Works on its own copy, so a case can damage a node that is built in place.
json Without(json j, const char* key) {
    j.erase(key);
    return j;
}

// A node as the database might hold it, and what a merge of one Triple with high number 8 makes of
// it.
struct DamagedNodeCase {
    const char* name;
    json before;
    bool replaced;  // a new node from the line-up (else merged)
    int count = 2;  // after a merge
};

void PrintTo(const DamagedNodeCase& c, std::ostream* os) { *os << c.name; }

class DamagedNodeTest : public ::testing::TestWithParam<DamagedNodeCase> {};

TEST_P(DamagedNodeTest, IsReplacedAndSaysSo) {
    const DamagedNodeCase& k = GetParam();
    std::optional<json> node = k.before;
    std::vector<std::string> problems;
    MergeLineUp(node, std::vector<Hand>{{3, 8}}, kLateStage, problems);
    // Replacing a node loses its statistics, so the merge has to report it.
    EXPECT_FALSE(problems.empty());
    // Whatever came in, a node of the stored shape leaves.
    std::vector<std::string> again;
    // The result is read back with the reader used for database nodes and a fresh problem list, so
    // a complaint can only concern what the merge wrote.
    const std::optional<StageData> read = ReadStageNode(*node, kLateStage, again);
    ASSERT_TRUE(read) << node->dump();
    EXPECT_TRUE(again.empty()) << again.front();
    if (k.replaced) {
        // Nothing of the old node remains: the count starts again at 1, and the positions without
        // a hand are zeros.
        EXPECT_EQ(*node, Node(1, {Position(3, 8, 1)}));
    } else {
        EXPECT_EQ(read->count, k.count);
        for (const HandData& h : read->Hand) {
            EXPECT_LE(h.rank, kMaxRank);
            EXPECT_LE(h.high, kMaxHigh);
            EXPECT_GE(h.rate, 0.f);
            EXPECT_LE(h.rate, 1.f);
        }
    }
}

// Replaces one position of an otherwise sound node, so a failure points to that position.
json WithPosition(json node, int i, json p) {
    node[std::to_string(i)] = std::move(p);
    return node;
}

// One bad value costs the whole node, even if the other six positions are sound. A rank of true
// has to be refused and not taken for 1, and a count of 0 is refused as well, since a stored node
// has at least one line-up behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedNodeTest,
    ::testing::Values(DamagedNodeCase{"text", json("garbage"), true},
                      DamagedNodeCase{"array", json::array({1, 2, 3}), true},
                      DamagedNodeCase{"count_is_text", Node("12"), true},
                      DamagedNodeCase{"no_count", Without(Node(1), "count"), true},
                      DamagedNodeCase{"position_missing", Without(Node(1), "4"), true},
                      DamagedNodeCase{"rank_is_bool", WithPosition(Node(1), 2, Position(true, 3, 1)), true},
                      DamagedNodeCase{"rate_above_one", WithPosition(Node(1), 1, Position(3, 5, 7.5)), true},
                      DamagedNodeCase{"huge_values", WithPosition(Node(1), 6, Position(1e30, -4, -1)), true},
                      DamagedNodeCase{"count_zero", Node(0), true},
                      DamagedNodeCase{"count_beyond_cap", Node(1e12), true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- reading the tree ----------------------------------------------------------------------------

// A stage node whose position 0 carries `tag` as its rank, so order shows.
json Tagged(float tag) { return Node(3, {Position(tag, 5, 0.5)}); }

// The stages are told apart by the rank at position 0, which shows both how many were read and in
// what order.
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
    // Only whether something was reported is checked, not the wording or the number of reports.
    EXPECT_EQ(!problems.empty(), k.problems) << (problems.empty() ? "" : problems.front());
}

json TwelveStages() {
    json s = json::object();
    // The tags run from 0 to 5.5 in steps of a half. They are all different, stay inside the range
    // of a rank, and are exact in float, so the lists can be compared directly.
    for (int k = 0; k < 12; ++k) s[std::to_string(k)] = Tagged(static_cast<float>(k) / 2.f);
    return s;
}

json With(json j, const char* key, json v) {
    j[key] = std::move(v);
    return j;
}

// Damage is handled in two ways. A key that is not a plain stage number, such as "x", "01" or
// "+1", is reported and passed over. A stage that is missing or bad ends the reading, so with a
// faulty "1" the sound "2" is dropped too, because a stage's place in the list is its number. An
// array is read like an object, its null entry counting as a gap. A null in place of the whole
// tree means no statistics yet and is no problem.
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
        StagesCase{"out_of_range_cuts", json{{"0", Tagged(1)}, {"1", WithPosition(Tagged(4), 1, Position(-2, 99, 1.5))}},
                   {1.f}, true},
        StagesCase{"negative_key_ignored", json{{"0", Tagged(1)}, {"-1", Tagged(2)}}, {1.f}, true},
        StagesCase{"signed_key_ignored", json{{"0", Tagged(1)}, {"+1", Tagged(2)}}, {1.f}, true},
        // Seven hands at stage 1 (stage node "0"): more than a player can hold there.
        StagesCase{"implausible_for_its_stage_cuts", json{{"0", WithPosition(Tagged(1), 6, Position(1, 5, 0.5))}}, {}, true},
        StagesCase{"null", json(nullptr), {}, false},
        StagesCase{"text", json("Stages"), {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadRangeNodeTest, ValueWithoutStagesAndValueOfTheWrongKind) {
    std::vector<std::string> problems;
    // An object without "Stages" is a valid range with no stages yet, so the result is an empty
    // deck. A number or null in its place gives nullopt, and callers can tell the two apart.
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

TEST(StatisticsPathTest, RangeAndStageNodes) {
    EXPECT_EQ(RangePath(3), "DeckData/RankRange_3");
    // Stages count from 1 in the game and from 0 in the database, so stage 12 is stored under
    // "11". An error of one here would merge line-ups into the neighbouring stage.
    EXPECT_EQ(StagePath(RangePath(1), 1), "DeckData/RankRange_1/Stages/0");
    EXPECT_EQ(StagePath(RangePath(6), 12), "DeckData/RankRange_6/Stages/11");
    // The opponent's range lies one below the player's, so 3 gives 2, while the lowest range stays
    // at 1.
    EXPECT_EQ(OpponentRange(1), 1);
    EXPECT_EQ(OpponentRange(3), 2);
}

// ---- the cached copy -----------------------------------------------------------------------------

CollectiveDeck SampleDeck() {
    // The values differ by stage and position, so a swapped index shows. A rate of 1/3 has no
    // exact binary form and tests that a float survives being written as text.
    CollectiveDeck d;
    d.Stage.resize(3);
    for (std::size_t k = 0; k < d.Stage.size(); ++k)
        for (std::size_t i = 0; i < 7; ++i)
            d.Stage[k].Hand[i] = {static_cast<float>(k) + 0.25f, static_cast<float>(i) * 1.5f + 2.f, 1.f / 3.f};
    return d;
}

bool SameValues(const CollectiveDeck& a, const CollectiveDeck& b) {
    // The sizes have to agree first, since the loop indexes both decks by the stages of the first.
    if (a.Stage.size() != b.Stage.size()) return false;
    // Values are compared exactly, because a round trip through the store must not change them at
    // all.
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
    // A missing entry is the normal state before the first save. It gives nullopt without a log
    // line, which the check of the empty log at the end covers as well.
    EXPECT_FALSE(LoadCachedDeck(store, log));  // none yet
    SaveCachedDeck(store, SampleDeck());
    const json stored = json::parse(store.GetString("Deck"));
    ASSERT_EQ(stored.at("Stage").size(), 3u);
    // Checks the stored names and nesting by hand, so a change to writer and reader alike cannot
    // pass unnoticed. Stage 1 and hand 2 give a rank of 1 + 0.25 and a high number of 2 × 1.5 + 2
    // = 5.
    EXPECT_EQ(stored["Stage"][1]["Hand"][2], (json{{"rank", 1.25f}, {"high", 5.f}, {"rate", 1.f / 3.f}}));
    const std::optional<CollectiveDeck> back = LoadCachedDeck(store, log);
    ASSERT_TRUE(back);
    EXPECT_TRUE(SameValues(*back, SampleDeck()));
    EXPECT_TRUE(log.Lines().empty());
}

// The text put under "Deck" and how many stages must still be read from it.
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
    // A line is expected in all the cases, including the one where the full deck is still
    // returned.
    EXPECT_TRUE(log.Contains("cached statistics"));
}

// Changes one value of a sound deck, addressed by a JSON pointer such as /Stage/2/Hand/0/rank, so
// the rest of the text stays valid.
std::string SampleWith(const char* path, json value) {
    json j = DeckToJson(SampleDeck());
    j[json::json_pointer(path)] = std::move(value);
    return j.dump();
}

// A text without a usable list of stages is ignored as a whole. Damage inside a stage keeps the
// stages before it: a hand missing in stage 1 leaves one, a text value in stage 2 leaves two. A
// rate of 4 is clamped and costs no stage, whereas in a database node a rate above 1 discards the
// node.
INSTANTIATE_TEST_SUITE_P(
    Cases, CorruptCacheTest,
    ::testing::Values(CorruptCacheCase{"not_json", "{\"Stage\": [", -1}, CorruptCacheCase{"empty_text", "", -1},
                      CorruptCacheCase{"no_list", "{\"Stage\": 4}", -1}, CorruptCacheCase{"array", "[1,2]", -1},
                      CorruptCacheCase{"six_hands", [] {
                                           json j = DeckToJson(SampleDeck());
                                           // Removes the last of the seven hands, so the stage has
                                           // one too few while the remaining ones are sound.
                                           j["Stage"][1]["Hand"].erase(6);
                                           return j.dump();
                                       }(), 1},
                      CorruptCacheCase{"text_value", SampleWith("/Stage/2/Hand/0/rank", "3"), 2},
                      CorruptCacheCase{"rate_clamped", SampleWith("/Stage/0/Hand/3/rate", 4), 3}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hd
