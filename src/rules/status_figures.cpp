/*
 * Converts raw play counts and tick totals into display-ready numbers, guarding against zero
 * matches and negative time.
 */
#include "rules/status_figures.h"

namespace hd::rules {

int WinRatePercent(int wins, int matches) {
    if (matches <= 0) return 0;
    return static_cast<int>(static_cast<float>(wins) / static_cast<float>(matches) * 100.f);
}

PlayTimeParts SplitPlayTime(std::int64_t ticks) {
    constexpr std::int64_t kTicksPerSecond = 10'000'000;
    const std::int64_t total = ticks > 0 ? ticks / kTicksPerSecond : 0;
    PlayTimeParts p;
    p.days = total / 86'400;
    // The modulo strips whole days: 90,061 seconds split into 1 day, 1 hour, 1 minute and 1
    // second.
    p.hours = static_cast<int>(total / 3'600 % 24);
    p.minutes = static_cast<int>(total / 60 % 60);
    p.seconds = static_cast<int>(total % 60);
    using Form = PlayTimeParts::Form;
    p.form = total < 60 ? Form::Seconds : total < 3'600 ? Form::Minutes : total < 86'400 ? Form::Hours : Form::Days;
    return p;
}

}  // namespace hd::rules
