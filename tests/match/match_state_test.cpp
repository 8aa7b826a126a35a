// The match record: the card pool by the store's draw bounds and the initial state of a match.
#include <gtest/gtest.h>

#include "match_ui/match_state.h"

namespace hd {
namespace {

TEST(MatchStateTest, PoolHoldsEveryCardOnceAndOneJoker) {
    MatchState state;
    // An assertion that stops the test, since the indexing below reaches entry 52 and would run
    // past the end of a shorter pool.
    ASSERT_EQ(state.cardpool.size(), 53u);
    for (int suit = 0; suit < 4; ++suit)
        for (int n = 0; n < 13; ++n) {
            // Suits lie in blocks of 13, so suit 2 with n 12 is entry 38, and the last suited card
            // is entry 51, just before the joker.
            const DrawCard& e = state.cardpool[static_cast<std::size_t>(13 * suit + n)];
            EXPECT_EQ(e.suit, static_cast<Suit>(suit));
            EXPECT_EQ(e.number, n);
            EXPECT_FALSE(e.bStore);
            EXPECT_EQ(e.activeCount, 0);
        }
    const DrawCard& joker = state.cardpool[52];
    EXPECT_EQ(joker.number, 13);
    EXPECT_EQ(joker.suit, Suit::Diamond);
    EXPECT_EQ(joker.number + 2, 15);  // pool number 13 is the joker, not the ace
    EXPECT_TRUE(state.storepool.empty());
}

TEST(MatchStateTest, DrawTableBoundsByDrawLevel) {
    MatchState state;
    auto admitted = [&](int drawLevel) {
        int n = 0;
        // Each comparison adds 1 or 0. The bound is exclusive and applies to pool numbers, which
        // are two below card numbers: a bound of 3 admits 0, 1 and 2.
        for (const DrawCard& e : state.cardpool) n += e.number < kStoreNumberBound[static_cast<std::size_t>(drawLevel)];
        return n;
    };
    EXPECT_EQ(admitted(0), 4 * 3);  // cards 2 to 4
    EXPECT_EQ(admitted(1), 4 * 6);  // cards 2 to 7
    // A count of 53 includes the joker, so the bound must exceed 13 from level 2 on; the counts of
    // 12 and 24 above leave it out.
    for (int level = 2; level <= 6; ++level) EXPECT_EQ(admitted(level), 53) << level;
}

TEST(MatchStateTest, InitialState) {
    MatchState state;
    EXPECT_EQ(state.level, 2);
    EXPECT_EQ(state.exp, 0);
    EXPECT_EQ(state.level_threshold, 2);
    EXPECT_EQ(state.stage, 1);
    EXPECT_EQ(state.gold, 5);
    EXPECT_FLOAT_EQ(state.time, 30.f);
    EXPECT_FLOAT_EQ(state.merge_time, 30.f);
    EXPECT_EQ(state.player_card_score, 1);
    EXPECT_EQ(state.opponent_card_score, 1);
    EXPECT_EQ(state.merge_price, 0);
    EXPECT_FALSE(state.bGameStart || state.bBattleStart || state.bSelectCard || state.bSell);
    EXPECT_EQ(state.phase, MatchPhase::NotStarted);
    EXPECT_EQ(state.winstreak + state.losestreak, 0);
    EXPECT_EQ(state.base_income, 5);
    // The running total starts level with the opening gold of 5, not at zero.
    EXPECT_EQ(state.total_earned, 5);
    EXPECT_TRUE(state.grid_merge.empty() && state.remove_candidates.empty() && state.player_hands.empty());
    EXPECT_FALSE(state.merged || state.player || state.opponent);
}

}  // namespace
}  // namespace hd
