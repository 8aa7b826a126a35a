// The hand statistics of one rank range as the match reads them: per stage, for each of
// the seven hand positions of a line-up (0 the strongest), the mean rank and high value
// of the hand players held there and the share of line-ups that had a hand there.
#pragma once

#include <array>
#include <vector>

namespace hd {

struct HandData {
    float rank = 0.f;
    float high = 0.f;
    float rate = 0.f;
};

struct StageData {
    std::array<HandData, 7> Hand{};  // positions 0 to 6
    int count = 0;                   // line-ups merged into this stage
};

struct CollectiveDeck {
    std::vector<StageData> Stage;  // index k is stage k + 1
};

}  // namespace hd
