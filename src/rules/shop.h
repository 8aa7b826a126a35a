// The shop's rules over plain values: the gold rows (bought with gems, or free after a
// rewarded advert), the free gems and their wait, and the hit-point upgrade.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "rules/lobby.h"

namespace hd::rules {

// One row of the shop: its price in gems (0 for a free row) and what it grants.
struct ShopData {
    int price = 0;
    std::int64_t Amount = 0;
};

// The gold rows: row 0 is the free advert row (its amount depends on the gold in hand,
// FreeGold), rows 1 to 5 are bought with gems.
inline constexpr int kGoldRows = 6;

// The gold rows for the channel table `channels`: amount(i) = trunc(((i - 1) * 0.1 +
// 1.2) * entry gold of channel i + 6) in single precision for rows 1 to 5, at the gem
// prices 60, 100, 200, 600 and 1000. Row 0 is {0, 0}; rows whose channel the table lacks
// grant nothing.
std::array<ShopData, kGoldRows> GoldShopRows(ChannelTable channels);

// The free gold of the advert row for a player holding `gold`: the entry gold of the
// cheapest channel the player cannot afford yet, counting no further than channel
// kFreeGoldLastChannel (so at most its entry gold).
inline constexpr int kFreeGoldLastChannel = 4;
std::int64_t FreeGold(ChannelTable channels, std::int64_t gold);

// The free-gem row: 50 gems, then a wait of 30 minutes (in 100-ns ticks).
inline constexpr std::int64_t kFreeGems = 50;
inline constexpr std::int64_t kFreeGemWaitTicks = 18'000'000'000;

// The whole minutes and seconds left of a wait of `ticks` (100 ns each), rounded down;
// none once the wait is over (0 or below).
struct MinutesSeconds {
    std::int64_t minutes = 0;
    int seconds = 0;
};
std::optional<MinutesSeconds> WaitLeft(std::int64_t ticks);

// ---- the hit-point upgrade ---------------------------------------------------------------------

// Gems the next upgrade costs at upgrade level `upgradeLevel`: 25 per level plus 20.
int UpgradePrice(int upgradeLevel);
// Hit points a match starts with at upgrade level `upgradeLevel`: 10 per level plus 50.
int StartingHitPoints(int upgradeLevel);

enum class UpgradeRefusal { None, NeedsNextLevel, NotEnoughGems };
// Whether a player at upgrade level `upgradeLevel`, account level `level`, holding `gems`,
// may buy the next upgrade: never beyond the account level, and only with the price in
// hand.
UpgradeRefusal CheckUpgrade(int upgradeLevel, int level, std::int64_t gems);

// Whether the shop's upgrade notices show: an upgrade is allowed by the account level.
inline bool UpgradeDue(int upgradeLevel, int level) { return upgradeLevel < level; }

}  // namespace hd::rules
