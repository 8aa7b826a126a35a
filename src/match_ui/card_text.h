// A board card made from its written form (rules/card_notation.h), for tools and tests.
#pragma once

#include "rules/card_notation.h"

namespace hd {

class Card;

// Makes `card` the card `written` describes (number, suit, hand and isHand).
void ApplyCardText(Card& card, const WrittenCard& written);

}  // namespace hd
