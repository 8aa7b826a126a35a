// The poker-hand evaluator of the merge grid.
//
// GetHandRank() looks at the cards of MatchState::grid_merge and decides which hand
// they form. Besides returning the hand it writes, outside itself:
//   - MatchState::remove_candidates: the grid cards the hand uses, which a combination
//     consumes. An evaluation that finds no hand leaves the previous content in place,
//     less every card that has since left the grid or been destroyed;
//   - Card::returns_to_pool of each of those cards (true: back to the card pool when combined,
//     false: kept inside the new combined card as material);
//   - the text of the hand-name label.
// The evaluation itself is rules::EvaluateHand (rules/hand_evaluation.h) over the plain
// values of the grid's cards; this gathers them and applies its result. It allocates
// nothing (the log sink, when there is one, may keep a copy of its line).
#pragma once

#include <array>
#include <string_view>

#include "platform/node.h"
#include "rules/hand_encoding.h"
#include "rules/hand_evaluation.h"

namespace hd {

class AppContext;
class MatchState;
class Label;
class Log;

class HandRank {
public:
    explicit HandRank(MatchState& match) : match_(match) {}
    HandRank(const HandRank&) = delete;
    HandRank& operator=(const HandRank&) = delete;

    int hand_rank = 0;  // rank found by the running or last evaluation
    int hand_high = 0;  // high found by the running or last evaluation

    // The hand-name label (the HUD's txt_CombineCard_Name); none: only shownName() keeps it.
    WeakRef<Label> txt_CombineCard_Name;
    // Where "result hand : …" and "Too many Completed Hands" go; none: not written.
    Log* log = nullptr;
    // The texts the hand names come from (in the player's language); none: the rules'
    // English names.
    const AppContext* texts = nullptr;

    Hand GetHandRank();

    // What the hand-name label shows after the last evaluation ("" when emptied).
    std::string_view shownName() const { return shown_; }

private:
    // Steps name the hand as they go; the label shows the final name once at the end.
    void Show(std::string_view name) { shown_ = name; }
    void PublishName();
    void Result(int rank, int high) {
        hand_rank = rank;
        hand_high = high;
    }

    MatchState& match_;
    std::string_view shown_;
    // The grid's values as the evaluation takes them, kept from call to call (making the
    // array zeroes it).
    std::array<rules::CardValue, rules::kMaxEvaluatedCards> values_;
};

}  // namespace hd
