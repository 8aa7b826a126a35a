// The tutorial's steps as a table, and the script that walks them over a match core.
#include "match_ui/tutorial_script.h"

#include <algorithm>
#include <vector>

#include "rules/card_numbers.h"

namespace hd {

namespace {

using enum CommandKind;
using Anchor = TutorialAnchor;
using Trigger = TutorialTrigger;
using Mark = TutorialMark;
using Clock = TutorialClock;
using Step = TutorialStep;

constexpr TutorialStepInfo kSteps[] = {
    {Step::Welcome, 0, Trigger::Tap, {}, {}, {}, {}},
    {Step::PreparationTime, 1, Trigger::Tap, {}, {}, {}, {}},
    {Step::Exchanges, 2, Trigger::Tap, {}, {}, {}, {}},
    {Step::StageWinner, 3, Trigger::Tap, {}, {}, {}, {}},
    {Step::BuyCards, 4, Trigger::CardsBought, {Buy}, {}, {}, Anchor::StoreOffers, Mark::StoreOffer},
    {Step::Bench, 5, Trigger::Tap, {}, Anchor::Bench, {}, {}},
    {Step::CloseStore, 6, Trigger::StoreClosed, {CloseStore}, Anchor::CloseStore, {}, Anchor::CloseStore},
    {Step::PairOnGrid, 7, Trigger::HandFormed, {MoveToGrid, MoveToBench}, Anchor::MergeGrid, {}, Anchor::Bench,
     Mark::Pair},
    {Step::Combine, 8, Trigger::Combined, {Combine}, Anchor::CombineButton, {}, Anchor::CombineButton},
    {Step::SellMode, 9, Trigger::SellModeOn, {}, Anchor::SellButton, {}, Anchor::SellButton},
    {Step::SellCard, 10, Trigger::CardSold, {Sell}, {}, {}, {}, Mark::SaleCard},
    {Step::CombineAgain, 11, Trigger::Tap, {}, Anchor::CombineButton, {}, Anchor::CombineButton},
    {Step::HandList, 12, Trigger::CombineListClosed, {}, Anchor::HandList, {}, Anchor::HandList},
    {Step::FillHand, 13, Trigger::HandFilled, {MoveToHand, MoveToBench, MoveToGrid, Combine, EditJoker},
     Anchor::OpenHandSlots, {}, Anchor::HandSlotsToGrid},
    {Step::WaitForBattle, 14, Trigger::PreparationOver, {}, Anchor::Timer, {}, Anchor::Timer, Mark::None, Clock::Runs},
    {Step::PickBattleCard, 15, Trigger::NextStage, {PickBattleCard}, Anchor::OpenHandSlots, {}, Anchor::OpenHandSlots,
     Mark::None, Clock::HeldWhilePicking},
    {Step::StageOver, 16, Trigger::Tap, {}, {}, {}, {}},
    {Step::Income, 17, Trigger::Tap, {}, Anchor::Income, {}, {}, Mark::BesideIncome},
    {Step::BuyExperience, 18, Trigger::Tap, {}, Anchor::BuyExperience, Anchor::Level, {}},
};
static_assert(std::size(kSteps) == kTutorialStepCount, "one row per step");

constexpr bool InStepOrder() {
    for (int i = 0; i < kTutorialStepCount; ++i)
        if (static_cast<int>(kSteps[i].step) != i || kSteps[i].text != i) return false;
    return true;
}
static_assert(InStepOrder(), "the rows stand in step order, each showing the text of its position");

// A card of the player's that can go into a hand slot or be sold: not an unedited joker.
bool Playable(const MatchCard* c) { return c && c->number != kJokerNumber; }

Step After(Step s) { return static_cast<Step>(static_cast<int>(s) + 1); }

}  // namespace

std::span<const TutorialStepInfo> TutorialSteps() { return kSteps; }

const TutorialStepInfo& TutorialStepOf(TutorialStep step) {
    HD_MATCH_CHECK(step != TutorialStep::Done, "the finished tutorial has no step to show");
    return kSteps[static_cast<int>(step)];
}

// ---- life -----------------------------------------------------------------------------------

TutorialScript::TutorialScript(MatchCore& core)
    : core_(core), self_(std::make_shared<TutorialScript*>(this)) {
    subscription_ = core_.Listen([this](const MatchEvent& e) { OnEvent(e); });
    core_.SetCommandFilter([self = std::weak_ptr<TutorialScript*>(self_)](const CommandRequest& r) {
        const auto script = self.lock();
        return script ? (*script)->Allows(r) : Refusal::None;
    });
}

TutorialScript::~TutorialScript() = default;

void TutorialScript::Changed() const {
    if (onChanged) onChanged();
}

void TutorialScript::Finish() {
    step_ = Step::Done;
    hidden_ = false;
    core_.SetCommandFilter({});
    subscription_.Reset();
    Changed();
}

// ---- what a step allows ------------------------------------------------------------------------

bool TutorialScript::HoldsMatch() const {
    if (finished()) return false;
    switch (info().clock) {
    case Clock::Held:
        return true;
    case Clock::Runs:
        return false;
    case Clock::HeldWhilePicking:
        return core_.phase() == Phase::Picking && messageShown() && !core_.autoBattle();
    }
    return true;
}

bool TutorialScript::Marked(const MatchCard* card) const {
    return card && (card->id == pair_[0] || card->id == pair_[1]);
}

Refusal TutorialScript::Allows(const CommandRequest& r) const {
    // Giving up the match is never refused: it ends the tutorial too.
    if (finished() || r.kind == CommandKind::Forfeit) return Refusal::None;
    if (!info().allows.Has(r.kind)) return Refusal::NotForTheTutorial;
    const MatchCard* card = core_.CardAt(r.place);
    switch (step_) {
    case Step::PairOnGrid:
        return Marked(card) ? Refusal::None : Refusal::NotForTheTutorial;
    case Step::SellCard:
        if (saleCard_ != 0) return card && card->id == saleCard_ ? Refusal::None : Refusal::NotForTheTutorial;
        return saleAnywhere_ && r.place.area != Area::Hand ? Refusal::None : Refusal::NotForTheTutorial;
    default:
        return Refusal::None;
    }
}

// ---- moving on ---------------------------------------------------------------------------------

void TutorialScript::MoveOn() { Enter(After(step_)); }

// Shows `next`, or passes it on where the board leaves it nothing to ask, so that no step
// waits for an action the player cannot do.
void TutorialScript::Enter(TutorialStep next) {
    for (;;) {
        step_ = next;
        hidden_ = false;
        if (step_ == Step::Done) return Finish();
        std::optional<Step> passOn;
        switch (step_) {
        case Step::PairOnGrid:
            // Without a pair on the bench no hand forms: the pair and its combination go.
            MarkPair();
            if (pair_[0] == 0) passOn = Step::SellMode;
            break;
        case Step::Combine:
            // Nothing to combine (the pair left the grid): the step is passed over.
            if (!core_.mergePreview()) {
                passOn = Step::SellMode;
                break;
            }
            // Four cards bought leave too little gold for the pair: the tutorial makes up
            // the difference, so that its one way on stays open.
            if (core_.gold() < core_.mergePrice()) core_.GiveGold(core_.mergePrice() - core_.gold());
            break;
        case Step::SellCard:
            MarkSaleCard();
            if (saleCard_ == 0 && !saleAnywhere_) passOn = After(step_);
            break;
        case Step::FillHand:
            if (const int target = HandTarget(); target == 0 || HandCards() >= target) passOn = After(step_);
            break;
        default:
            break;
        }
        if (!passOn) break;
        next = *passOn;
    }
    Changed();
}

void TutorialScript::OnEvent(const MatchEvent& e) {
    if (finished()) return;
    // A match that ends first completes the tutorial too.
    if (e.kind == EventKind::MatchOver) return Finish();
    switch (info().movesOn) {
    case Trigger::CardsBought:
        if (e.kind == EventKind::CardBought && BenchCards() >= kStoreCardsToBuy) return MoveOn();
        if (e.kind == EventKind::CardBought) return Changed();  // the offer pointed at is gone
        break;
    case Trigger::StoreClosed:
        if (e.kind == EventKind::StoreClosed) return MoveOn();
        break;
    case Trigger::HandFormed:
        if (e.kind == EventKind::MergePreview && core_.mergePreview()) return MoveOn();
        break;
    case Trigger::Combined:
        if (e.kind == EventKind::CardsCombined) return MoveOn();
        break;
    case Trigger::CardSold:
        if (e.kind == EventKind::CardSold) return MoveOn();
        break;
    case Trigger::HandFilled:
        // After any change of the board: a combination can lower the number of cards asked for.
        if (HandCards() >= HandTarget()) return MoveOn();
        break;
    case Trigger::PreparationOver:
        if (e.kind == EventKind::PreparationOver && messageShown()) return MoveOn();
        break;
    case Trigger::NextStage:
        if (e.kind == EventKind::StageStarted) return MoveOn();
        // The battle waits for the first choice only.
        if (e.kind == EventKind::BattleCardChosen && !hidden_) {
            hidden_ = true;
            return Changed();
        }
        break;
    case Trigger::Tap:
    case Trigger::SellModeOn:
    case Trigger::CombineListClosed:
        break;
    }
}

// ---- the screen's actions -----------------------------------------------------------------------

void TutorialScript::Tap() {
    if (!finished() && messageShown() && info().movesOn == Trigger::Tap) MoveOn();
}

void TutorialScript::SellModeOn() {
    if (!finished() && info().movesOn == Trigger::SellModeOn) MoveOn();
}

void TutorialScript::CombineListOpened() {
    if (finished() || hidden_) return;
    hidden_ = true;
    Changed();
}

void TutorialScript::CombineListClosed() {
    if (finished()) return;
    if (info().movesOn == Trigger::CombineListClosed) return MoveOn();
    if (!hidden_) return;
    hidden_ = false;
    Changed();
}

void TutorialScript::Skip() {
    if (!finished()) Finish();
}

// ---- marking cards -------------------------------------------------------------------------------

void TutorialScript::MarkPair() {
    pair_ = {};
    const auto& bench = core_.bench();
    for (std::size_t i = 0; i < bench.size() && pair_[0] == 0; ++i) {
        const MatchCard* a = bench[i] ? &*bench[i] : nullptr;
        if (!Playable(a) || a->combined) continue;
        for (std::size_t j = i + 1; j < bench.size(); ++j) {
            const MatchCard* b = bench[j] ? &*bench[j] : nullptr;
            if (Playable(b) && !b->combined && b->number == a->number) {
                pair_ = {a->id, b->id};
                break;
            }
        }
    }
}

void TutorialScript::MarkSaleCard() {
    saleCard_ = 0;
    saleAnywhere_ = false;
    std::vector<const MatchCard*> cards;
    for (const auto& c : core_.bench())
        if (c) cards.push_back(&*c);
    for (const MatchCard& c : core_.grid()) cards.push_back(&c);
    const MatchCard* lowest = nullptr;
    bool anySellable = false;
    for (const MatchCard* c : cards) {
        if (!Playable(c)) continue;
        anySellable = true;
        // A single card: a combined one (the pair just made) is what the next step builds on.
        if (Marked(c) || c->combined) continue;
        if (c->number < kLowCardBelow && (!lowest || c->number < lowest->number)) lowest = c;
    }
    if (lowest)
        saleCard_ = lowest->id;
    else
        saleAnywhere_ = anySellable;
}

// ---- counting ------------------------------------------------------------------------------------

int TutorialScript::BenchCards() const {
    return static_cast<int>(std::count_if(core_.bench().begin(), core_.bench().end(), [](const auto& c) { return c.has_value(); }));
}

int TutorialScript::HandCards() const {
    int n = 0;
    for (const auto& c : core_.hand())
        if (c && Playable(&*c)) ++n;
    return n;
}

// Two cards, or every card the player has when that is fewer, so that a player left with
// one card (the rest sold, or a joker that stays on the bench) goes on.
int TutorialScript::HandTarget() const {
    int open = 0;
    for (int i = 0; i < MatchCore::kHandSlots; ++i)
        if (core_.HandSlotOpen(i)) ++open;
    int cards = HandCards();
    for (const auto& c : core_.bench())
        if (c && Playable(&*c)) ++cards;
    for (const MatchCard& c : core_.grid())
        if (Playable(&c)) ++cards;
    return std::min({kHandCardsToPlace, open, cards});
}

}  // namespace hd
