// The match's gold and experience: income, payments, sales, levels and sell mode.
#include <string>

#include "services/app_context.h"
#include "match_ui/refusal_text.h"
#include "match_ui/game_engine.h"
#include "match_ui/ui_manager.h"
#include "platform/engine.h"
#include "match_ui/price_colour.h"
#include "rules/card_numbers.h"
#include "rules/match_economy.h"
#include "services/text_id.h"

namespace hd {

namespace {


void ShowGold(UIManager& ui, const MatchState& state) {
    SetText(ui.txt_gold, std::to_string(state.gold));
}

// Red while the gold cannot pay the merge price.
void ColourMergePrice(UIManager& ui, const MatchState& state) {
    ColourPrice(*ui.txt_MergePrice, state.gold, state.merge_price);
}

void ShowSellPrice(Card* c, bool show) {
    // An unedited joker cannot be sold, so it shows no price.
    if (c && !c->Gone() && c->sellprice) c->sellprice->SetActive(show && c->number != kJokerNumber);
}

void ShowSellPrices(const std::vector<WeakRef<Slot>>& slots, bool show) {
    for (const auto& ref : slots)
        if (Slot* s = ref.get()) ShowSellPrice(s->card.get(), show);
}

}  // namespace

// The path for income: unlike Sell it also raises total_earned, which EndGame reports as the gold
// earned, and shows the amount as a notice.
void GameEngine::GainGold(int gold) {
    state->gold += gold;
    ShowGold(Hud(), *state);
    state->total_earned += gold;
    SetText(Hud().txt_TurnGetGold, PlusAmount(gold));
    Hud().TurnGetGold->SetActive(true);
    ColourMergePrice(Hud(), *state);
}

// A price equal to the gold is accepted and leaves 0. On refusal nothing is deducted, so the
// caller must hand over the goods just when this returns true.
bool GameEngine::Purchase(int price) {
    if (state->gold < price) {
        ShowRefusal(AppContext::Of(engine()), Refusal::NotEnoughGold);
        return false;
    }
    state->gold -= price;
    ShowGold(Hud(), *state);
    return true;
}

// Adds gold without touching total_earned, so selling does not raise the earnings reported at the
// end of the match.
void GameEngine::Sell(int value) {
    state->gold += value;
    ShowGold(Hud(), *state);
    ColourMergePrice(Hud(), *state);
}

int GameEngine::StreakBonus() const { return rules::StreakBonus(state->winstreak, state->losestreak); }

int GameEngine::StreakBonusPreview() const { return rules::StreakBonusPreview(state->winstreak, state->losestreak); }

// Interest is worked out from the gold held right now, so the figures hold until the gold changes
// and must then be written again.
void GameEngine::SetIncomeGoldText() {
    UIManager* ui = &Hud();
    SetText(ui->txt_Interestgold, std::to_string(rules::Interest(state->gold)));
    SetText(ui->txt_basegold, std::to_string(state->base_income));
    SetText(ui->txt_streakgold, std::to_string(StreakBonusPreview()));
}

void GameEngine::GainExp(int exp) {
    UIManager* ui = &Hud();
    rules::GainMatchExperience(state->level, state->exp, state->level_threshold, exp, [&](int level) {
        ui->ShowMatchLevel(level);
        // Levels count from 1 and the arrays from 0: reaching level 4 lights marker 3 and opens
        // hand slot 3. The bounds tests let levels beyond the last slot pass without effect.
        const auto idx = static_cast<std::size_t>(level - 1);
        if (idx < Slot_Levelup.size() && Slot_Levelup[idx]) Slot_Levelup[idx]->SetActive(true);
        if (idx < hand_player.size() && hand_player[idx]) hand_player[idx]->SetActive(true);
    });
    ui->ShowExperience(state->level, state->exp, state->level_threshold, rules::MatchLevelExp(state->level));
}

// Prices on the hand and the merge grid follow the toggle just during preparation. The draw row
// follows it in any phase.
void GameEngine::SetSellText(bool visible) {
    state->bSell = visible;
    Hud().SellToggle->SetActive(visible);
    if (state->phase == MatchPhase::Preparation) {
        ShowSellPrices(state->hand_player, state->bSell);
        for (const auto& ref : state->grid_merge) ShowSellPrice(ref.get(), state->bSell);
    }
    ShowSellPrices(state->grid_draw, state->bSell);
}

}  // namespace hd
