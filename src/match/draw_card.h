// One entry of the card pool.
#pragma once

#include "rules/suit.h"

namespace hd {

class DrawCard {
public:
    DrawCard(Suit suit_, int number_) : number(number_), suit(suit_) {}

    bool bStore = false;  // offered in the store right now (listed in storepool)
    int activeCount = 0;  // cards of this entry the player holds; offered only while 0
    int number;           // pool number: card number - 2, so 0 to 12, 13 the joker
    Suit suit;
};

}  // namespace hd
