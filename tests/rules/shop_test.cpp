// The shop's rules against the channel table the game uses: the gold rows, the free
// gold by the gold in hand, the free-gem wait and the hit-point upgrade.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "rules/channel_tables.h"
#include "rules/shop.h"

namespace hd {
namespace {

const rules::ChannelTable kShopTable{rules::kChannelValues};

TEST(ShopRules, GoldRowsFromTheRichChannels) {
    const auto rows = rules::GoldShopRows(kShopTable);
    const rules::ShopData expected[] = {
        {0, 0}, {60, 360'000}, {100, 650'000}, {200, 1'400'000}, {600, 4'500'000}, {1000, 8'000'000},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].price, expected[i].price) << i;
        EXPECT_EQ(rows[i].Amount, expected[i].Amount) << i;
    }
    // A table without the rich channels grants nothing on their rows.
    const auto shortRows = rules::GoldShopRows(kShopTable.first(8));
    EXPECT_EQ(shortRows[1].Amount, 360'000);
    EXPECT_EQ(shortRows[2].Amount, 0);
}

TEST(ShopRules, FreeGoldIsTheCheapestChannelNotYetAffordedUpToThirtyThousand) {
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {-5, 100},   {0, 100},          {99, 100},       {100, 3'000},      {2'999, 3'000},
        {3'000, 5'000}, {4'999, 5'000}, {5'000, 10'000}, {9'999, 10'000},   {10'000, 30'000},
        {29'999, 30'000}, {30'000, 30'000}, {6'000'000, 30'000}, {INT64_MAX, 30'000},
    };
    for (const auto& [gold, free] : cases) EXPECT_EQ(rules::FreeGold(kShopTable, gold), free) << gold;
    EXPECT_EQ(rules::FreeGold({}, 0), 0);
    EXPECT_EQ(rules::FreeGold(kShopTable.first(2), 1'000'000), 3'000);  // a short table: its last row
}

TEST(ShopRules, FreeGemWaitInWholeMinutesAndSeconds) {
    constexpr std::int64_t s = 10'000'000;
    struct Case {
        std::int64_t ticks;
        std::optional<std::int64_t> minutes;
        int seconds;
    };
    const Case cases[] = {
        {rules::kFreeGemWaitTicks, 30, 0},
        {rules::kFreeGemWaitTicks - 1, 29, 59},
        {61 * s + s / 2, 1, 1},
        {s - 1, 0, 0},  // still waiting, under a second
        {0, std::nullopt, 0},
        {-40'000, std::nullopt, 0},  // the countdown may overshoot below 0
    };
    for (const Case& c : cases) {
        const auto left = rules::WaitLeft(c.ticks);
        ASSERT_EQ(left.has_value(), c.minutes.has_value()) << c.ticks;
        if (!left) continue;
        EXPECT_EQ(left->minutes, *c.minutes) << c.ticks;
        EXPECT_EQ(left->seconds, c.seconds) << c.ticks;
    }
}

TEST(ShopRules, UpgradePriceHitPointsAndWhenItIsAllowed) {
    EXPECT_EQ(rules::UpgradePrice(0), 20);
    EXPECT_EQ(rules::UpgradePrice(1), 45);
    EXPECT_EQ(rules::UpgradePrice(14), 370);
    EXPECT_EQ(rules::StartingHitPoints(0), 50);
    EXPECT_EQ(rules::StartingHitPoints(15), 200);
    int all = 0;
    for (int h = 0; h < 15; ++h) all += rules::UpgradePrice(h);
    EXPECT_EQ(all, 2'925);

    using R = rules::UpgradeRefusal;
    struct Case {
        int upgradeLevel, level;
        std::int64_t gems;
        R expected;
    };
    const Case cases[] = {
        {0, 1, 20, R::None},            // the first upgrade at level 1
        {0, 1, 19, R::NotEnoughGems},
        {1, 1, 1'000, R::NeedsNextLevel},  // the second waits for level 2
        {1, 2, 45, R::None},
        {15, 15, 1'000'000, R::NeedsNextLevel},
        {3, 2, 1'000, R::NeedsNextLevel},  // a stored level above the account level
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::CheckUpgrade(c.upgradeLevel, c.level, c.gems), c.expected)
            << c.upgradeLevel << " " << c.level << " " << c.gems;
}

}  // namespace
}  // namespace hd
