// The store's draw of a pool entry, the one rule the core's store and the screen's draw by.
#include <gtest/gtest.h>

#include <set>

#include "match/core/store_draw.h"

namespace hd {
namespace {

// Every entry draws from one source can give at a stage and level, with some entries taken.
// Enough draws that the first ten candidates, which the joker takes the place of, come up
// too (through a draw that falls on the joker's own place).
std::set<int> Drawable(int stage, int level, const std::set<int>& taken) {
    std::set<int> seen;
    Random random(7);
    for (int n = 0; n < 40000; ++n)
        if (auto e = DrawStoreEntry(stage, level, [&](int i) { return !taken.contains(i); }, random)) {
            seen.insert(*e);
        }
    return seen;
}

TEST(StoreDrawTest, DrawsOnlyAvailableEntriesBelowTheBoundOfTheStageAndLevel) {
    struct Case {
        int stage, level;
        std::set<int> taken;
        std::size_t drawable;  // how many entries come up
        bool joker;
    };
    const Case cases[] = {
        {1, 5, {}, 4 * 3, false},         // the first stage draws cards 2 to 4 whatever the level
        {2, 2, {}, 4 * 6, false},         // level 2: cards 2 to 7
        {2, 3, {}, 53, true},             // level 3 on: every card and the joker
        {4, 7, {0, 13, 52}, 50, false},   // held or offered entries never come up
    };
    for (const Case& c : cases) {
        const std::set<int> seen = Drawable(c.stage, c.level, c.taken);
        EXPECT_EQ(seen.size(), c.drawable) << c.stage << "/" << c.level;
        EXPECT_EQ(seen.contains(kJokerPoolEntry), c.joker) << c.stage << "/" << c.level;
        for (int i : seen) EXPECT_FALSE(c.taken.contains(i)) << i;
        const int bound = kStoreNumberBound[static_cast<std::size_t>(c.stage == 1 ? 0 : c.level - 1)];
        for (int i : seen) {
            if (i != kJokerPoolEntry) {
                EXPECT_LT(i % 13, bound) << i;
            }
        }
    }
}

TEST(StoreDrawTest, NothingLeftOrALevelWithoutABoundDrawsNothing) {
    Random random(1);
    EXPECT_FALSE(DrawStoreEntry(2, 2, [](int i) { return i % 13 >= 6; }, random));  // nothing below the bound
    EXPECT_FALSE(DrawStoreEntry(2, 9, [](int) { return true; }, random));
    EXPECT_FALSE(DrawStoreEntry(2, 0, [](int) { return true; }, random));
}

}  // namespace
}  // namespace hd
