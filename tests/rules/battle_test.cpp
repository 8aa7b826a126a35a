// The rules of one exchange, which the match core and the screen both decide by.
#include <gtest/gtest.h>

#include "rules/battle.h"

namespace hd {
namespace {

TEST(BattleRulesTest, TheStrongerHandWinsByRankThenHigh) {
    struct Case {
        Hand mine, theirs;
        BattleResult result;
    };
    const Case cases[] = {
        {{2, 3}, {1, 14}, BattleResult::Won},   // a pair of threes beats an ace
        {{1, 14}, {2, 3}, BattleResult::Lost},
        {{2, 9}, {2, 8}, BattleResult::Won},    // same rank: the high decides
        {{7, 5}, {7, 5}, BattleResult::Drawn},
        {{9, 5}, {8, 14}, BattleResult::Won},   // a straight flush beats four aces
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::ExchangeResult(c.mine, c.theirs), c.result) << c.mine.rank << "-" << c.mine.high;
    }
}

TEST(BattleRulesTest, ACardStandsWhenItWonOrDidNotFight) {
    EXPECT_TRUE(rules::Stands(BattleResult::Won));
    EXPECT_TRUE(rules::Stands(BattleResult::NotFought));
    EXPECT_FALSE(rules::Stands(BattleResult::Lost));
    EXPECT_FALSE(rules::Stands(BattleResult::Drawn));
}

}  // namespace
}  // namespace hd
