/*
 * Settles match income and experience by bounded table lookups and short formulas, without state.
 * StageIncome builds on StreakBonus, and MatchLevelThreshold sums MatchLevelExp. Profile
 * experience truncates single-precision results, so the casts shape the outcome.
 */
#include "rules/match_economy.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace hd::rules {

namespace {

template <std::size_t N>
int ByLength(const std::array<int, N>& table, int length) {
    // Tested before the cast, which would turn a negative length into a huge index and read the
    // last entry.
    if (length <= 0) return table[0];
    return table[std::min(static_cast<std::size_t>(length), N - 1)];
}

// Experience of match levels 1 to 6, read at level - 1.
constexpr std::array<int, 6> kMatchLevelExp{1, 2, 4, 8, 16, 32};

}  // namespace

int StreakBonus(int winstreak, int losestreak) {
    return std::max(ByLength(kWinStreakBonus, winstreak), ByLength(kLoseStreakBonus, losestreak));
}

int StreakBonusPreview(int winstreak, int losestreak) {
    // Zero stays zero, so only the running streak grows: two wins preview a bonus of 1.
    return StreakBonus(winstreak > 0 ? winstreak + 1 : 0, losestreak > 0 ? losestreak + 1 : 0);
}

int StageIncome(int base_income, int gold, int winstreak, int losestreak) {
    return base_income + Interest(gold) + StreakBonus(winstreak, losestreak);
}

int MatchLevelExp(int level) {
    if (level < 1 || level >= kTopMatchLevel) return 0;
    return kMatchLevelExp[static_cast<std::size_t>(level - 1)];
}

int MatchLevelThreshold(int level) {
    int sum = 0;
    for (int l = kFirstMatchLevel; l <= level && l < kTopMatchLevel; ++l) sum += MatchLevelExp(l);
    return sum;
}

int MatchExperience(int stage, int channel, bool won) {
    int s = stage;
    if (channel > 3) s = static_cast<int>((static_cast<float>(channel - 3) * 0.1f + 1.0f) * static_cast<float>(s));
    return won ? s : static_cast<int>(static_cast<float>(s) * 0.5f);
}

int AccountLevelExp(int level, int max_level) {
    // The clamp needs a max_level of at least 1. Level 3 gives 1.21 × 90 = 108.9, cut to 108.
    const int lv = std::clamp(level, 1, max_level);
    const auto power = static_cast<float>(std::pow(static_cast<double>(1.1f), lv - 1));
    return static_cast<int>(std::trunc(power * static_cast<float>(30 * lv)));
}

}  // namespace hd::rules
