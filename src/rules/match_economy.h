// The match's gold and levels over plain values: interest, the streak bonus, the income
// at the end of a stage, and the experience each match level takes.
#pragma once

#include <array>

namespace hd::rules {

// ---- gold ----------------------------------------------------------------------------------------

// Interest paid on the gold held at the end of a stage: one per ten, rounded down.
constexpr int Interest(int gold) { return gold / 10; }

// Streak bonus by the length of the running streak. Longer streaks read the last entry:
// a win streak of five or more keeps 3, a losing streak pays 3 only at exactly five.
inline constexpr std::array<int, 6> kWinStreakBonus{0, 0, 0, 1, 2, 3};
inline constexpr std::array<int, 7> kLoseStreakBonus{0, 0, 0, 1, 2, 3, 0};

// The bonus of the running streak; a stage won resets the losing streak and a stage
// lost the win streak, so at most one of the two is above zero.
int StreakBonus(int winstreak, int losestreak);

// What the income preview shows: the bonus the running streak pays after one more stage.
int StreakBonusPreview(int winstreak, int losestreak);

// Gold paid at the end of a stage: base income, interest on the gold held, streak bonus.
int StageIncome(int base_income, int gold, int winstreak, int losestreak);

// The base income of the next stage: it grows by one after a stage ended on an even level.
constexpr int NextBaseIncome(int base_income, int level) { return level % 2 == 0 ? base_income + 1 : base_income; }

// ---- levels ----------------------------------------------------------------------------------------

inline constexpr int kFirstMatchLevel = 2;  // a match starts at level 2 (shown as "Lv.1")
inline constexpr int kTopMatchLevel = 7;

// Experience that match level `level` takes to leave: 2 at the first level, doubling with
// each level; 0 at the top level (and outside 1 to 6).
int MatchLevelExp(int level);

// Experience the match has gathered when it leaves `level` (the sum of what the levels
// from the first up to `level` take): 2, 6, 14, 30, 62.
int MatchLevelThreshold(int level);

// Adds `amount` of experience to a match at `level` (none at the top level), whose
// experience leaves the level at `threshold`: each level reached raises `level`, calls
// `levelReached(level)` and moves the threshold on, up to the top level.
template <class LevelReached>
void GainMatchExperience(int& level, int& experience, int& threshold, int amount, LevelReached&& levelReached) {
    if (level >= kTopMatchLevel) return;
    experience += amount;
    while (experience >= threshold) {
        level += 1;
        levelReached(level);
        if (level >= kTopMatchLevel) break;
        threshold += MatchLevelExp(level);
    }
}

// ---- experience for the profile -------------------------------------------------------------------

// Experience a match gives the account: the stage reached, raised by a tenth per channel
// above channel 3 (single precision, truncated), halved (truncated) on a loss.
int MatchExperience(int stage, int channel, bool won);

// Experience account level `level` (brought into 1 to max_level) takes to leave:
// 30 × level × 1.1^(level - 1), the power taken of the single-precision 1.1 and rounded
// to single precision, the product truncated.
int AccountLevelExp(int level, int max_level);

}  // namespace hd::rules
