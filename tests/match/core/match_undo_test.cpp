// Undo of the preparation's board moves over the match core: each move taken back puts the
// match exactly where it was (it then plays on as the copy taken before the move does), and
// nothing is undone across a purchase, a refresh or the end of the preparation.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <tuple>
#include <vector>

#include "match/core/match_bot.h"
#include "match/core/match_core.h"
#include "match/core/match_undo.h"
#include "rules/card_numbers.h"

namespace hd {
namespace {

MatchSetup UndoSetup() {
    MatchSetup s;
    s.seed = 23;
    s.accountLevel = 2;
    s.gems = 12;
    return s;
}

// What the player sees of the match, and the random source's next draws.
auto Seen(const MatchCore& m) {
    Random r = m.random();
    std::vector<int> next;
    for (int i = 0; i < 8; ++i) next.push_back(r.Range(0, 1000000));
    std::vector<int> pool;
    for (int suit = 0; suit < kSuitCount; ++suit)
        for (int number = 2; number <= 14; ++number) pool.push_back(m.PoolHeld(static_cast<Suit>(suit), number));
    return std::tuple(m.bench(), m.hand(), m.grid(), m.store(), m.mergePreview(), m.mergePrice(), m.gold(), m.level(),
                      m.experience(), m.stage(), m.phaseSeconds(), pool, next);
}

// Plays `m` to its end with the plain bot; its history and outcome.
auto PlayOut(MatchCore m) {
    MatchBot bot;
    for (int f = 0; f < 60 * 3600 && !m.over(); ++f) {
        m.Step(1.f / 60);
        bot.Act(m);
    }
    return std::tuple(m.history(), m.outcome());
}

// The first bench card's place, bought from the cheapest offers until `count` are held.
void BuyCards(MatchCore& m, int count) {
    for (int i = 0; i < MatchCore::kStoreOffers && count > 0; ++i)
        if (m.store()[static_cast<std::size_t>(i)] && m.Buy(i)) --count;
}

TEST(MatchUndoTest, EachMoveTakenBackLeavesTheMatchExactlyAsItWas) {
    MatchCore m(UndoSetup());
    MatchUndo undo(m);
    BuyCards(m, 3);
    ASSERT_GE(m.gold(), 0);
    const int held = static_cast<int>(std::count_if(m.bench().begin(), m.bench().end(), [](const auto& c) { return c.has_value(); }));
    ASSERT_GE(held, 2);
    EXPECT_FALSE(undo.CanUndo()) << "the purchases are not board moves";

    // A placement, a move onto the grid and a sale, each undone in turn.
    struct Move {
        const char* name;
        std::function<CommandResult()> make;
    };
    int first = -1;
    for (int i = 0; i < MatchCore::kBenchSlots && first < 0; ++i)
        if (m.bench()[static_cast<std::size_t>(i)]) first = i;
    const std::vector<Move> moves = {
        {"placement", [&] { return undo.MoveToHand({Area::Bench, first}, 0); }},
        {"onto the grid", [&] { return undo.MoveToGrid({Area::Hand, 0}); }},
        {"sale", [&] { return undo.Sell({Area::Grid, 0}); }},
    };
    std::vector<MatchCore> before;
    for (const Move& move : moves) {
        before.push_back(m);
        ASSERT_TRUE(move.make()) << move.name;
    }
    EXPECT_EQ(undo.moves(), 3u);
    for (std::size_t k = moves.size(); k-- > 0;) {
        SCOPED_TRACE(moves[k].name);
        ASSERT_TRUE(undo.Undo());
        EXPECT_EQ(Seen(m), Seen(before[k]));
    }
    EXPECT_FALSE(undo.Undo()) << "nothing left to undo";
    // Restored, it plays on exactly as the copy taken before the first move.
    EXPECT_EQ(PlayOut(m), PlayOut(before.front()));
}

// A card of one's choosing on the bench without spending gold: a joker for gems, edited.
int MadeCard(MatchCore& m, Suit suit, int number) {
    if (!m.MakeJoker()) return -1;
    for (int i = 0; i < MatchCore::kBenchSlots; ++i) {
        const auto& c = m.bench()[static_cast<std::size_t>(i)];
        if (c && !c->combined && c->number == kJokerNumber) return m.EditJoker({Area::Bench, i}, suit, number) ? i : -1;
    }
    return -1;
}

TEST(MatchUndoTest, ACombinationIsUndoneWithItsPrice) {
    MatchCore m(UndoSetup());
    MatchUndo undo(m);
    const int a = MadeCard(m, Suit::Heart, 9), b = MadeCard(m, Suit::Spade, 9);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    ASSERT_TRUE(undo.MoveToGrid({Area::Bench, a}));
    ASSERT_TRUE(undo.MoveToGrid({Area::Bench, b}));
    ASSERT_TRUE(m.mergePreview().has_value());
    const MatchCore before = m;
    const int gold = m.gold();
    ASSERT_TRUE(undo.Combine());
    EXPECT_EQ(m.gold(), gold - hands::kPair);
    ASSERT_TRUE(undo.Undo());
    EXPECT_EQ(Seen(m), Seen(before));
    EXPECT_EQ(m.gold(), gold);
    EXPECT_EQ(undo.moves(), 2u) << "the two moves onto the grid are still there to undo";
}

TEST(MatchUndoTest, NothingIsUndoneAcrossAPurchaseARefreshOrTheEndOfThePreparation) {
    struct Case {
        const char* what;
        std::function<bool(MatchCore&)> after;  // done after one undoable move
    };
    const std::vector<Case> cases = {
        {"a purchase", [](MatchCore& m) {
             for (int i = 0; i < MatchCore::kStoreOffers; ++i)
                 if (m.store()[static_cast<std::size_t>(i)] && m.Buy(i)) return true;
             return false;
         }},
        {"a refresh", [](MatchCore& m) { return m.Refresh().accepted(); }},
        {"experience bought", [](MatchCore& m) { return m.BuyExperience().accepted(); }},
        {"the end of the preparation", [](MatchCore& m) {
             if (!m.Ready()) return false;
             m.Step(1.f / 60);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MatchSetup setup = UndoSetup();
        MatchCore m(setup);
        MatchUndo undo(m);
        const int slot = MadeCard(m, Suit::Club, 12);  // all the gold (5) left for the step after
        ASSERT_GE(slot, 0);
        ASSERT_TRUE(undo.MoveToHand({Area::Bench, slot}, 0));
        ASSERT_TRUE(undo.CanUndo());
        ASSERT_TRUE(c.after(m)) << "the step after the move was refused";
        const auto seen = Seen(m);
        EXPECT_FALSE(undo.CanUndo());
        EXPECT_FALSE(undo.Undo());
        EXPECT_EQ(Seen(m), seen) << "a refused undo changes nothing";
    }
}

}  // namespace
}  // namespace hd
