/*
 * Copies a written card's identity onto a board card without redrawing its face.
 */
#include "match_ui/card_text.h"

#include "match_ui/card.h"

namespace hd {

void ApplyCardText(Card& card, const WrittenCard& written) {
    card.number = written.number;
    card.suit = written.suit;
    card.hand = written.hand;
    card.isHand = written.combined;
}

}  // namespace hd
