// The status popup's figures over plain values: the win rate and the play time split
// into the parts its text shows.
#pragma once

#include <cstdint>

namespace hd::rules {

// Wins as a whole percentage of the matches played (truncated, computed in single
// precision); 0 with no match played.
int WinRatePercent(int wins, int matches);

// A play time in whole days, hours, minutes and seconds, and the longest unit it
// reaches, which picks its text: "05s" under a minute, "01m 00s" under an hour,
// "01h 00m 00s" under a day, "1d 00h 00m 00s" from a day on.
struct PlayTimeParts {
    enum class Form { Seconds, Minutes, Hours, Days };
    Form form = Form::Seconds;
    std::int64_t days = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};
// `ticks` of 100 ns, the remainder below a second dropped; negative counts as 0.
PlayTimeParts SplitPlayTime(std::int64_t ticks);

}  // namespace hd::rules
