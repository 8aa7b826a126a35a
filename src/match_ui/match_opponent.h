// What the match's flow asks of the opponent it plays against: its line-up when the
// preparation ends, and clearing it at the next stage. The opponent itself
// (match_ui/opponent.h) stands above the match; the match scene's builder gives the
// controller its opponent.
#pragma once

namespace hd {

class MatchOpponent {
public:
    virtual ~MatchOpponent() = default;
    // Decides this stage's line-up, deals it and sets the battle up (a timed sequence on
    // the controller; it sets the controller's opponent_ready at its end).
    virtual void PreparePlayerHands() = 0;
    // Removes the dealt line-up from the opponent's hand slots.
    virtual void ClearOpponentHand() = 0;
};

}  // namespace hd
