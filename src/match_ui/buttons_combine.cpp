// Two actions of the in-game buttons: combining the merge grid into one card, and buying
// a joker with gems.
#include <string>

#include "services/app_context.h"
#include "match_ui/refusal_text.h"
#include "match_ui/game_engine.h"
#include "match_ui/price_colour.h"
#include "match_ui/tutorials.h"
#include "match_ui/ui_manager.h"
#include "match_ui/buttons.h"
#include "platform/engine.h"
#include "platform/tween.h"
#include "profile/player_data.h"
#include "services/sound_id.h"
#include "services/text_id.h"

namespace hd {

namespace {

// Carries out the two button actions that pay for a new card. Combining pays the merge price, uses
// up the cards in remove_candidates, returns the flagged ones to the pool and puts a copy of the
// preview on the merge grid where they lay. Buying a joker checks gems, the joker limit and a free
// bench slot in turn, and pays only when all three allow it. Both reach the match state through
// the running GameEngine and do nothing without it.
constexpr float kCombineEffectSeconds = 1.f;


// Pool entries number cards from 0 where cards start at 2, so a jack (11) matches entry number 9.
// Giving a card back lowers activeCount by one; a card with no matching entry changes nothing.
void ReturnToPool(MatchState& state, Log& log, Suit suit, int number) {
    for (DrawCard& e : state.cardpool)
        if (e.suit == suit && e.number == number - 2) {
            e.activeCount -= 1;
            log.Write("Add to pool - suit : " + std::to_string(SuitIndex(suit)) + "number : " + std::to_string(number));
            return;
        }
}

// Shows the effect of a fresh combination for a moment.
Sequence PlayCombineEffect(WeakRef<Node> effect) {
    if (Node* n = effect.get()) n->SetActive(true);
    co_await Seconds{kCombineEffectSeconds};
    // The reference is read again after the wait, since the card and its effect may have been
    // destroyed meanwhile.
    if (Node* n = effect.get()) n->SetActive(false);
}

// Replays the gem label's fade.
void ReplayGemFade(GameEngine& ge) {
    if (!ge.txt_gem) return;
    Node& n = ge.txt_gem->node();
    n.SetActive(false);
    ge.txt_gem->SetAlpha(1.f);
    if (auto* tween = n.GetComponent<TweenAlpha>()) {
        tween->ResetToBeginning();
        tween->SetEnabled(true);
    }
    n.SetActive(true);
}

}  // namespace

void Buttons::Combine() {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    MatchState& state = *ge->state;
    UIManager* ui = UIManager::Running(engine());
    Log& log = engine().log();
    ge->SetSellText(false);
    state.DropGoneCards();
    if (state.remove_candidates.empty()) return;
    if (!ge->Purchase(state.merge_price)) return;
    AppContext::Of(engine()).PlaySound(SoundId::MergeShimmer);
    ge->cards_obtained += 1;

    // The preview is read before its sources go.
    Card* preview = state.merged ? state.merged->card.get() : nullptr;
    if (!preview) preview = ge->MergeCard;

    Vec2 sum{0.f, 0.f};
    // Counted before the loop empties the list, and above zero because an empty list returned
    // earlier. Three sources at x 2, 4 and 9 sum to 15, which puts the new card at x 5.
    const auto consumed = static_cast<float>(state.remove_candidates.size());
    while (!state.remove_candidates.empty()) {
        Card* c = state.remove_candidates.back().get();
        state.remove_candidates.pop_back();
        if (!c) continue;
        sum = sum + c->node().WorldPosition();
        // Destruction may only be queued, so the source leaves the grid here, before the new card
        // is filed there.
        state.LeaveMergeGrid(*c);
        if (c->returns_to_pool) {
            if (c->isHand)
                for (const auto& [suit, number] : c->hand_material) ReturnToPool(state, log, suit, number);
            else
                ReturnToPool(state, log, c->suit, c->number);
        }
        c->node().Destroy();
    }
    const Vec2 pos = sum * (1.f / consumed);

    Node* parent = ge->Cards_Panel ? ge->Cards_Panel : &node();
    Card* card = preview ? ge->NewCard(*parent) : nullptr;
    if (card) {
        card->node().localScale = {card->Hand_Scale, card->Hand_Scale};
        if (card->price_text) card->price_text->node().SetActive(false);
        card->CopyIdentity(*preview);
        // CopyIdentity also takes the preview's side, so the player's side has to be set after it.
        card->side = Side::Player;
        card->SetCardLayer();
        card->SetCard();
        // Marks the card purchased and files it on the merge grid, so it reacts to presses.
        card->ActivateHand(pos);
        card->StartAnimation("Place");
        // Run by the controller: the card may be hidden meanwhile (store opened), which would
        // stop a sequence of its own and leave the effect on.
        if (card->Combine_Effect) ge->StartSequence(PlayCombineEffect(card->Combine_Effect));
    }

    if (Slot* merged = state.merged.get()) merged->card = nullptr;
    state.merge_price = 0;
    if (ge->MergeCard) ge->MergeCard->node().SetActive(false);
    if (ui) {
        Show(ui->Combine_Button, false);
        Show(ui->DisableCombine_Button, true);
        if (ui->txt_CombineCard_Name) ui->txt_CombineCard_Name->SetText("");
        if (Label* l = ui->txt_MergePrice) {
            ColourPrice(*l, state.gold, state.merge_price);
            l->SetText("0");
        }
    }
    if (PlayerData* p = AppContext::Of(engine()).profile.get(); p && card && p->highest_hand_rank < card->hand.rank)
        p->highest_hand_rank = card->hand.rank;
    if (Tutorials* t = RunningTutorial(ge)) t->OnCombined();
}

void Buttons::BuyJoker() {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    // A quick repeat of the press that bought the last joker: nothing, not even a notice.
    if (engine().unscaledTime() - jokerBoughtAt_ < kJokerRepeatSeconds) return;
    PlayerData* p = AppContext::Of(engine()).profile.get();
    if (!p || p->Gems() < GameEngine::joker_price) {
        ShowRefusal(AppContext::Of(engine()), Refusal::NotEnoughGems);
    } else if (ge->joker_limit < 1) {
        ShowRefusal(AppContext::Of(engine()), Refusal::JokerLimitReached);
    } else if (Slot* slot = ge->Draw_GetEmptySlot(); !slot) {
        ShowRefusal(AppContext::Of(engine()), Refusal::NoEmptyBenchSlot);
    } else {
        // Only a completed purchase starts the repeat window, so a refused press can be tried
        // again at once. After a joker bought at 12.0 s, a press at 12.4 s is ignored and one at
        // 13.0 s goes through.
        jokerBoughtAt_ = engine().unscaledTime();
        p->SpendGems(GameEngine::joker_price);  // the gem label follows
        ge->joker_limit -= 1;
        Node* parent = ge->Cards_Panel ? ge->Cards_Panel : &slot->node();
        if (Card* c = ge->NewCard(*parent)) c->SetJoker(*slot);
    }
    // Refusals reach this too, so the gem label fades again whether or not a joker was bought.
    ReplayGemFade(*ge);
}

}  // namespace hd
