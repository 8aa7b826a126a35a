/*
 * Derives the result screen's figures and advances its gauge one frame at a time. The caller
 * passes the returned gauge back in on the next frame, as no state is held here.
 */
#include "rules/result_figures.h"

#include <algorithm>

namespace hd::rules {

MatchResult DecideResult(int player_hp, int opponent_hp) {
    if (player_hp <= 0) return MatchResult::Lost;
    if (opponent_hp <= 0) return MatchResult::Won;
    return MatchResult::Undecided;
}

int LevelBonusPercent(int level, bool won) {
    const int steps = std::clamp(level, 1, kMaxAccountLevel) - 1;
    return won ? steps * 2 : -steps * 2;
}

float CardFactor(int card_score, int card_attack, int stake) {
    // Widening one factor first makes the whole multiplication 64-bit.
    const std::int64_t product = std::int64_t{card_score} * card_attack;
    return static_cast<float>(product) * 0.001f * static_cast<float>(stake) * 0.2f;
}

std::int64_t LevelUpReward(int level) { return std::int64_t{level} * 10 + 10; }

GaugeStep StepGauge(Gauge gauge, float target, float dt) {
    const float step = kGaugeSpeed * std::max(dt, 0.f);
    GaugeStep out{gauge, false};
    // Each call finishes at most one bar and drops the overshoot: 0.9 plus a step of 0.15 wraps to
    // 0, not 0.05. The target is ignored until no level-ups remain.
    if (gauge.levelUpsLeft > 0) {
        out.gauge.fill = std::min(gauge.fill + step, 1.f);
        if (out.gauge.fill >= 1.f) {
            out.gauge.levelUpsLeft -= 1;
            out.gauge.fill = 0.f;
            out.wrapped = true;
        }
        return out;
    }
    target = std::clamp(target, 0.f, 1.f);
    if (gauge.fill < target)
        out.gauge.fill = std::min(gauge.fill + step, target);
    else
        out.gauge.fill = std::max(gauge.fill - step, target);
    return out;
}

}  // namespace hd::rules
