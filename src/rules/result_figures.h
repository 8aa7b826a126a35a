// The figures of the match result screen and its experience gauge, over plain values.
// The payout itself and the experience are settled by the profile (PlayerData::
// SettleMatchGold, GainExperience); these are what the screen derives from them.
#pragma once

#include <cstdint>

namespace hd::rules {

inline constexpr int kMaxAccountLevel = 15;

enum class MatchResult { Won, Lost, Undecided };

// Who won, by the hit points left: the player at 0 or below lost (even when the opponent
// is down too); otherwise the opponent at 0 or below means a win.
MatchResult DecideResult(int player_hp, int opponent_hp);

// The level bonus the screen shows, in percent: the part of the payout that the account
// level adds on a win (level * 2 - 2) or takes off a loss ((1 - level) * 2). The level is
// brought into 1 to 15 as the payout does.
int LevelBonusPercent(int level, bool won);

// The card factor the screen shows: card score × card attack × 0.001 × stake × 0.2, in
// single precision, the product taken in 64 bits (two large figures overflow 32).
float CardFactor(int card_score, int card_attack, int stake);

// Gems the account receives for reaching `level`.
std::int64_t LevelUpReward(int level);

// ---- the experience gauge ----------------------------------------------------------------------

// Fill per second of the gauge: a full bar takes about 3.3 seconds.
inline constexpr float kGaugeSpeed = 0.3f;

struct Gauge {
    float fill = 0.f;       // 0 to 1
    int levelUpsLeft = 0;   // full bars still to run
};

// One frame of the gauge: while level-ups are left it runs toward full, and a full bar
// counts one off and starts again from empty (`wrapped` set, so the level label moves
// on); then it runs toward `target` (the new share of experience, 0 to 1) and stays.
// A step moves the fill by at most kGaugeSpeed × dt.
struct GaugeStep {
    Gauge gauge;
    bool wrapped = false;
};
GaugeStep StepGauge(Gauge gauge, float target, float dt);

}  // namespace hd::rules
