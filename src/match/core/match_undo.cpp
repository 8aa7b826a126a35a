/*
 * Undoes board moves by keeping a stack of whole match copies and assigning the newest one back,
 * instead of reversing a move's effects. Each move command runs through Recorded, which copies the
 * match first and keeps the copy only if the move is accepted. The constructor's listener empties
 * the stack when certain events arrive outside such a command.
 */
#include "match/core/match_undo.h"

namespace hd {

MatchUndo::MatchUndo(MatchCore& match) : match_(&match) {
    events_ = match.Listen([this](const MatchEvent& e) {
        // Recorded raises this flag around its command, so a CardSold from a sale made here keeps
        // the stack, while the same event from a direct call on the match clears it.
        if (recording_) return;
        switch (e.kind) {
            case EventKind::CardBought:
            case EventKind::StoreDrawn:
            case EventKind::PreparationOver:
            case EventKind::ExperienceChanged:
            case EventKind::LevelUp:
            case EventKind::JokerMade:
            case EventKind::JokerEdited:
            case EventKind::StageStarted:
            case EventKind::MatchOver:
            // A board move made past this object cannot be undone either.
            case EventKind::CardPlaced:
            case EventKind::CardsSwapped:
            case EventKind::CardSold:
            case EventKind::CardsCombined:
                copies_.clear();
                break;
            default:
                break;
        }
    });
}

template <class Command>
CommandResult MatchUndo::Recorded(Command command) {
    // Taken before the command because its result is known only afterwards; a refused move just
    // drops the copy.
    MatchCore before = *match_;
    recording_ = true;
    const CommandResult r = command();
    recording_ = false;
    if (r.accepted()) {
        // With 32 copies held, a 33rd move pushes out the first, leaving moves 2 to 33 to undo.
        if (copies_.size() == kMostMoves) copies_.erase(copies_.begin());
        copies_.push_back(std::move(before));
    }
    return r;
}

CommandResult MatchUndo::MoveToHand(Place card, int slot) {
    return Recorded([&] { return match_->MoveToHand(card, slot); });
}
CommandResult MatchUndo::MoveToBench(Place card, int slot) {
    return Recorded([&] { return match_->MoveToBench(card, slot); });
}
CommandResult MatchUndo::MoveToGrid(Place card) {
    return Recorded([&] { return match_->MoveToGrid(card); });
}
CommandResult MatchUndo::Sell(Place card) {
    return Recorded([&] { return match_->Sell(card); });
}
CommandResult MatchUndo::Combine() {
    return Recorded([&] { return match_->Combine(); });
}

bool MatchUndo::CanUndo() const {
    return !copies_.empty() && match_->phase() == Phase::Preparation && !match_->lineUpBeingDealt() &&
           match_->phaseSeconds() > 0.f;
}

bool MatchUndo::Undo() {
    // This check also keeps back() from being called on an empty stack.
    if (!CanUndo()) return false;
    // The copy as it was, the preparation's countdown included.
    *match_ = std::move(copies_.back());
    copies_.pop_back();
    return true;
}

}  // namespace hd
