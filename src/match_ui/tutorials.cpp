// The tutorial's steps, what each does when shown, the hooks that advance it and the
// restrictions that hold while it runs.
#include "match_ui/tutorials.h"

#include <algorithm>
#include <cmath>

#include "match_ui/card.h"
#include "match_ui/game_engine.h"
#include "match_ui/slot.h"
#include "match_ui/ui_manager.h"
#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "rules/card_numbers.h"
#include "services/app_context.h"

namespace hd {

namespace {

// Openings of the fallbacks: over one card, and over the bench and the merge grid.
constexpr Vec2 kCardOpening{90.f, 120.f};
constexpr Vec2 kBoardOpeningCentre{0.f, -240.f};
constexpr Vec2 kBoardOpening{720.f, 400.f};

// A card of the player's that can go into a hand slot.
bool Placeable(const Card* c) { return c && !c->Gone() && c->purchased && c->number != kJokerNumber; }

// A card of the player's that a tap in sell mode sells.
// An unedited joker does not sell.
bool Sellable(const Card* c) { return c && !c->Gone() && c->purchased && c->number != kJokerNumber; }

}  // namespace

Tutorials* RunningTutorial(const GameEngine* match) {
    if (!match) return nullptr;
    Tutorials* t = match->tuto.get();
    return t && t->bStartTutorial ? t : nullptr;
}

// ---- step objects' buttons -----------------------------------------------------------------------

void TutorialClick::OnClick() {
    for (Node* n = node().parent(); n; n = n->parent())
        if (auto* t = n->GetComponent<Tutorials>()) {
            t->OnClickArea();
            return;
        }
}

void TutorialSkip::OnClick() {
    for (Node* n = node().parent(); n; n = n->parent())
        if (auto* t = n->GetComponent<Tutorials>()) {
            if (t->bStartTutorial) t->EndTutorial();
            return;
        }
}

// ---- life ---------------------------------------------------------------------------------------------

void Tutorials::Begin(GameEngine& match) {
    match_ = &match;
    match.tuto = this;
    bStartTutorial = true;
    stepParts_.clear();
    for (Node* step : ProgressObject) {
        TutorialProgress* parts = step ? step->GetComponent<TutorialProgress>() : nullptr;
        stepParts_.push_back(parts);
        if (step) step->SetActive(false);
    }
    // A step can be clicked away only once it has fully appeared.
    for (Node* step : ProgressObject)
        if (step)
            if (auto* appear = step->GetComponentInChildren<Tween>()) appear->onFinished = [this] { OnFinishTween(); };
    Show(btn_Skip, false);
    step = TutorialStep::Welcome;
    ProgressSituation();
}

void Tutorials::OnDestroy() {
    if (GameEngine* ge = match_.get(); ge && ge->tuto.get() == this) ge->tuto = nullptr;
}

GameEngine* Tutorials::Match() const { return match_.get(); }

TutorialProgress* Tutorials::Parts(TutorialStep shown) const {
    const auto i = static_cast<std::size_t>(shown);
    return i < stepParts_.size() ? stepParts_[i] : nullptr;
}

bool Tutorials::StepShown(TutorialStep shown) const {
    const auto i = static_cast<std::size_t>(shown);
    if (i >= ProgressObject.size()) return false;
    Node* n = ProgressObject[i];
    return n && n->activeSelf();
}

void Tutorials::ShowStep(TutorialStep shown, bool show) {
    const auto i = static_cast<std::size_t>(shown);
    if (i < ProgressObject.size()) Show(ProgressObject[i], show);
}

// ---- showing a step --------------------------------------------------------------------------------

void Tutorials::ProgressSituation() {
    GameEngine* ge = Match();
    if (!ge || !bStartTutorial) return;
    bClickable = false;
    ge->bGamePause = true;
    if (step > TutorialStep::Welcome) ShowStep(static_cast<TutorialStep>(static_cast<int>(step) - 1), false);
    if (static_cast<int>(step) >= steps()) {
        EndTutorial();
        return;
    }
    const TutorialStepInfo& info = TutorialStepOf(step);
    const auto index = static_cast<std::size_t>(step);
    Node* object = ProgressObject[index];
    ShowStep(step, true);
    const auto& texts = AppContext::Of(engine()).texts.tutorials;
    if (index < txt_TutorialText.size() && static_cast<std::size_t>(info.text) < texts.size())
        SetText(txt_TutorialText[index], texts[static_cast<std::size_t>(info.text)].text);
    if (object)
        if (auto* appear = object->GetComponentInChildren<Tween>()) {
            appear->ResetToBeginning();
            appear->SetEnabled(true);
        }

    // What the step's row points at and opens.
    if (info.pointer && info.mark != TutorialMark::BesideIncome) Point(0, *info.pointer);
    if (info.pointer2) Point(1, *info.pointer2);
    if (info.opening) OpenPanel(*info.opening);
    if (info.clock != TutorialClock::Held) ge->bGamePause = false;
    if (TutorialSkipShown(step)) Show(btn_Skip, true);

    // What it marks, and what a step does beyond its row.
    MatchState* state = ge->state.get();
    switch (info.mark) {
    case TutorialMark::StoreOffer:
        PointAtStoreOffer();
        break;
    case TutorialMark::Pair:
        MarkPair();
        // Without a pair on the bench no hand can form: the pair and its combination are
        // passed over.
        if (!combine_1) {
            JumpTo(TutorialStep::SellMode);
            return;
        }
        break;
    case TutorialMark::SaleCard:
        MarkLowest();
        return;
    case TutorialMark::BesideIncome:
        // Beside the income box, pointing left at it: above it stand the stage wins, below
        // it the hand slots, which an arrow from there would seem to mean.
        PointAt(0, Anchor(*info.pointer), kPointingLeft, kBesideScale);
        break;
    case TutorialMark::None:
        break;
    }
    switch (step) {
    case TutorialStep::Welcome:
        if (TutorialProgress* p = Parts(step); p && p->Clicker && p->Clicker->collider) {
            p->Clicker->collider->enabled = false;
            p->Clicker->collider->enabled = true;
        }
        break;
    case TutorialStep::Combine: {
        // Nothing to combine (the pair left the grid): the step is passed over.
        UIManager* ui = UIManager::Running(engine());
        if (!state || state->remove_candidates.empty() || !ui || !ui->Combine_Button ||
            !ui->Combine_Button->activeSelf()) {
            NextProgress();
            break;
        }
        // The bought cards can leave too little gold for the combination: the tutorial
        // makes up the difference, so that its one way on stays open.
        if (state->gold < state->merge_price) ge->Sell(state->merge_price - state->gold);
        break;
    }
    case TutorialStep::CombineAgain:
        // Sell mode ends with the sale, so that the taps of the next steps sell nothing.
        ge->SetSellText(false);
        break;
    case TutorialStep::FillHand:
        if (HandTarget() == 0 || HandCardsHeld() >= HandTarget()) NextProgress();
        break;
    case TutorialStep::PickBattleCard:
        if (state) state->time = 0.f;
        break;
    default:
        break;
    }
}

void Tutorials::NextProgress() {
    if (!bStartTutorial) return;
    step = static_cast<TutorialStep>(static_cast<int>(step) + 1);
    ProgressSituation();
}

void Tutorials::ClicktoNext() { NextProgress(); }

void Tutorials::OnClickArea() {
    if (!bClickable || !bStartTutorial) return;
    NextProgress();
}

void Tutorials::OnFinishTween() { bClickable = true; }

void Tutorials::JumpTo(TutorialStep next) {
    ShowStep(step, false);
    step = next;
    ProgressSituation();
}

void Tutorials::EndTutorial() {
    if (!bStartTutorial) return;
    bStartTutorial = false;
    for (Node* object : ProgressObject) Show(object, false);
    PlayerData* p = AppContext::Of(engine()).profile.get();
    if (p) p->tutorial_complete = true;
    if (GameEngine* ge = Match()) {
        ge->bGamePause = false;
        if (ge->tuto.get() == this) ge->tuto = nullptr;
    }
    if (p) p->Save();
    node().Destroy();
}

// ---- pointing ----------------------------------------------------------------------------------------------

Vec2 Tutorials::Anchor(TutorialAnchor anchor) const {
    UIManager* ui = UIManager::Running(engine());
    const auto i = static_cast<std::size_t>(anchor);
    if (!ui || i >= ui->Tutorial_Pos.size()) return {};
    Node* n = ui->Tutorial_Pos[i];
    return n ? n->WorldPosition() : Vec2{};
}

Node* Tutorials::IndicatorNode(int indicator) const {
    TutorialProgress* p = Parts(step);
    if (!p || indicator < 0 || indicator >= static_cast<int>(p->Indicator.size())) return nullptr;
    return p->Indicator[static_cast<std::size_t>(indicator)];
}

void Tutorials::PointAt(int indicator, Vec2 world, float rotation, float scale) {
    Node* n = IndicatorNode(indicator);
    if (!n) return;
    n->SetWorldPosition(world);
    n->localRotation = rotation;
    n->localScale = {scale, scale};
    n->SetActive(true);
}

void Tutorials::Point(int indicator, TutorialAnchor anchor) { PointAt(indicator, Anchor(anchor)); }

void Tutorials::OpenPanelAt(Vec2 world, Vec2 size) {
    TutorialProgress* p = Parts(step);
    if (!p || !p->DisablePanel) return;
    Node& panel = *p->DisablePanel;
    panel.SetWorldPosition(world);
    panel.SetActive(true);
    // Four blocks around the opening, each reaching far past the screen's edge.
    constexpr float kReach = 3000.f;
    struct Block {
        const char* name;
        Vec2 centre;
        Vec2 size;
    };
    const Block blocks[] = {
        {"Top", {0.f, size.y / 2.f + kReach / 2.f}, {2.f * kReach, kReach}},
        {"Bottom", {0.f, -size.y / 2.f - kReach / 2.f}, {2.f * kReach, kReach}},
        {"Left", {-size.x / 2.f - kReach / 2.f, 0.f}, {kReach, size.y}},
        {"Right", {size.x / 2.f + kReach / 2.f, 0.f}, {kReach, size.y}},
    };
    for (const Block& b : blocks) {
        Node* n = panel.Find(b.name);
        if (!n) continue;
        n->localPosition = b.centre;
        n->collider = BoxCollider{{0.f, 0.f}, b.size};
        if (auto* s = n->GetComponent<Sprite>()) s->size = b.size;
    }
}

void Tutorials::OpenPanel(TutorialAnchor anchor) {
    TutorialProgress* p = Parts(step);
    if (p) OpenPanelAt(Anchor(anchor), p->opening);
}

// ---- marking cards -------------------------------------------------------------------------------------------

void Tutorials::MarkPair() {
    combine_1 = nullptr;
    combine_2 = nullptr;
    GameEngine* ge = Match();
    if (!ge || !ge->state) return;
    const auto& draw = ge->state->grid_draw;
    for (std::size_t i = 0; i < draw.size() && !combine_1; ++i) {
        Slot* si = draw[i].get();
        Card* a = si ? si->card.get() : nullptr;
        if (!Placeable(a) || a->isHand) continue;
        for (std::size_t j = i + 1; j < draw.size(); ++j) {
            Slot* sj = draw[j].get();
            Card* b = sj ? sj->card.get() : nullptr;
            if (Placeable(b) && !b->isHand && b->number == a->number) {
                combine_1 = a;
                combine_2 = b;
                break;
            }
        }
    }
    if (Card* a = combine_1.get()) PointAt(1, a->node().WorldPosition());
    if (Card* b = combine_2.get()) PointAt(2, b->node().WorldPosition());
}

void Tutorials::PointAtStoreOffer() {
    // The offer nearest the store's middle that is still on show: a bought offer's place is
    // empty until the next drawing.
    GameEngine* ge = Match();
    const Vec2 middle = Anchor(TutorialAnchor::StoreOffers);
    const Node* nearest = nullptr;
    if (ge)
        for (const Node* offer : ge->PurchaseCards)
            if (offer && offer->activeInHierarchy() &&
                (!nearest || std::abs(offer->WorldPosition().x - middle.x) <
                                 std::abs(nearest->WorldPosition().x - middle.x)))
                nearest = offer;
    if (nearest)
        PointAt(0, {nearest->WorldPosition().x, middle.y});
    else if (Node* n = IndicatorNode(0))
        n->SetActive(false);
}

void Tutorials::MarkLowest() {
    sell_target = nullptr;
    GameEngine* ge = Match();
    if (!ge || !ge->state) return;
    std::vector<Card*> cards;
    for (const auto& ref : ge->state->grid_draw)
        if (Slot* s = ref.get()) cards.push_back(s->card.get());
    for (const auto& ref : ge->state->grid_merge) cards.push_back(ref.get());
    Card* lowest = nullptr;
    bool anySellable = false;
    for (Card* c : cards) {
        if (!Sellable(c)) continue;
        anySellable = true;
        // A single card: a combined one (the pair just made) is what the next step builds on.
        if (c == combine_1.get() || c == combine_2.get() || c->isHand) continue;
        if (c->number < TutorialScript::kLowCardBelow && (!lowest || c->number < lowest->number)) lowest = c;
    }
    if (lowest) {
        sell_target = lowest;
        PointAt(0, lowest->node().WorldPosition());
        OpenPanelAt(lowest->node().WorldPosition(), kCardOpening);
    } else if (anySellable) {
        // No low card: any card of the bench or the grid may be sold.
        OpenPanelAt(kBoardOpeningCentre, kBoardOpening);
    } else {
        // Nothing left to sell: the step is passed over.
        NextProgress();
    }
}

// ---- counting -----------------------------------------------------------------------------------------------------

int Tutorials::HandCardsHeld() const {
    GameEngine* ge = Match();
    if (!ge || !ge->state) return 0;
    int n = 0;
    for (const auto& ref : ge->state->hand_player)
        if (Slot* s = ref.get(); s && Placeable(s->card.get())) ++n;
    return n;
}

int Tutorials::HandTarget() const {
    GameEngine* ge = Match();
    if (!ge || !ge->state) return 0;
    const MatchState& state = *ge->state;
    int open = 0;
    for (const auto& ref : state.hand_player)
        if (Slot* s = ref.get(); s && s->active) ++open;
    int cards = 0;
    for (const auto* list : {&state.grid_draw, &state.hand_player})
        for (const auto& ref : *list)
            if (Slot* s = ref.get(); s && Placeable(s->card.get())) ++cards;
    for (const auto& ref : state.grid_merge)
        if (Placeable(ref.get())) ++cards;
    return std::min({kHandCardsToPlace, open, cards});
}

// ---- hooks -----------------------------------------------------------------------------------------------------------

void Tutorials::OnStoreCardBought() {
    GameEngine* ge = Match();
    if (!ge || !ge->state) return;
    int held = 0;
    for (const auto& ref : ge->state->grid_draw)
        if (Slot* s = ref.get(); s && s->card) ++held;
    if (held == kStoreCardsToBuy)
        NextProgress();
    else if (step == TutorialStep::BuyCards)
        PointAtStoreOffer();
}

void Tutorials::OnStoreClosed() {
    if (step == TutorialStep::CloseStore) NextProgress();
}

void Tutorials::OnHandFormed() { NextProgress(); }

void Tutorials::OnCombined() { NextProgress(); }

void Tutorials::OnSellButton() { NextProgress(); }

void Tutorials::OnCardSold() { NextProgress(); }

void Tutorials::OnCombineListOpened() { ShowStep(step, false); }

void Tutorials::OnCombineListClosed() {
    if (step == TutorialStep::HandList)
        NextProgress();
    else
        ShowStep(step, true);
}

void Tutorials::OnHandCardPlaced() {
    // Two cards, or every card the player has when that is fewer, so that a player left
    // with one card (the rest sold, or a joker that stays on the bench) goes on.
    const int target = step == TutorialStep::FillHand ? HandTarget() : kHandCardsToPlace;
    if (target > 0 && HandCardsHeld() == target) NextProgress();
}

void Tutorials::OnPreparationEnd() {
    if (step == TutorialStep::WaitForBattle && StepShown(step)) NextProgress();
}

void Tutorials::OnBattleFrame() {
    GameEngine* ge = Match();
    if (!ge || step != TutorialStep::PickBattleCard) return;
    // The battle waits for the player's choice while the step shows.
    if (StepShown(step))
        ge->bGamePause = true;
    else
        ShowStep(step, false);
}

void Tutorials::OnBattleCardChosen() {
    if (step != TutorialStep::PickBattleCard) return;
    if (GameEngine* ge = Match()) ge->bGamePause = false;
    ShowStep(step, false);
}

void Tutorials::OnNextTurn() {
    if (step == TutorialStep::PickBattleCard) NextProgress();
}

void Tutorials::OnMatchEnd() { EndTutorial(); }

// ---- restrictions -----------------------------------------------------------------------------------------------------

bool Tutorials::MayPress(const Card& card) const {
    if (step != TutorialStep::PairOnGrid || !combine_1) return true;
    return &card == combine_1.get() || &card == combine_2.get();
}

// Hand placement is refused until the placing step.
bool Tutorials::MayPlaceInHand() const { return step >= TutorialStep::FillHand; }

}  // namespace hd
