// The match's gold and level formulas and the experience formulas, as plain functions.
#include <gtest/gtest.h>

#include <vector>

#include "rules/match_economy.h"

namespace hd {
namespace {

// Integer division decides the result: 57 held gives 5 and 9 gives 0. The 999 row shows that
// interest has no cap in this range.
TEST(MatchEconomy, InterestIsOneGoldPerTenHeld) {
    const int cases[][2] = {{0, 0}, {9, 0}, {10, 1}, {19, 1}, {57, 5}, {100, 10}, {999, 99}};
    for (const auto& c : cases) EXPECT_EQ(rules::Interest(c[0]), c[1]) << c[0];
}

// The preview is the bonus the same streak would pay if it ran one longer: four wins pay 2 and
// preview 3, the bonus of five wins. Five losses pay 3 but preview 0, because a sixth loss pays
// nothing, while a winning streak stays at 3.
TEST(MatchEconomy, StreakBonusAndItsPreview) {
    struct Case {
        int win, lose;
        int bonus, preview;
    };
    const Case cases[] = {
        {0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 1}, {3, 0, 1, 2}, {4, 0, 2, 3},  {5, 0, 3, 3},
        {6, 0, 3, 3}, {30, 0, 3, 3}, {0, 1, 0, 0}, {0, 2, 0, 1}, {0, 3, 1, 2}, {0, 4, 2, 3},
        {0, 5, 3, 0}, {0, 6, 0, 0}, {0, 30, 0, 0},  // a losing streak pays 3 at exactly five
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rules::StreakBonus(c.win, c.lose), c.bonus) << c.win << " " << c.lose;
        EXPECT_EQ(rules::StreakBonusPreview(c.win, c.lose), c.preview) << c.win << " " << c.lose;
    }
}

TEST(MatchEconomy, StageIncomeAndNextBaseIncome) {
    struct Case {
        int base, gold, win, lose;
        int income;
    };
    // Income is the base plus interest plus streak bonus: 57 gold and four wins on a base of 7
    // give 7 + 5 + 2 = 14. The last row falls back to its base, as 9 gold earns no interest and a
    // sixth loss no bonus.
    const Case cases[] = {{5, 0, 0, 0, 5}, {5, 37, 0, 0, 8}, {7, 57, 4, 0, 14}, {6, 12, 0, 5, 10}, {5, 9, 0, 6, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(rules::StageIncome(c.base, c.gold, c.win, c.lose), c.income) << c.base << " " << c.gold;

    // In these rows the base grows by one at an even level and stays put at an odd one.
    const int growth[][3] = {{5, 2, 6}, {5, 3, 5}, {6, 4, 7}, {6, 7, 6}};  // base, level, next base
    for (const auto& g : growth) EXPECT_EQ(rules::NextBaseIncome(g[0], g[1]), g[2]) << g[0] << " " << g[1];
}

TEST(MatchEconomy, MatchLevelsTakeDoublingExperienceUpToTheTop) {
    struct Case {
        int level, exp, threshold;
    };
    // From level 2 to 6 the threshold is the running sum of exp, so level 4 needs 2 + 4 + 8 = 14.
    // Level 1's exp is left out of that sum, and from level 7 exp is 0, so the threshold stays at
    // 62.
    const Case cases[] = {{0, 0, 0},  {1, 1, 0},  {2, 2, 2},   {3, 4, 6},   {4, 8, 14},
                          {5, 16, 30}, {6, 32, 62}, {7, 0, 62}, {8, 0, 62}};
    for (const Case& c : cases) {
        EXPECT_EQ(rules::MatchLevelExp(c.level), c.exp) << c.level;
        EXPECT_EQ(rules::MatchLevelThreshold(c.level), c.threshold) << c.level;
    }
}

TEST(MatchEconomy, ExperienceRaisesTheMatchLevelThroughEveryThresholdItPasses) {
    struct Case {
        int level, exp, threshold, amount;
        int levelAfter, expAfter, thresholdAfter;
        std::vector<int> reached;
    };
    const Case cases[] = {
        {2, 0, 2, 1, 2, 1, 2, {}},                 // short of the threshold
        {2, 1, 2, 1, 3, 2, 6, {3}},                // exactly on it
        {2, 0, 2, 14, 5, 14, 30, {3, 4, 5}},       // several levels at once
        {6, 61, 62, 40, 7, 101, 62, {7}},          // the top level takes no further threshold
        {7, 101, 62, 4, 7, 101, 62, {}},           // at the top nothing is added
    };
    for (const Case& c : cases) {
        // The call changes these three in place, so each row works on copies and keeps its inputs
        // for the failure messages.
        int level = c.level, exp = c.exp, threshold = c.threshold;
        std::vector<int> reached;
        rules::GainMatchExperience(level, exp, threshold, c.amount, [&](int l) { reached.push_back(l); });
        EXPECT_EQ(level, c.levelAfter) << c.level << "+" << c.amount;
        EXPECT_EQ(exp, c.expAfter) << c.level << "+" << c.amount;
        EXPECT_EQ(threshold, c.thresholdAfter) << c.level << "+" << c.amount;
        // Compares order as well as content: the callback must run once per level gained, lowest
        // first.
        EXPECT_EQ(reached, c.reached) << c.level << "+" << c.amount;
    }
}

TEST(MatchEconomy, MatchExperienceForTheProfile) {
    struct Case {
        int stage, bet_level;
        bool won;
        int exp;
    };
    // The rows fit a factor that gains a tenth per bet level above 3, rounded down: 17 at level 6
    // gives 22.1, so 22. A loss earns half, also rounded down.
    const Case cases[] = {
        {17, 0, true, 17},  {17, 3, true, 17},  {17, 4, true, 18},  {17, 6, true, 22}, {17, 7, true, 23},
        {17, 9, true, 27},  {17, 0, false, 8},  {17, 7, false, 11}, {1, 9, false, 0},  {0, 5, true, 0},
        {40, 8, true, 60},  {40, 8, false, 30},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::MatchExperience(c.stage, c.bet_level, c.won), c.exp) << c.stage << " " << c.bet_level << " " << c.won;
}

TEST(MatchEconomy, AccountLevelExperience) {
    const int need[] = {30, 66, 108, 159, 219, 289, 372, 467, 578, 707, 855, 1027, 1223, 1449, 1708};
    for (int level = 1; level <= 15; ++level) EXPECT_EQ(rules::AccountLevelExp(level, 15), need[level - 1]) << level;
    // Levels outside 1 to the top read the nearest level.
    EXPECT_EQ(rules::AccountLevelExp(0, 15), 30);
    EXPECT_EQ(rules::AccountLevelExp(-4, 15), 30);
    EXPECT_EQ(rules::AccountLevelExp(99, 15), 1708);
}

}  // namespace
}  // namespace hd
