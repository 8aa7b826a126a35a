// The built-in bot's plain strategy over a match core: buy what it can afford, combine pairs
// and better on the merge grid, fill the hand slots, buy experience when rich, end the
// preparation and switch on automatic battle. A joker it holds it edits at once (into a card
// that pairs with one it holds, or the ace).
//
// Each call makes at most one move, the one the screen's bot would make next; the screen's
// bot (match_ui/bot_player.h) plays the same moves through pointer gestures, so a seed gives
// the same match either way.
#pragma once

#include <cstdint>

#include "match/core/match_core.h"

namespace hd {

class MatchBot {
public:
    // Gold above which the bot buys experience.
    static constexpr int kRichGold = 10;
    // Gold kept back when buying, so that a pair can still be combined.
    static constexpr int kCombineReserve = 2;

    enum class Move : std::uint8_t { None, Click, Drag };

    // Makes the next move on `match`; None when there is nothing to do now. `editsJokers`
    // off leaves jokers alone.
    Move Act(MatchCore& match);

    bool editsJokers = true;
    std::uint64_t moves = 0;

private:
    Move Prepare(MatchCore& m);
    bool WantsToCombine(const MatchCore& m) const;
    Move CombineOnGrid(MatchCore& m);
    Move BuyFromStore(MatchCore& m);
    Move FillHandSlots(MatchCore& m);
    Move EditJoker(MatchCore& m);

    int preparedStage_ = 0;  // the stage whose preparation it ended
};

}  // namespace hd
