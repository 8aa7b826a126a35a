// Buying a chosen card in a running match for tests: the first store offer is made that
// card and bought into the next empty draw slot, without paying for it.
#pragma once

#include <cstddef>

#include "match_ui/card.h"
#include "match/core/match_tables.h"
#include "match_ui/game_engine.h"
#include "match_ui/match_state.h"
#include "match_ui/slot.h"

namespace hd {

// The bought card, or nullptr when every draw slot is taken.
inline Card* BuyIntoDrawSlot(GameEngine& ge, int number, int suit) {
    Card* store = ge.PurchaseCards[0]->GetComponentInChildren<Card>();
    store->number = number;
    store->suit = static_cast<Suit>(suit);
    store->price = store->value = CardValueOfNumber(number);
    Slot* slot = ge.Draw_GetEmptySlot();
    if (!slot) return nullptr;
    store->CreateCard(*slot);
    return slot->card.get();
}

}  // namespace hd
