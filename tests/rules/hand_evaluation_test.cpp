// rules::EvaluateHand and HandRank::GetHandRank (its adapter) against the reference, the
// evaluation as written before (tests/rules/reference_hand_rank.cpp): every five-card
// hand of a deck, and seeded random mixed grids evaluated in sequence on one match record.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "match_ui/card.h"
#include "match_ui/hand_rank.h"
#include "fuzz_support.h"
#include "match_ui/match_state.h"
#include "platform/log.h"
#include "platform/widgets.h"
#include "rules/hand_evaluation.h"
#include "rules/reference_hand_rank.h"

namespace hd {
namespace {

using testing_reference::ReferenceGetHandRank;
using testing_reference::ReferenceState;

// Sanitized builds check a sample of the deck's hands; the rest is the same code path.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kDeckStride = 13;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kDeckStride = 13;
#else
constexpr int kDeckStride = 1;
#endif
#else
constexpr int kDeckStride = 1;
#endif

rules::CardValue ValueOf(const Card& c) { return {c.number, c.suit, c.hand, c.isHand}; }

// Grid positions of a record's remove_candidates.
std::vector<int> UsedPositions(const MatchState& match, const std::vector<Card*>& grid) {
    std::vector<int> out;
    for (const auto& r : match.remove_candidates) {
        int at = -1;
        for (std::size_t i = 0; i < grid.size(); ++i)
            if (grid[i] == r.get()) at = static_cast<int>(i);
        out.push_back(at);
    }
    return out;
}

TEST(HandEvaluationTest, EveryFiveCardHandMatchesTheReference) {
    MatchState match;
    ReferenceState state;
    Card deck[52];
    for (int i = 0; i < 52; ++i) {
        deck[i].suit = static_cast<Suit>(i / 13);
        deck[i].number = i % 13 + 2;
        deck[i].hand = {1, deck[i].number};
    }
    long long checked = 0;
    int mismatches = 0;
    long long hand = 0;
    for (int a = 0; a < 52; ++a)
        for (int b = a + 1; b < 52; ++b)
            for (int c = b + 1; c < 52; ++c)
                for (int d = c + 1; d < 52; ++d)
                    for (int e = d + 1; e < 52; ++e) {
                        if (hand++ % kDeckStride != 0) continue;
                        const int idx[5] = {a, b, c, d, e};
                        std::vector<Card*> grid;
                        std::array<rules::CardValue, 5> values;
                        match.grid_merge.clear();
                        match.remove_candidates.clear();
                        for (int k = 0; k < 5; ++k) {
                            grid.push_back(&deck[idx[k]]);
                            values[static_cast<std::size_t>(k)] = ValueOf(deck[idx[k]]);
                            match.grid_merge.emplace_back(&deck[idx[k]]);
                        }
                        const Hand want = ReferenceGetHandRank(match, state, nullptr, nullptr);
                        const std::vector<int> wantUsed = UsedPositions(match, grid);
                        const rules::Evaluation got = rules::EvaluateHand(values, {});
                        bool ok = got.hand == want && std::string_view(HandName(got.hand.rank)) == state.shown &&
                                  got.usedCount == static_cast<int>(wantUsed.size());
                        for (int i = 0; ok && i < got.usedCount; ++i)
                            ok = got.used[static_cast<std::size_t>(i)] == wantUsed[static_cast<std::size_t>(i)] &&
                                 got.kept(i) == !grid[got.used[static_cast<std::size_t>(i)]]->returns_to_pool;
                        if (!ok && ++mismatches <= 5)
                            ADD_FAILURE() << "cards " << a << " " << b << " " << c << " " << d << " " << e
                                          << ": got {" << got.hand.rank << ", " << got.hand.high << "}, want {"
                                          << want.rank << ", " << want.high << "}";
                        ++checked;
                    }
    EXPECT_EQ(checked, (2598960 + kDeckStride - 1) / kDeckStride);
    EXPECT_EQ(mismatches, 0);
}

// One match record with its label and log, evaluated either by the reference or by
// HandRank::GetHandRank, over its own copies of the cards.
struct Record {
    MatchState match;
    Label name;
    Log log;
    std::vector<Card> cards;
    ReferenceState state;

    explicit Record(std::size_t count) : cards(count) {
        match.handRank.txt_CombineCard_Name = &name;
        match.handRank.log = &log;
    }
    void Place(const std::vector<int>& onGrid) {
        match.grid_merge.clear();
        for (int i : onGrid) match.grid_merge.emplace_back(&cards[static_cast<std::size_t>(i)]);
    }
    std::vector<int> Used() const {
        std::vector<int> out;
        for (const auto& r : match.remove_candidates) out.push_back(static_cast<int>(r.get() - cards.data()));
        return out;
    }
    std::vector<bool> Flags() const {
        std::vector<bool> out;
        for (const Card& c : cards) out.push_back(c.returns_to_pool);
        return out;
    }
};

// A random card: loose (numbers 2 to 14 and the joker 15, repeats allowed, as jokers
// copying a held card give) or combined (any rank of a combined card, any high).
void RandomCard(std::mt19937& rng, Card& a, Card& b) {
    std::uniform_int_distribution<int> percent(0, 99);
    Card c;
    if (percent(rng) < 25) {
        c.isHand = true;
        // Mostly Pairs, 2 Pairs and Triples, of the numbers loose cards mostly have.
        c.hand.rank = percent(rng) < 70 ? std::uniform_int_distribution<int>(2, 4)(rng)
                                      : std::uniform_int_distribution<int>(2, 10)(rng);
        c.hand.high = percent(rng) < 60 ? std::uniform_int_distribution<int>(2, 6)(rng)
                                      : std::uniform_int_distribution<int>(2, 14)(rng);
        c.number = c.hand.high;
    } else {
        // Mostly a few numbers and suits, so that pairs, triples, flushes and the
        // combined cards' numbers come up often.
        c.number = percent(rng) < 60 ? std::uniform_int_distribution<int>(2, 6)(rng)
                                     : std::uniform_int_distribution<int>(2, 15)(rng);
        c.suit = percent(rng) < 50 ? Suit::Diamond : static_cast<Suit>(std::uniform_int_distribution<int>(0, 3)(rng));
        c.hand = {1, c.number};
    }
    for (Card* to : {&a, &b}) {
        to->number = c.number;
        to->suit = c.suit;
        to->hand = c.hand;
        to->isHand = c.isHand;
    }
}

TEST(HandEvaluationTest, RandomMixedGridsInSequenceMatchTheReference) {
    const std::uint64_t seed = fuzz::Seed();
    const auto runs = static_cast<int>(fuzz::Runs(4000));
    std::mt19937 rng(seed);
    int mismatches = 0;
    for (int run = 0; run < runs; ++run) {
        constexpr std::size_t kCards = 12;
        Record reference(kCards), adapted(kCards);
        for (std::size_t i = 0; i < kCards; ++i) RandomCard(rng, reference.cards[i], adapted.cards[i]);
        // Each step puts 0 to 8 distinct cards on the grid (five at most, mostly) and
        // evaluates; the used list and flags carry over from step to step.
        for (int step = 0; step < 12; ++step) {
            std::vector<int> pool(kCards);
            for (std::size_t i = 0; i < kCards; ++i) pool[i] = static_cast<int>(i);
            std::shuffle(pool.begin(), pool.end(), rng);
            const int size = std::uniform_int_distribution<int>(0, 99)(rng) < 90
                                 ? std::uniform_int_distribution<int>(0, 5)(rng)
                                 : std::uniform_int_distribution<int>(6, 8)(rng);
            pool.resize(static_cast<std::size_t>(size));
            reference.Place(pool);
            adapted.Place(pool);

            // The pure function on the adapted record's values, before it evaluates.
            std::vector<rules::CardValue> values;
            for (int i : pool) values.push_back(ValueOf(adapted.cards[static_cast<std::size_t>(i)]));
            std::vector<std::uint8_t> previous;
            for (int used : adapted.Used())
                for (std::size_t at = 0; at < pool.size(); ++at)
                    if (pool[at] == used) previous.push_back(static_cast<std::uint8_t>(at));

            const Hand want = ReferenceGetHandRank(reference.match, reference.state, &reference.name, &reference.log);
            const Hand got = adapted.match.handRank.GetHandRank();
            const rules::Evaluation pure = rules::EvaluateHand(values, previous);

            std::vector<int> pureUsed;
            for (std::uint8_t at : pure.usedCards()) pureUsed.push_back(pool[at]);
            const bool ok = got == want && pure.hand == want &&
                            adapted.match.handRank.hand_rank == reference.state.hand_rank &&
                            adapted.match.handRank.hand_high == reference.state.hand_high &&
                            adapted.Used() == reference.Used() && pureUsed == reference.Used() &&
                            adapted.Flags() == reference.Flags() && adapted.name.text() == reference.name.text() &&
                            adapted.match.handRank.shownName() == reference.state.shown &&
                            adapted.log.Lines() == reference.log.Lines();
            bool keptOk = true;
            if (!pure.refused())
                for (int i = 0; i < pure.usedCount; ++i)
                    keptOk = keptOk && pure.kept(i) == !reference.cards[static_cast<std::size_t>(pureUsed[static_cast<std::size_t>(i)])].returns_to_pool;
            if ((!ok || !keptOk) && ++mismatches <= 5) {
                std::ostringstream grid;
                for (int i : pool) {
                    const Card& c = reference.cards[static_cast<std::size_t>(i)];
                    if (c.isHand)
                        grid << " [" << c.hand.rank << "-" << c.hand.high << "]";
                    else
                        grid << " " << c.number << "/" << SuitIndex(c.suit);
                }
                ADD_FAILURE() << "seed " << seed << " run " << run << " step " << step << " grid" << grid.str()
                              << ": reference {" << want.rank << ", " << want.high << "}, adapter {" << got.rank << ", "
                              << got.high << "}, pure {" << pure.hand.rank << ", " << pure.hand.high << "}";
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A used list carried over: with no hand found, the previous list stays, and its marking
// is redone against the new (empty) high.
TEST(HandEvaluationTest, NoHandKeepsThePreviousUsedList) {
    std::array<rules::CardValue, 3> grid{{{7, Suit::Diamond, {1, 7}, false}, {9, Suit::Heart, {1, 9}, false}, {11, Suit::Club, {1, 11}, false}}};
    const std::array<std::uint8_t, 2> previous{2, 0};
    const rules::Evaluation e = rules::EvaluateHand(grid, previous);
    EXPECT_EQ(e.hand, (Hand{hands::kNone, 0}));
    ASSERT_EQ(e.usedCount, 2);
    EXPECT_EQ(e.used[0], 2);
    EXPECT_EQ(e.used[1], 0);
    EXPECT_EQ(e.keptMask, 0u);
}

}  // namespace
}  // namespace hd
