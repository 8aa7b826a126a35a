#include "match_ui/refusal_text.h"

#include "services/app_context.h"

namespace hd {

std::optional<TextId> RefusalText(Refusal refusal) {
    switch (refusal) {
    case Refusal::NotEnoughGold: return TextId::NotEnoughGold;
    case Refusal::NotEnoughGems: return TextId::NotEnoughGems;
    case Refusal::NoEmptyBenchSlot: return TextId::NoEmptyDrawSlot;
    case Refusal::JokerLimitReached: return TextId::JokerLimitReached;
    case Refusal::IncompleteJokerChoice: return TextId::JokerChoiceMissing;
    // The screen refuses these by not letting them happen (a card that goes back, a
    // button not shown), so they have no notice of their own.
    case Refusal::None:
    case Refusal::WrongPhase:
    case Refusal::NoSuchCard:
    case Refusal::NoSuchOffer:
    case Refusal::SlotClosed:
    case Refusal::GridFull:
    case Refusal::JokerStaysOnBench:
    case Refusal::NotAJoker:
    case Refusal::TopLevel:
    case Refusal::NothingToCombine:
    case Refusal::NotForTheTutorial: return std::nullopt;
    }
    return std::nullopt;
}

void ShowRefusal(AppContext& context, Refusal refusal) {
    const std::optional<TextId> text = RefusalText(refusal);
    HD_MATCH_CHECK(text.has_value(), "a refusal the screen shows has a notice text");
    context.ShowNotice(context.Text(*text));
}

}  // namespace hd
