// The merge-grid evaluator: every rule as a table of grids, what it keeps between
// evaluations, and the cards that leave the grid or are destroyed in between.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "match_ui/card.h"
#include "match_ui/card_text.h"
#include "match_ui/hand_rank.h"
#include "match_ui/match_state.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/widgets.h"

namespace hd {
namespace {

// A match record with the hand-name label and a log, and cards made from their written
// form (rules/card_notation.h), all on the merge grid in the order written.
struct Grid {
    // The constructor hands state.handRank the addresses of name and log below, so a Grid has to
    // stay where it was built; after a move those pointers would still lead to the old object.
    MatchState state;
    Label name;
    Log log;
    // Owns the cards, while state refers to them by address. Each card has its own allocation, so
    // those addresses hold when the vector grows. A card that leaves the grid stays in here, which
    // keeps the position numbers of the others fixed.
    std::vector<std::unique_ptr<Card>> cards;

    // Tokens are split at white space, so "[2-8] 8d" adds two cards and an empty string adds none.
    explicit Grid(const std::string& written = "") {
        state.handRank.txt_CombineCard_Name = &name;
        state.handRank.log = &log;
        std::istringstream in(written);
        for (std::string token; in >> token;) Add(token);
    }
    // A token that can't be parsed fails the test without stopping it, and a default card still
    // goes on the grid, so later positions keep matching the written order. The returned reference
    // stays valid through further calls.
    Card& Add(const std::string& token) {
        std::string error;
        auto written = ParseCardText(token, &error);
        EXPECT_TRUE(written) << error;
        cards.push_back(std::make_unique<Card>());
        if (written) ApplyCardText(*cards.back(), *written);
        state.grid_merge.emplace_back(cards.back().get());
        return *cards.back();
    }
    // Compares addresses, so two cards written alike, as in "8h 8h", still have different
    // positions. A null pointer or a card from elsewhere gives -1, which shows up in a list
    // comparison.
    int Position(const Card* c) const {
        for (std::size_t i = 0; i < cards.size(); ++i)
            if (cards[i].get() == c) return static_cast<int>(i);
        return -1;
    }
    // Keeps the order of the list, so a comparison with the result checks the order as well as the
    // set: {1, 0} and {0, 1} are different answers.
    std::vector<int> Used() const {
        std::vector<int> out;
        for (const auto& r : state.remove_candidates) out.push_back(Position(r.get()));
        return out;
    }
    // Reads the flag through each entry, so it needs a list of live cards, where Used can report a
    // null entry as -1.
    std::vector<int> Kept() const {
        std::vector<int> out;
        for (const auto& r : state.remove_candidates)
            if (!r->returns_to_pool) out.push_back(Position(r.get()));
        return out;
    }
};

struct Case {
    const char* what;
    const char* grid;
    // 0 means no hand and -1 a refused grid; the hands in the tables run from 2 (Pair) to 10. The
    // first number of a combined card such as [4-9] is on the same scale.
    int rank;
    // Number that names the hand, with 11 for the jack up to 14 for the ace, and 0 when there is
    // no hand.
    int high;
    const char* name;
    std::vector<int> used;  // grid positions of remove_candidates, in list order
    std::vector<int> kept;  // those of them that stay as material
};

// GoogleTest prints the parameter of a failing case through this operator. It has to be in the
// same namespace as Case to be found.
std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.what << " [" << c.grid << "]"; }

class HandRankCases : public ::testing::TestWithParam<Case> {};

// Each row gets a new Grid and a single evaluation, so a row without a hand expects empty lists:
// nothing was there before to be kept.
TEST_P(HandRankCases, EvaluatesTheGrid) {
    const Case& c = GetParam();
    Grid g(c.grid);
    const Hand hand = g.state.handRank.GetHandRank();
    EXPECT_EQ(hand, (Hand{c.rank, c.high}));
    // A refusal is returned as -1, but the stored rank reads 0.
    EXPECT_EQ(g.state.handRank.hand_rank, c.rank == -1 ? 0 : c.rank);
    EXPECT_EQ(g.name.text(), c.name);
    EXPECT_EQ(g.state.handRank.shownName(), c.name);
    EXPECT_EQ(g.Used(), c.used);
    EXPECT_EQ(g.Kept(), c.kept);
}

// Group order: the grid is visited from its last card to its first, so a group lists
// its cards from the one standing last on the grid.
const Case kWorked[] = {
    {"pair", "7h 7s Kd", 2, 7, "Pair", {1, 0}, {1, 0}},
    {"two pairs, lower pair returns", "7h 7s Kd Kc", 3, 13, "2 Pair", {3, 2, 1, 0}, {3, 2}},
    {"wheel straight keeps only the 5", "Ah 2d 3c 4s 5h", 5, 5, "Straight", {0, 1, 2, 3, 4}, {4}},
    {"straight flush to the king is rank 10", "9h Th Jh Qh Kh", 10, 13, "STFlush", {0, 1, 2, 3, 4}, {4}},
    {"straight flush to the ace is rank 9", "Th Jh Qh Kh Ah", 9, 14, "STFlush", {0, 1, 2, 3, 4}, {4}},
    {"combined pair and a loose card of its number", "[2-8] 8d", 4, 8, "Triple", {0, 1}, {0, 1}},
};

// Two patterns to know before adding a row. A hand of five loose cards lists them in grid order, 0
// to 4, unlike pairs and fours. The kept cards are those that carry the high number: [5-9] with
// [6-12] gives high 12 and keeps only the flush, while [6-13] with [5-13] keeps both because each
// carries 13.
const Case kEdges[] = {
    {"empty grid", "", 0, 0, "", {}, {}},
    {"one loose card", "7h", 0, 0, "", {}, {}},
    {"two different numbers", "7h Kd", 0, 0, "", {}, {}},
    {"four suited in a row need a fifth", "5h 6h 7h 8h", 0, 0, "", {}, {}},
    {"ace-high straight", "Ah Kd Qc Js Th", 5, 14, "Straight", {0, 1, 2, 3, 4}, {0}},
    {"the ace does not wrap round", "Kd Ah 2c 3s 4d", 0, 0, "", {}, {}},
    {"suited five with a pair is a flush", "2h 2h 5h 9h Kh", 6, 13, "Flush", {0, 1, 2, 3, 4}, {4}},
    {"suited three and two is a full house", "9h 9h 9h 4h 4h", 7, 9, "FullHouse", {0, 1, 2, 3, 4}, {0, 1, 2}},
    {"suited four of a kind", "8h 8h 8h 8h 3h", 8, 8, "FourCard", {3, 2, 1, 0}, {3, 2, 1, 0}},
    {"full house of 9s over 4s", "9h 9d 9c 4s 4d", 7, 9, "FullHouse", {0, 1, 2, 3, 4}, {0, 1, 2}},
    {"three combined cards", "[2-5] [2-7] [4-9]", -1, 0, "", {}, {}},
    {"three combined cards beside loose ones", "[2-5] 9h [2-7] 9d [4-9]", -1, 0, "", {}, {}},
    {"loose four ignores a combined pair", "Kd Kh Kc Ks [2-5]", 8, 13, "FourCard", {3, 2, 1, 0}, {3, 2, 1, 0}},
    {"loose four ignores a combined triple", "Kd Kh Kc Ks [4-5]", 8, 13, "FourCard", {3, 2, 1, 0}, {3, 2, 1, 0}},
    {"loose pair and combined pair of 6s", "6h 6d [2-6]", 8, 6, "FourCard", {1, 0, 2}, {1, 0, 2}},
    {"combined pair of 4s joins the loose 4s", "Th Td 4h 4d [2-4]", 8, 4, "FourCard", {3, 2, 4}, {3, 2, 4}},
    {"combined triple takes the lower loose pair", "Qh Qd 3h 3d [4-9]", 7, 9, "FullHouse", {3, 2, 4}, {4}},
    {"combined straight and flush", "[5-9] [6-12]", 9, 12, "STFlush", {1, 0}, {1}},
    {"combined straight and flush to the king stay rank 9", "[6-13] [5-13]", 9, 13, "STFlush", {0, 1}, {0, 1}},
    {"combined 2 pair and a loose jack", "[3-11] Jd", 7, 11, "FullHouse", {0, 1}, {0, 1}},
};

// The remaining rules for one and for two combined cards.
const Case kCombined[] = {
    {"pair: nothing of its number", "7h Kd [2-9]", 0, 0, "", {}, {}},
    {"pair beside a loose pair", "5h 5d [2-9]", 3, 9, "2 Pair", {1, 0, 2}, {2}},
    {"pair beside a loose pair and a loose card of its number", "5h 5d 9c [2-9]", 7, 9, "FullHouse",
     {1, 0, 3, 2}, {3, 2}},
    {"pair of the higher loose pair", "Th Td 4h 4d [2-10]", 8, 10, "FourCard", {1, 0, 4}, {1, 0, 4}},
    {"pair of neither loose pair", "Th Td 4h 4d [2-7]", 3, 10, "2 Pair", {1, 0, 3, 2}, {1, 0}},
    {"pair of the loose triple's number", "9h 9d 9c [2-9]", 8, 9, "FourCard", {1, 0, 3}, {1, 0, 3}},
    {"pair beside a loose triple", "9h 9d 9c [2-4]", 7, 9, "FullHouse", {2, 1, 0, 3}, {2, 1, 0}},
    {"pair beside four loose cards, none of its number", "[2-9] Ah Kd Qc Js", 0, 0, "", {}, {}},
    {"2 pair: nothing of its high", "[3-11] 5d", 0, 0, "", {}, {}},
    {"2 pair beside a loose pair", "[3-11] 5d 5c", 2, 5, "Pair", {2, 1}, {2, 1}},
    {"triple beside a loose pair", "5h 5d [4-9]", 7, 9, "FullHouse", {1, 0, 2}, {2}},
    {"triple and a loose card of its number", "9d [4-9]", 8, 9, "FourCard", {1, 0}, {1, 0}},
    {"triple beside a loose pair of its number", "9h 9d [4-9]", 8, 9, "FourCard", {2, 0}, {2, 0}},
    {"straight beside a loose pair changes nothing", "5h 5d [5-9]", 2, 5, "Pair", {1, 0}, {1, 0}},
    {"triple and pair: higher loose three", "Kh Kd Kc [2-5] [4-9]", 7, 13, "FullHouse", {2, 1, 0, 3},
     {2, 1, 0}},
    {"triple and pair: lower loose three", "3h 3d 3c [2-5] [4-9]", 7, 9, "FullHouse", {4, 3}, {4}},
    {"triple and pair: loose pair, triple below the pair", "4h 4d [2-9] [4-5]", 7, 5, "FullHouse", {1, 0, 3},
     {3}},
    {"triple and pair: loose pair, triple above the pair", "4h 4d [2-5] [4-9]", 7, 9, "FullHouse", {3, 2},
     {3}},
    {"triple and pair alone", "[2-5] [4-9]", 7, 9, "FullHouse", {1, 0}, {1}},
    {"two pairs: loose pair above both", "Kh Kd [2-5] [2-9]", 3, 13, "2 Pair", {1, 0, 2}, {1, 0}},
    {"two pairs: loose pair of the higher", "9h 9d [2-5] [2-9]", 8, 9, "FourCard", {1, 0, 3}, {1, 0, 3}},
    {"two pairs: loose pair of the lower", "5h 5d [2-5] [2-9]", 8, 5, "FourCard", {1, 0, 2}, {1, 0, 2}},
    {"two pairs: loose pair between", "7h 7d [2-5] [2-9]", 3, 9, "2 Pair", {1, 0, 3}, {3}},
    {"two pairs: loose pair and a card of the higher", "7h 7d 9c [2-5] [2-9]", 7, 9, "FullHouse", {0, 1, 2, 4},
     {2, 4}},
    {"two pairs: loose pair and a card of the lower", "7h 7d 5c [2-5] [2-9]", 7, 5, "FullHouse", {0, 1, 2, 3},
     {2, 3}},
    {"two pairs of one number", "[2-9] [2-9]", 8, 9, "FourCard", {1, 0}, {1, 0}},
    {"two pairs alone", "[2-5] [2-9]", 3, 9, "2 Pair", {1, 0}, {1}},
    {"two pairs and loose cards of both numbers", "5c 9d [2-5] [2-9]", 7, 9, "FullHouse", {3, 2, 1}, {3, 1}},
    {"two 2 pairs change nothing", "[3-5] [3-9] 7h 7d", 2, 7, "Pair", {3, 2}, {3, 2}},
};

// Two combined Pairs of different numbers beside a loose three: the loose three with
// the lower Pair, high the three's number; a Pair of the three's own number makes four.
const Case kChosen[] = {
    {"two pairs beside a loose three", "Kh Kd Kc [2-5] [2-9]", 7, 13, "FullHouse", {2, 1, 0, 3}, {2, 1, 0}},
    {"two pairs beside a loose three of the higher's number", "Kh [2-13] Kd Kc [2-9]", 8, 13, "FourCard",
     {2, 0, 1}, {2, 0, 1}},
    {"two pairs beside a loose three of the lower's number", "5h 5d 5c [2-5] [2-9]", 8, 5, "FourCard",
     {1, 0, 3}, {1, 0, 3}},
};

// The first argument becomes part of the test name and the row's index its end, so a row inserted
// in the middle of a table renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(Worked, HandRankCases, ::testing::ValuesIn(kWorked));
INSTANTIATE_TEST_SUITE_P(Edges, HandRankCases, ::testing::ValuesIn(kEdges));
INSTANTIATE_TEST_SUITE_P(Combined, HandRankCases, ::testing::ValuesIn(kCombined));
INSTANTIATE_TEST_SUITE_P(ImplementersChoice, HandRankCases, ::testing::ValuesIn(kChosen));

// ---- between evaluations --------------------------------------------------------------------

TEST(HandRankTest, LogsTheResult) {
    Grid g("9h 9d 9c 4s 4d");
    g.state.handRank.GetHandRank();
    EXPECT_EQ(g.log.Lines().back(), "result hand : 7, 9");
}

TEST(HandRankTest, RefusalKeepsTheListAndTheFlags) {
    Grid g("7h 7s Kd");
    g.state.handRank.GetHandRank();
    // It takes all three: two combined cards are still evaluated, and the third brings the
    // refusal.
    g.Add("[2-5]");
    g.Add("[2-9]");
    g.Add("[4-3]");
    EXPECT_EQ(g.state.handRank.GetHandRank(), (Hand{-1, 0}));
    EXPECT_EQ(g.log.Lines().back(), "Too many Completed Hands");
    EXPECT_EQ(g.Used(), (std::vector<int>{1, 0}));
    EXPECT_EQ(g.Kept(), (std::vector<int>{1, 0}));
    // Only the shown name is cleared; the list and flags checked above still describe the pair of
    // 7s from the first evaluation.
    EXPECT_EQ(g.name.text(), "");
}

// A grid with no hand keeps the list and marks it for the pool, but only the cards
// still on the grid.
TEST(HandRankTest, ACardLeavingTheGridLeavesTheList) {
    Grid g("7h 7s Kd");
    g.state.handRank.GetHandRank();
    // The list shrinks here already, before any new evaluation, as the next check shows.
    g.state.LeaveMergeGrid(*g.cards[1]);
    EXPECT_EQ(g.Used(), (std::vector<int>{0}));
    EXPECT_EQ(g.state.handRank.GetHandRank(), (Hand{0, 0}));
    EXPECT_EQ(g.Used(), (std::vector<int>{0}));
    // The 7h was kept as material by the pair and is now marked for the pool. The 7s left before
    // the second evaluation, so its flag still has the value the pair gave it.
    EXPECT_TRUE(g.cards[0]->returns_to_pool);
    EXPECT_FALSE(g.cards[1]->returns_to_pool);
}

// Cards that are scene objects: sold or destroyed while the list names them.
class HandRankSceneTest : public ::testing::Test {
protected:
    // Owns the nodes and their cards. Declared before state, it is destroyed after it, so the
    // references in state go first.
    Engine engine;
    MatchState state;
    // Plain pointers that don't notice destruction: once FlushDestroyed has run, the entry of a
    // destroyed card must not be followed.
    std::vector<Card*> cards;

    // Sets neither the name label nor the log, so these tests also run the evaluator without them.
    // A failed ASSERT here keeps the test body from running, which matters because the tests rely
    // on both 7s being in the list.
    void SetUp() override {
        for (const char* token : {"7h", "7s", "Kd"}) {
            Node& n = engine.sceneRoot().AddChild(token);
            Card& c = n.AddComponent<Card>();
            ApplyCardText(c, *ParseCardText(token, nullptr));
            state.grid_merge.emplace_back(&c);
            cards.push_back(&c);
        }
        ASSERT_EQ(state.handRank.GetHandRank(), (Hand{2, 7}));
        ASSERT_EQ(state.remove_candidates.size(), 2u);
    }
};

TEST_F(HandRankSceneTest, ADestroyedCardIsNeverTouched) {
    // Destroyed without leaving the grid first: the next evaluation must not reach it.
    cards[1]->node().Destroy();
    // Destroy only queues the node; this call frees it, so the evaluation below meets a card that
    // is really gone.
    engine.FlushDestroyed();
    EXPECT_EQ(state.handRank.GetHandRank(), (Hand{0, 0}));
    ASSERT_EQ(state.remove_candidates.size(), 1u);
    EXPECT_EQ(state.remove_candidates[0].get(), cards[0]);
    // The grid drops its entry for the destroyed card as well, going from three to two.
    EXPECT_EQ(state.grid_merge.size(), 2u);
}

TEST_F(HandRankSceneTest, ACardQueuedForDestructionLeavesTheListAtOnce) {
    cards[0]->node().Destroy();  // sold: still in memory until the end of the frame
    // The card's memory is still valid here, so being queued must be enough to leave it out. With
    // it the grid would still hold a pair of 7s.
    EXPECT_EQ(state.handRank.GetHandRank(), (Hand{0, 0}));
    ASSERT_EQ(state.remove_candidates.size(), 1u);
    EXPECT_EQ(state.remove_candidates[0].get(), cards[1]);
    // Still the value from the evaluation in SetUp: the queued card is not written to.
    EXPECT_FALSE(cards[0]->returns_to_pool);
    EXPECT_TRUE(cards[1]->returns_to_pool);
}

// ---- every five-card hand of a deck ----------------------------------------------------------

// Standard poker categories mapped onto the hand encoding, written without the
// evaluator's groups: counts per number, one pass.
struct Reference {
    int rank;
    int high;
    int used;  // cards the hand uses
    int kept;  // used cards that carry the high number
};

// Expects numbers from 2 to 14, which index count directly, so 0 can stand for "none" in four,
// three and highPair.
Reference ReferenceHand(const int (&number)[5], const int (&suit)[5]) {
    int count[15] = {};
    for (int n : number) ++count[n];
    bool flush = true;
    for (int s : suit) flush = flush && s == suit[0];
    int distinct = 0, top = 0, low = 15, four = 0, three = 0, pairs = 0, highPair = 0;
    // Runs upwards, so with two pairs highPair ends on the higher one: 7 7 K K 2 sets it to 7,
    // then to 13.
    for (int n = 2; n <= 14; ++n) {
        if (!count[n]) continue;
        ++distinct;
        top = std::max(top, n);
        low = std::min(low, n);
        if (count[n] == 4) four = n;
        if (count[n] == 3) three = n;
        if (count[n] == 2) {
            ++pairs;
            highPair = n;
        }
    }
    // The ace counts as 14, so A 2 3 4 5 spans 14 - 2 = 12 and the span test below would miss it.
    const bool wheel = distinct == 5 && count[14] && count[2] && count[3] && count[4] && count[5];
    // Five different numbers with a span of 4 have to be consecutive, as in 10 to 14.
    const bool straight = distinct == 5 && (top - low == 4 || wheel);
    // The tests run from the strongest hand down and the first match wins. A suited A 2 3 4 5
    // gives {9, 14} because top is the ace, while the unsuited one below gives {5, 5}.
    if (straight && flush) return {top == 13 ? 10 : 9, top, 5, 1};
    if (four) return {8, four, 4, 4};
    if (three && pairs) return {7, three, 5, 3};
    if (flush) return {6, top, 5, 1};
    if (straight) return {5, wheel ? 5 : top, 5, 1};
    if (three) return {4, three, 3, 3};
    if (pairs == 2) return {3, highPair, 4, 2};
    if (pairs == 1) return {2, highPair, 2, 2};
    return {0, 0, 0, 0};
}

TEST(HandRankDeckTest, EveryFiveCardHandMatchesTheReference) {
    MatchState state;
    Card deck[52];
    // Thirteen cards to a suit: card 0 is number 2 of the first suit, card 12 its ace and card 51
    // the ace of the last. The cast relies on the suits having the values 0 to 3.
    for (int i = 0; i < 52; ++i) {
        deck[i].suit = static_cast<Suit>(i / 13);
        deck[i].number = i % 13 + 2;
        // A loose card carries rank 1 with its own number as high. It is set by hand because these
        // cards don't go through ApplyCardText.
        deck[i].hand = {1, deck[i].number};
    }
    int checked = 0, mismatches = 0;
    int perRank[11] = {};
    // Each index starts above the one before it, so every set of five cards comes up once, in one
    // order.
    for (int a = 0; a < 52; ++a)
        for (int b = a + 1; b < 52; ++b)
            for (int c = b + 1; c < 52; ++c)
                for (int d = c + 1; d < 52; ++d)
                    for (int e = d + 1; e < 52; ++e) {
                        const int idx[5] = {a, b, c, d, e};
                        int number[5], suit[5];
                        // Only the grid is cleared. The same state serves all hands, so
                        // remove_candidates can still hold cards of the previous one.
                        state.grid_merge.clear();
                        for (int k = 0; k < 5; ++k) {
                            number[k] = deck[idx[k]].number;
                            suit[k] = SuitIndex(deck[idx[k]].suit);
                            state.grid_merge.emplace_back(&deck[idx[k]]);
                        }
                        const Reference want = ReferenceHand(number, suit);
                        const Hand got = state.handRank.GetHandRank();
                        int used = 0, kept = 0;
                        // Without a hand the list may keep earlier cards that are on this grid
                        // too, so its counts mean something only for a positive rank.
                        if (got.rank > 0)
                            for (const auto& r : state.remove_candidates) {
                                ++used;
                                kept += !r->returns_to_pool;
                            }
                        const bool ok = got == Hand{want.rank, want.high} &&
                                        (want.rank == 0 || (used == want.used && kept == want.kept));
                        // Every mismatch is counted, but only the first five are printed, so a
                        // broken rule doesn't flood the output.
                        if (!ok && ++mismatches <= 5)
                            ADD_FAILURE() << "cards " << a << " " << b << " " << c << " " << d << " " << e
                                          << ": got {" << got.rank << ", " << got.high << "} using " << used
                                          << ", want {" << want.rank << ", " << want.high << "} using "
                                          << want.used;
                        // A refusal would be counted under 0, as -1 is no valid index.
                        ++perRank[std::max(got.rank, 0)];
                        ++checked;
                    }
    // 52 * 51 * 50 * 49 * 48 / 120, the number of ways to choose five cards from 52.
    EXPECT_EQ(checked, 2598960);
    EXPECT_EQ(mismatches, 0);
    // The well-known category counts of a 52-card deck.
    EXPECT_EQ(perRank[0], 1302540);
    EXPECT_EQ(perRank[2], 1098240);
    EXPECT_EQ(perRank[3], 123552);
    EXPECT_EQ(perRank[4], 54912);
    // Ten runs with 4^5 suit choices make 10240, less the 40 that are straight flushes.
    EXPECT_EQ(perRank[5], 10200);
    EXPECT_EQ(perRank[6], 5108);
    EXPECT_EQ(perRank[7], 3744);
    EXPECT_EQ(perRank[8], 624);
    // Ten runs in four suits. The counts from 0 to here add up to the total, so none is left for
    // rank 1.
    EXPECT_EQ(perRank[9] + perRank[10], 40);
    // The king-high straight flush, once in each suit.
    EXPECT_EQ(perRank[10], 4);
}

}  // namespace
}  // namespace hd
