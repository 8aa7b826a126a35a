// The store row and the searches for a free draw or hand slot.
#include "match_ui/game_engine.h"
#include "platform/engine.h"

namespace hd {

namespace {
// Goes by list order, so the leftmost free slot of a row built from left to right is filled first.
Slot* FirstEmpty(const std::vector<WeakRef<Slot>>& slots) {
    for (const auto& ref : slots)
        if (Slot* s = ref.get(); s && !s->card) return s;
    return nullptr;
}
}  // namespace

void GameEngine::GenerateStore() {
    // A held store keeps its present offers.
    if (bHoldPurchase || !state) return;
    // The old offers lose their mark before new ones are generated.
    for (DrawCard* e : state->storepool) e->bStore = false;
    state->storepool.clear();
    for (Node* pos : PurchaseCards) {
        if (!pos) continue;
        pos->SetActive(false);
        Card* c = pos->GetComponentInChildren<Card>();
        // A position whose card gets no offer stays hidden.
        if (c && c->RandomGenerate(state->level)) pos->SetActive(true);
    }
}

Slot* GameEngine::Draw_GetEmptySlot() const { return state ? FirstEmpty(state->grid_draw) : nullptr; }

Slot* GameEngine::Hand_GetEmptySlot() const { return state ? FirstEmpty(state->hand_player) : nullptr; }

Card* GameEngine::NewCard(Node& parent) {
    Node* n = engine().Instantiate(kCardTemplate, parent);
    return n ? n->GetComponent<Card>() : nullptr;
}

}  // namespace hd
