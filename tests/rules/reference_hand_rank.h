// The merge-grid evaluation as it was written before rules::EvaluateHand, for the
// exactness tests: it reads and writes the match record exactly as HandRank::GetHandRank
// did (remove_candidates, the cards' returns_to_pool, the label, the log lines).
#pragma once

#include <string_view>

#include "rules/hand_encoding.h"

namespace hd {

class MatchState;
class Label;
class Log;

namespace testing_reference {

// What HandRank keeps of an evaluation: hand_rank, hand_high and the label's name.
struct ReferenceState {
    int hand_rank = 0;
    int hand_high = 0;
    std::string_view shown;
};

Hand ReferenceGetHandRank(MatchState& match, ReferenceState& state, Label* label, Log* log);

}  // namespace testing_reference
}  // namespace hd
