// Undo of the preparation's board moves: a placement, a swap, a sale or a combination
// made through this object can be taken back, the match put back to a copy of itself
// taken just before the move (the card pool, the gold, the merge preview and the random
// source with it).
//
// Never across a store purchase or a refresh (what a draw showed cannot be drawn again:
// no fishing for cards), nor across anything else that is not a board move (experience,
// jokers), nor once the preparation has ended: each of these forgets every move before it.
//
// Undo assigns the copy to the match (its preparation countdown too), which keeps its
// listeners and filter but tells them nothing: whoever shows the match reads it again
// after an undo.
#pragma once

#include <cstddef>
#include <vector>

#include "match/core/match_core.h"

namespace hd {

class MatchUndo {
public:
    // Moves kept at most; the oldest is forgotten beyond.
    static constexpr std::size_t kMostMoves = 32;

    explicit MatchUndo(MatchCore& match);
    MatchUndo(const MatchUndo&) = delete;
    MatchUndo& operator=(const MatchUndo&) = delete;

    // The board moves, as MatchCore's commands of the same names; each accepted one can be undone.
    CommandResult MoveToHand(Place card, int slot);
    CommandResult MoveToBench(Place card, int slot);
    CommandResult MoveToGrid(Place card);
    CommandResult Sell(Place card);
    CommandResult Combine();

    // Whether there is a move to take back now (a preparation under way).
    bool CanUndo() const;
    // Takes the last move back; false (and nothing changed) when there is none.
    bool Undo();
    std::size_t moves() const { return copies_.size(); }

private:
    template <class Command>
    CommandResult Recorded(Command command);

    MatchCore* match_;
    std::vector<MatchCore> copies_;  // the match before each move, oldest first
    bool recording_ = false;         // a move of ours is running: its events forget nothing
    MatchSubscription events_;
};

}  // namespace hd
