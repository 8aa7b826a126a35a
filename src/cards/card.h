// A card on the board: a single playing card or a combined poker hand.
//
// This holds the fields the evaluator and the match read; the card's own behaviour
// (dragging, placing, selling, combining, looks) builds on them.
#pragma once

#include <array>
#include <vector>

#include "cards/hand.h"
#include "platform/node.h"

namespace hd {

class Slot;

class Card : public Behaviour {
public:
    // ---- identity -----------------------------------------------------------------------
    int number = 0;  // 2 to 14 (11 jack … 14 ace), 15 the joker
    int suit = 0;    // 0 Dia, 1 Heart, 2 Clover, 3 Spade; a joker has suit 0
    Hand hand{0, 0};  // {1, number} for a single card, the combined hand otherwise
    bool isHand = false;  // a combined card
    // Material of a combined card: one (suit, number) pair per single card kept inside it.
    std::vector<std::array<int, 2>> hand_material;

    // ---- economy --------------------------------------------------------------------------
    int value = 0;  // sell value
    int price = 0;  // store price

    // ---- place and battle -------------------------------------------------------------------
    bool playercard = true;
    int placement = 0;  // 0 draw slot, 1 merge grid, 2 hand slot
    WeakRef<Slot> Parent_Slot;  // none on the merge grid
    int match_result = -1;      // -1 has not fought this stage, 1 won, 0 lost, 2 drawn
    // Set by the evaluation: this used card goes back to the card pool when combined.
    bool bReturn2Pool = false;

    // ---- looks ---------------------------------------------------------------------------------
    Node* Front = nullptr;  // the card's own child objects (not owned here)
    Node* Back = nullptr;
    float Hand_Scale = 0.78f;         // draw slots and merge grid
    float BattlePlace_Scale = 0.8f;   // battle copy
    float Battle_Scale = 1.1f;        // hand slots

    void Awake() override { object_ = &node(); }

    // True once the card's object is destroyed or queued for destruction. A card made
    // without an object (tools, tests) is never gone.
    bool Gone() const { return object_ && (object_->pendingDestroy_ || object_->destroyed()); }

private:
    Node* object_ = nullptr;  // the object the card is attached to, if any
};

}  // namespace hd
