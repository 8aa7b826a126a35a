// The match record: its tables, the card pool and the initial state of a match.
#include <gtest/gtest.h>

#include <numeric>

#include "match/engine_global.h"

namespace hd {
namespace {

// Pins the data a match starts from, with no scene: each test builds a fresh EngineGlobal and
// reads it. Pool numbers run from 0 to 13, two below the number of the card, and the draw bounds
// are compared against those pool numbers.
TEST(EngineGlobalTest, PoolHoldsEveryCardOnceAndOneJoker) {
    EngineGlobal G;
    ASSERT_EQ(G.cardpool.size(), 53u);
    for (int suit = 0; suit < 4; ++suit)
        for (int n = 0; n < 13; ++n) {
            // Cards lie suit by suit, so suit 2 with pool number 5, a seven, stands at 13 * 2 + 5
            // = 31.
            const DrawCard& e = G.cardpool[static_cast<std::size_t>(13 * suit + n)];
            EXPECT_EQ(e.suit, suit);
            EXPECT_EQ(e.number, n);
            EXPECT_FALSE(e.bStore);
            EXPECT_EQ(e.activeCount, 0);
        }
    const DrawCard& joker = G.cardpool[52];
    EXPECT_EQ(joker.number, 13);
    EXPECT_EQ(joker.suit, 0);
    EXPECT_EQ(joker.number + 2, 15);  // pool number 13 is the joker, not the ace
    EXPECT_TRUE(G.storepool.empty());
}

TEST(EngineGlobalTest, DrawTableBoundsByDrawLevel) {
    EngineGlobal G;
    auto admitted = [&](int drawLevel) {
        int n = 0;
        // The bound is exclusive: a bound of 3 admits pool numbers 0, 1 and 2 in each of four
        // suits, 12 cards.
        for (const DrawCard& e : G.cardpool) n += e.number < G.drawTable[static_cast<std::size_t>(drawLevel)];
        return n;
    };
    EXPECT_EQ(admitted(0), 4 * 3);  // cards 2 to 4
    EXPECT_EQ(admitted(1), 4 * 6);  // cards 2 to 7
    // All 53 includes the joker, so these bounds must lie above its pool number 13.
    for (int level = 2; level <= 6; ++level) EXPECT_EQ(admitted(level), 53) << level;
    for (int bound : G.AI_drawTable) EXPECT_LE(bound, 13);  // the opponent never gets the joker
}

TEST(EngineGlobalTest, Tables) {
    EngineGlobal G;
    EXPECT_EQ(G.firstdraw_table[0], "1-2_1-2");
    EXPECT_EQ(G.firstdraw_table[7], "1-2_2-3");
    EXPECT_EQ(G.firstdraw_table[14], "1-4_2-4");
    EXPECT_EQ(G.cardValueTable, (std::array<int, 14>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 6}));
    // Each row holds percentages, so changing one entry means adjusting another in the same row.
    for (const auto& row : G.AI_table) EXPECT_FLOAT_EQ(std::accumulate(row.begin(), row.end(), 0.f), 100.f);
    EXPECT_FLOAT_EQ(G.AI_table[6][8], 3.f);
    EXPECT_EQ(G.AI_level.back(), 7);
    EXPECT_EQ(G.levelTable, (std::array<int, 6>{1, 2, 4, 8, 16, 32}));
    EXPECT_FLOAT_EQ(G.AI_handrate, 15.f);
}

TEST(EngineGlobalTest, InitialState) {
    EngineGlobal G;
    EXPECT_EQ(G.level, 2);
    EXPECT_EQ(G.exp, 0);
    // Equals the second entry of levelTable, the points that level 2 needs.
    EXPECT_EQ(G.level_threshold, 2);
    EXPECT_EQ(G.stage, 1);
    EXPECT_EQ(G.gold, 5);
    EXPECT_FLOAT_EQ(G.time, 30.f);
    EXPECT_FLOAT_EQ(G.merge_time, 30.f);
    EXPECT_EQ(G.player_card_score, 1);
    EXPECT_EQ(G.opp_card_score, 1);
    EXPECT_EQ(G.merge_price, 0);
    EXPECT_FALSE(G.bGameStart || G.bBattleStart || G.bSelectCard || G.bSell);
    EXPECT_EQ(G.Phase, -1);
    EXPECT_EQ(G.winstreak + G.losestreak, 0);
    EXPECT_EQ(G.basegold, 5);
    // The starting gold counts as earned, so this begins at 5 and not at 0.
    EXPECT_EQ(G.total_earned, 5);
    EXPECT_TRUE(G.grid_merge.empty() && G.remove_candidates.empty() && G.player_hands.empty());
    EXPECT_FALSE(G.merged || G.player || G.opponent);
}

}  // namespace
}  // namespace hd
