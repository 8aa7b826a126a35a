// What the player does with an owned card: clicks, drags and drops between the draw
// slots, the hand slots and the merge grid, swaps, and selling.
#include <algorithm>
#include <string>
#include <vector>

#include "match_ui/card.h"
#include "match_ui/game_engine.h"
#include "match_ui/price_colour.h"
#include "match_ui/slot.h"
#include "match_ui/tutorials.h"
#include "match_ui/ui_manager.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/widgets.h"
#include "services/sound_id.h"
#include "services/app_context.h"
#include "rules/card_numbers.h"

namespace hd {

namespace {

constexpr int kMergeGridCapacity = 5;
constexpr float kDoubleClickSeconds = 0.5f;

// Until the joker editor turns a joker into a chosen card, a joker has no number to fight
// or combine with: it stays on the bench (never in a hand slot or on the merge grid) and
// cannot be sold. Once edited it is an ordinary card.
bool StaysOnBench(const Card& c) { return c.number == kJokerNumber; }



// Moves `c` into `slot` with the given scale and placement.
void StandIn(Card& c, Slot& slot, float scale, Placement placement) {
    c.Parent_Slot = &slot;
    slot.card = &c;
    if (GameEngine* ge = GameEngine::Running(c.engine()); ge && ge->Cards_Panel) c.node().SetParent(*ge->Cards_Panel);
    c.node().SetWorldPosition(slot.node().WorldPosition());
    c.node().localScale = {scale, scale};
    c.placement = placement;
}

// Empties the slot the card stands in, if any.
void LeaveSlot(Card& c) {
    if (Slot* s = c.Parent_Slot.get(); s && s->card.get() == &c) s->card = nullptr;
    c.Parent_Slot = nullptr;
}

void ShowDamageTotal(GameEngine& ge, bool reset) {
    ge.Hud().txt_MyDamage->SetText(std::to_string(ge.CalcTotalDamage(ge.state->hand_player, reset)));
}

// Back where the card is filed: onto its slot as the slot stands now (the camera may have
// moved since the drag began, shaken by a hit), or on the merge grid where the drag began.
void BackToStart(Card& c) {
    if (Slot* s = c.Parent_Slot.get())
        c.node().SetWorldPosition(s->node().WorldPosition());
    else
        c.node().SetWorldPosition(c.start_pos);
}

}  // namespace

// ---- frame and input ---------------------------------------------------------------------------

void Card::Update(float dt) {
    if (fDoubleClick > 0.f) {
        fDoubleClick -= dt;
        if (fDoubleClick <= 0.f) nDoubleClick = 0;
    }
    if (bDrag) node().SetWorldPosition(engine().input().PointerPosition());
    if (placement == Placement::HandSlot && bAttacking) UpdateAttack(dt);
}

void Card::OnClick() {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    MatchState& state = *ge->state;
    if (side != Side::Player || !state.bGameStart) return;
    if (!purchased) {
        if (isHand) return;  // the preview card ignores clicks
        // A store card: bought when a draw slot is free and the gold pays for it.
        Slot* slot = ge->Draw_GetEmptySlot();
        PurchaseCard();
        if (Tutorials* t = RunningTutorial(ge); t && slot && slot->card) t->OnStoreCardBought();
        return;
    }
    if (bDrag) return;
    if (state.phase == MatchPhase::Preparation) {
        if (state.bSell) {
            SellCard();
        } else {
            AppContext::Of(engine()).PlaySound(SoundId::CardTap);
            if ((placement == Placement::DrawSlot || placement == Placement::MergeGrid) && !StaysOnBench(*this)) {
                fDoubleClick = kDoubleClickSeconds;
                nDoubleClick += 1;
                if (Slot* slot = ge->Hand_GetEmptySlot(); slot && nDoubleClick > 1) {
                    nDoubleClick = 0;
                    PlaceCardHand(*slot);
                }
            } else if (placement == Placement::HandSlot) {
                if (Slot* slot = ge->Draw_GetEmptySlot()) PlaceCardDraw(*slot);
            }
        }
        ShowDamageTotal(*ge, false);
    } else if (state.phase == MatchPhase::Battle) {
        if (state.bSell) {
            if (placement == Placement::DrawSlot) SellCard();
        } else if (state.bSelectCard && placement == Placement::HandSlot) {
            AppContext::Of(engine()).PlaySound(SoundId::CardSelect);
            SelectCardToPlay();
            if (Tutorials* t = RunningTutorial(ge)) t->OnBattleCardChosen();
        }
    }
}

void Card::OnPress(bool isDown) {
    GameEngine* ge = GameEngine::Running(engine());
    if (!purchased || !ge || !ge->state) return;
    MatchState& state = *ge->state;
    if (const Tutorials* t = RunningTutorial(ge); isDown && t && !t->MayPress(*this)) return;
    // A joker is never dragged: pressing it opens the editor.
    if (number == kJokerNumber) {
        if (isDown && !state.bSell) OpenJokerCreator();
        return;
    }
    // Hand cards are not moved in battle.
    const bool heldInBattle = placement == Placement::HandSlot && state.phase == MatchPhase::Battle;
    UIManager& ui = ge->Hud();
    if (isDown) {
        if (bDrag || heldInBattle) return;
        bDrag = true;
        start_pos = node().WorldPosition();
        ge->MovingCard = this;
        ui.ShopClose();
        if (ui.PurchasePanel->activeSelf()) {
            ui.PurchasePanel->SetActive(false);
            Show(ui.CombinePanel, true);
            Show(ui.Function_Buttons, true);
        }
        ui.txt_SellPrice->SetText(PlusAmount(value));
        ui.txt_SellPrice->node().SetActive(true);
    } else if (bDrag) {
        // Letting go always ends the drag. A card picked up after the preparation ended
        // can be a hand card in battle by now (filed by the battle set-up while held): it
        // goes back to its slot.
        if (heldInBattle) {
            if (Slot* home = Parent_Slot.get()) node().SetWorldPosition(home->node().WorldPosition());
        } else {
            PlaceCard();
        }
        bDrag = false;
        ge->MovingCard = nullptr;
        ui.txt_SellPrice->node().SetActive(false);
    }
}

void Card::OnDisable() {
    // A card hidden while held (the next stage's store covering the grid) gets no release:
    // its drag ends here and it goes back where it is filed.
    if (!bDrag) return;
    bDrag = false;
    BackToStart(*this);
    if (GameEngine* ge = GameEngine::Running(engine()); ge && ge->MovingCard.get() == this) ge->MovingCard = nullptr;
    if (UIManager* ui = UIManager::Running(engine()); ui && ui->txt_SellPrice) ui->txt_SellPrice->node().SetActive(false);
}

void Card::OnDestroy() {
    // Keeps the merge lists free of a card that goes away by any path.
    if (GameEngine* ge = GameEngine::Running(engine()); ge && ge->state) ge->state->LeaveMergeGrid(*this);
}

// ---- dropping ----------------------------------------------------------------------------------

void Card::PlaceCard() {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    Engine& e = engine();
    const Vec2 p = e.input().PointerPosition();
    std::vector<Node*> roots;
    std::vector<Node*> hits;
    e.RootsForInput(roots);
    Input::HitTest(roots, p, hits);
    // This card lies under the pointer too; it is no target of its own drop.
    std::erase_if(hits, [this](Node* n) { return n == &node() || n->IsDescendantOf(node()); });

    if (hits.empty()) BackToStart(*this);
    for (Node* hit : hits) {
        if (Slot* slot = hit->GetComponent<Slot>()) {
            if (slot->card.get() == this) {
                BackToStart(*this);
            } else if (slot->type == Slot::Type::Hand) {
                if (ge->state->phase != MatchPhase::Preparation)
                    BackToStart(*this);
                else
                    PlaceCardHand(*slot);
            } else if (slot->type == Slot::Type::Draw) {
                PlaceCardDraw(*slot);
            }
            break;
        }
        if (hit->name == "MergeCollider") {
            PlaceCardMerge(p);
            break;
        }
        if (hit->name == "SellArea") {
            SellCard();
            // A sold card is on its way out: the rest of the drop leaves it alone.
            if (Gone()) break;
        } else {
            BackToStart(*this);
        }
    }
    ShowDamageTotal(*ge, true);
}

void Card::PlaceCardHand(Slot& slot) {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state || StaysOnBench(*this)) return;
    // Early in the tutorial the hand slots stay closed.
    if (const Tutorials* t = RunningTutorial(ge); t && !t->MayPlaceInHand()) {
        BackToStart(*this);
        return;
    }
    if (!slot.card && slot.active && !slot.isOpponent) {
        LeaveSlot(*this);
        if (placement == Placement::MergeGrid) RemoveFromMergeGrid();
        StandIn(*this, slot, Battle_Scale, Placement::HandSlot);
        StartAnimation("Place");
    } else if (slot.card && slot.active && !slot.isOpponent) {
        SwapCard(slot);
    } else {
        BackToStart(*this);
    }
    ShowDamageTotal(*ge, false);
    if (Tutorials* t = RunningTutorial(ge); t && placement == Placement::HandSlot) t->OnHandCardPlaced();
}

void Card::PlaceCardDraw(Slot& slot) {
    if (slot.card) {
        SwapCard(slot);
        return;
    }
    LeaveSlot(*this);
    if (placement == Placement::MergeGrid) RemoveFromMergeGrid();
    StandIn(*this, slot, Hand_Scale, Placement::DrawSlot);
    StartAnimation("Place");
}

void Card::PlaceCardMerge(Vec2 pos) {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    MatchState& state = *ge->state;
    if (StaysOnBench(*this)) return;
    state.DropGoneCards();
    if (static_cast<int>(state.grid_merge.size()) >= kMergeGridCapacity) {
        BackToStart(*this);
        return;
    }
    const bool fromSlot = placement == Placement::DrawSlot || placement == Placement::HandSlot;
    if (fromSlot) LeaveSlot(*this);
    // The card lands inside the grid's bounds.
    const UIManager& ui = ge->Hud();
    const Vec2 ul = ui.CombineBound[0]->WorldPosition();
    const Vec2 lr = ui.CombineBound[1]->WorldPosition();
    pos.x = std::max(ul.x, std::min(pos.x, lr.x));
    pos.y = std::max(lr.y, std::min(pos.y, ul.y));
    if (ge->Cards_Panel) node().SetParent(*ge->Cards_Panel);
    node().SetWorldPosition(pos);
    node().localScale = {Hand_Scale, Hand_Scale};
    if (fromSlot) MoveToMergeGrid();
    StartAnimation("Place");
}

void Card::SwapCard(Slot& slot) {
    Card* other = slot.card.get();
    if (!other || other == this) return;
    Slot* oldSlot = Parent_Slot.get();
    const Placement oldPlacement = placement;
    // The other card would take this card's place in a hand slot or on the grid.
    if (StaysOnBench(*other) && oldPlacement != Placement::DrawSlot) {
        BackToStart(*this);
        return;
    }

    if (other->placement == Placement::HandSlot)
        StandIn(*this, slot, Battle_Scale, Placement::HandSlot);
    else
        StandIn(*this, slot, Hand_Scale, Placement::DrawSlot);

    if (oldPlacement == Placement::DrawSlot || oldPlacement == Placement::HandSlot) {
        if (oldSlot)
            StandIn(*other, *oldSlot, oldPlacement == Placement::HandSlot ? other->Battle_Scale : other->Hand_Scale, oldPlacement);
    } else {
        RemoveFromMergeGrid();
        other->Parent_Slot = nullptr;
        other->PlaceCardMerge(start_pos);
        // It takes this card's spot as it was: with the lower panel down the grid's bounds
        // stand lowered too, and the clamp to them would put it below the grid.
        if (GameEngine* ge = GameEngine::Running(engine()); ge && ge->state && ge->state->OnMergeGrid(*other))
            other->node().SetWorldPosition(start_pos);
    }
    StartAnimation("Place");
}

// ---- merge grid ------------------------------------------------------------------------------

void Card::MoveToMergeGrid() {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    placement = Placement::MergeGrid;
    ge->state->grid_merge.emplace_back(this);
    ge->CreateHandCard(ge->state->handRank.GetHandRank());
}

void Card::RemoveFromMergeGrid() {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    ge->state->LeaveMergeGrid(*this);
    // The open store hides the merge grid's cards; a card leaving the grid is shown again
    // wherever it goes (a hand slot, the bench), so it can fight, attack and be seen.
    node().SetActive(true);
    ge->CreateHandCard(ge->state->handRank.GetHandRank());
}

void Card::ActivateHand(Vec2 pos) {
    node().SetWorldPosition(pos);
    purchased = true;
    placement = Placement::MergeGrid;
    if (GameEngine* ge = GameEngine::Running(engine()); ge && ge->state) ge->state->grid_merge.emplace_back(this);
}

// ---- selling ---------------------------------------------------------------------------------

void Card::SellCard() {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state || Gone() || StaysOnBench(*this)) return;
    MatchState& state = *ge->state;
    Log& log = engine().log();
    ge->Sell(value);
    ShowSell(node().WorldPosition(), value);

    auto giveBack = [&](Suit s, int n) {
        for (DrawCard& e : state.cardpool)
            if (e.suit == s && e.number == n - 2) {
                e.activeCount -= 1;
                log.Write("Add to pool - suit : " + std::to_string(SuitIndex(s)) + "number : " + std::to_string(n));
                log.Write("Pool Status : " + std::to_string(e.activeCount));
                return;
            }
    };
    if (isHand)
        for (const auto& [s, n] : hand_material) giveBack(s, n);
    else
        giveBack(suit, number);

    if (placement == Placement::MergeGrid)
        RemoveFromMergeGrid();
    else
        LeaveSlot(*this);
    ShowDamageTotal(*ge, false);
    node().Destroy();
    if (Tutorials* t = RunningTutorial(ge)) t->OnCardSold();
}

}  // namespace hd
