/*
 * Derives shop amounts, waits and upgrade answers from the arguments alone; nothing here spends
 * gems or pays gold. Gold amounts follow the entry gold in the caller's channel table, while gem
 * prices are fixed. CheckUpgrade relies on UpgradeDue and UpgradePrice.
 */
#include "rules/shop.h"

#include <algorithm>

namespace hd::rules {

std::array<ShopData, kGoldRows> GoldShopRows(ChannelTable channels) {
    static constexpr std::array<int, kGoldRows> kPrices{0, 60, 100, 200, 600, 1000};
    std::array<ShopData, kGoldRows> rows{};
    for (std::size_t i = 1; i < rows.size(); ++i) {
        rows[i].price = kPrices[i];
        const std::size_t channel = i + 6;
        // The price is already set, so a row without its channel keeps it with Amount 0.
        if (channel >= channels.size()) continue;
        const float factor = static_cast<float>(i - 1) * 0.1f + 1.2f;
        rows[i].Amount = static_cast<std::int64_t>(factor * static_cast<float>(channels[channel][1]));
    }
    return rows;
}

std::int64_t FreeGold(ChannelTable channels, std::int64_t gold) {
    if (channels.empty()) return 0;
    std::size_t affordable = 0;
    for (const ChannelRow& row : channels)
        if (row[1] <= gold) ++affordable;
    // The count is the first unaffordable channel's index only while entry gold ascends; size - 1
    // keeps short tables in range.
    const std::size_t k = std::min({affordable, static_cast<std::size_t>(kFreeGoldLastChannel), channels.size() - 1});
    return channels[k][1];
}

std::optional<MinutesSeconds> WaitLeft(std::int64_t ticks) {
    if (ticks <= 0) return std::nullopt;
    // Less than a second left gives 0:00, not none.
    const std::int64_t seconds = ticks / 10'000'000;
    return MinutesSeconds{seconds / 60, static_cast<int>(seconds % 60)};
}

int UpgradePrice(int upgradeLevel) { return 25 * upgradeLevel + 20; }

int StartingHitPoints(int upgradeLevel) { return 10 * upgradeLevel + 50; }

UpgradeRefusal CheckUpgrade(int upgradeLevel, int level, std::int64_t gems) {
    if (!UpgradeDue(upgradeLevel, level)) return UpgradeRefusal::NeedsNextLevel;
    if (gems < UpgradePrice(upgradeLevel)) return UpgradeRefusal::NotEnoughGems;
    return UpgradeRefusal::None;
}

}  // namespace hd::rules
