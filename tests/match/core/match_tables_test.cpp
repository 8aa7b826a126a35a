// The fixed tables of a match, which the core and the screen both read.
#include <gtest/gtest.h>

#include <numeric>

#include "match/core/match_tables.h"

namespace hd {
namespace {

TEST(MatchTablesTest, Tables) {
    EXPECT_EQ(kOpeningLineUps[0], "1-2_1-2");
    EXPECT_EQ(kOpeningLineUps[7], "1-2_2-3");
    EXPECT_EQ(kOpeningLineUps[14], "1-4_2-4");
    EXPECT_EQ(kCardValue, (std::array<int, 14>{1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 6}));
    for (const auto& row : kOpponentRankChances) EXPECT_FLOAT_EQ(std::accumulate(row.begin(), row.end(), 0.f), 100.f);
    EXPECT_FLOAT_EQ(kOpponentRankChances[6][8], 3.f);
    EXPECT_EQ(kOpponentLevelByStage.back(), 7);
    EXPECT_FLOAT_EQ(kCombinedPercentPerStage, 15.f);
    for (int bound : kOpponentNumberBound) EXPECT_LE(bound, 13);  // the opponent never gets the joker
}

TEST(MatchTablesTest, LookUpsByNumberHandAndStage) {
    struct Case {
        int number, value;
    };
    for (const Case c : {Case{2, 1}, Case{4, 1}, Case{5, 2}, Case{13, 4}, Case{14, 5}, Case{15, 6}, Case{1, 0}, Case{16, 0}})
        EXPECT_EQ(CardValueOfNumber(c.number), c.value) << c.number;
    EXPECT_EQ(CombinedCardValue({2, 5}), 2 + 2);      // a pair of fives
    EXPECT_EQ(CombinedCardValue({9, 14}), 9 + 5);     // an ace-high straight flush
    struct StageCase {
        int stage, level;
    };
    for (const StageCase c : {StageCase{1, 2}, StageCase{3, 3}, StageCase{8, 5}, StageCase{17, 7}, StageCase{40, 7}, StageCase{0, 2}})
        EXPECT_EQ(OpponentLevelAtStage(c.stage), c.level) << c.stage;
}

}  // namespace
}  // namespace hd
