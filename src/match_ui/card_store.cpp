// Store cards: drawing one offer from the card pool, buying it, and making the bought
// card (or a joker from the joker button) in a draw slot.
#include <algorithm>
#include <string>
#include <optional>

#include "services/app_context.h"
#include "match_ui/card.h"
#include "match/core/match_tables.h"
#include "match/core/store_draw.h"
#include "match_ui/game_engine.h"
#include "match_ui/price_colour.h"
#include "match_ui/slot.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "services/sound_id.h"
#include "rules/card_numbers.h"
#include "services/text_id.h"

namespace hd {

namespace {

// Finds the pool entry a card was drawn from, or null if there is none. Card numbers start at 2
// and pool numbers at 0, so a king (13) is looked up as 11; the joker has a pool number of its
// own.
DrawCard* PoolEntry(MatchState& state, Suit suit, int number) {
    const int poolNumber = number == kJokerNumber ? kJokerPoolNumber : number - 2;
    for (DrawCard& e : state.cardpool)
        if (e.suit == suit && e.number == poolNumber) return &e;
    return nullptr;
}

// Puts `card` into the draw slot `slot` the way a newly obtained card arrives.
void StandInDrawSlot(Card& card, Slot& slot, GameEngine& ge) {
    // Card and slot must point at each other: an attacking card flies home through Parent_Slot,
    // and the slot reaches its occupant through card.
    card.Parent_Slot = &slot;
    slot.card = &card;
    if (ge.Cards_Panel) card.node().SetParent(*ge.Cards_Panel);
    card.node().SetWorldPosition(slot.node().WorldPosition());
    card.node().localScale = {card.Hand_Scale, card.Hand_Scale};
    card.purchased = true;
    card.placement = Placement::DrawSlot;
    if (card.price_text) card.price_text->node().SetActive(false);
}

}  // namespace

// Turns this card into a store offer. When no entry can be drawn it returns false and leaves the
// card as it was.
bool Card::RandomGenerate(int level) {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return false;
    MatchState& state = *ge->state;
    // The joker only through the first ten draws, always free (match/core/store_draw.h).
    const auto available = [&](int i) {
        // An entry can be offered only while no card obtained from it is counted and it is not on
        // offer already.
        const DrawCard& e = state.cardpool[static_cast<std::size_t>(i)];
        return e.activeCount == 0 && !e.bStore;
    };
    const std::optional<int> entry = DrawStoreEntry(state.stage, level, available, engine().random());
    if (!entry) return false;
    DrawCard& e = state.cardpool[static_cast<std::size_t>(*entry)];
    // The mark keeps later draws from offering the same entry again. storepool takes the entry's
    // address, so the elements of cardpool must not move while it is in use.
    e.bStore = true;
    state.storepool.push_back(&e);
    if (*entry == kJokerPoolEntry) {
        price = 0;
        suit = Suit::Diamond;
        number = kJokerNumber;
        Show(price_text ? &price_text->node() : nullptr, false);
        Show(price_ad, true);
        if (txt_showad) txt_showad->SetText(AppContext::Of(engine()).Text(TextId::WatchAdvert));
    } else {
        // Pool number 11 becomes card number 13, while the price table is indexed by the pool
        // number itself.
        number = e.number + 2;
        suit = e.suit;
        price = kCardValue[static_cast<std::size_t>(e.number)];
        Show(price_text ? &price_text->node() : nullptr, true);
        Show(price_ad, false);
    }
    // Set before SetCard, which writes both price and value on the face.
    value = price;
    SetCard();
    return true;
}

void Card::PurchaseCard() {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    // The slot is looked for before paying, so that no gold is spent when there is none. The joker
    // skips the payment altogether.
    Slot* slot = ge->Draw_GetEmptySlot();
    if (!slot) return;
    if (number != kJokerNumber && !ge->Purchase(price)) return;
    CreateCard(*slot);
    AppContext::Of(engine()).PlaySound(SoundId::Coin);
    if (number == kJokerNumber) {
        ge->joker_bought = true;
        AppContext::Of(engine()).ShowNotice(AppContext::Of(engine()).Text(TextId::FreeJokerTaken));
    }
}

void Card::CreateCard(Slot& candidate) {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    MatchState& state = *ge->state;
    if (DrawCard* e = PoolEntry(state, suit, number)) e->activeCount += 1;
    // Must be raised before SetCardLayer below, which lifts the new card by ten depths per card
    // obtained: the third card rises by 30.
    ge->cards_obtained += 1;
    if (Node* position = node().parent()) position->SetActive(false);
    ge->SetSellText(false);

    Node* parent = ge->Cards_Panel ? ge->Cards_Panel : &candidate.node();
    Card* c = ge->NewCard(*parent);
    if (!c) return;
    c->suit = suit;
    c->number = number;
    c->hand = hand;
    StandInDrawSlot(*c, candidate, *ge);
    c->value = value;
    c->price = price;
    c->SetCardLayer();
    c->SetCard();
    c->StartAnimation("Place");

    // The purchase may have changed the gold, so the prices of the store cards are coloured again.
    for (Node* pos : ge->PurchaseCards) {
        Card* sc = pos ? pos->GetComponentInChildren<Card>() : nullptr;
        if (!sc || !sc->price_text) continue;
        ColourPrice(*sc->price_text, state.gold, sc->price);
    }
}

// Works on this card itself instead of making a new one. It neither counts a pool entry nor raises
// cards_obtained, so SetCardLayer uses the count as it stands.
void Card::SetJoker(Slot& slot) {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge) return;
    number = kJokerNumber;
    StandInDrawSlot(*this, slot, *ge);
    SetCardLayer();
    SetCard();
    StartAnimation("Place");
}

}  // namespace hd
