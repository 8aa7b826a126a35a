// A board position: a hand slot, a draw slot or a battle slot. Its look (a sprite on
// the slot's object and a label below it) tells whether the slot is open.
#pragma once

#include "match_ui/card.h"
#include "platform/node.h"

namespace hd {

class Slot final : public Behaviour {
public:
    Slot() { SetWantsUpdate(false); }
    enum class Type { Hand = 0, Draw = 1, Battle = 2 };

    bool isOpponent = false;
    Type type = Type::Hand;
    int index = 0;          // position in its row; hand slots get it at match start
    WeakRef<Card> card;     // the card standing in the slot
    WeakRef<Card> original; // battle slots: the hand card whose copy stands in `card`
    bool active = false;    // open for use; a card is placed only in an active slot

    void Start() override { SetSlot(); }

    // Sets `active`, then refreshes the look.
    void SetActive(bool isActive);
    // Refreshes the look. Only slots whose object is named "Place_Card" have one.
    void SetSlot();
};

}  // namespace hd
