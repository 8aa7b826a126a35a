// The match's gold and experience: income, payments, sales, levels and sell mode.
#include <string>

#include "app/global.h"
#include "match/game_engine.h"
#include "match/ui_manager.h"
#include "platform/engine.h"
#include "match/price_colour.h"

namespace hd {

namespace {

// GainExp takes no experience from this level on, and the need it reports becomes 0.
constexpr int kTopLevel = 7;


void ShowGold(const EngineGlobal& G) {
    if (UIManager* ui = UIManager::ui) SetText(ui->txt_gold, std::to_string(G.gold));
}

// Red while the gold cannot pay the merge price.
void ColourMergePrice(const EngineGlobal& G) {
    UIManager* ui = UIManager::ui;
    if (!ui || !ui->txt_MergePrice) return;
    ColourPrice(*ui->txt_MergePrice, G.gold, G.merge_price);
}

void ShowSellPrice(Card* c, bool show) {
    if (c && !c->Gone() && c->sellprice) c->sellprice->SetActive(show);
}

void ShowSellPrices(const std::vector<WeakRef<Slot>>& slots, bool show) {
    for (const auto& ref : slots)
        if (Slot* s = ref.get()) ShowSellPrice(s->card.get(), show);
}

}  // namespace

// Income, unlike Sell, also counts into total_earned and lights the turn's gold display.
void GameEngine::GainGold(int gold) {
    G->gold += gold;
    ShowGold(*G);
    G->total_earned += gold;
    if (UIManager* ui = UIManager::ui) {
        SetText(ui->txt_TurnGetGold, PlusAmount(gold));
        if (ui->TurnGetGold) ui->TurnGetGold->SetActive(true);
    }
    ColourMergePrice(*G);
}

// On false nothing was taken and a notice was raised, so the caller must not hand over the goods.
// Gold equal to the price is enough: 3 gold pays a price of 3 and leaves 0.
bool GameEngine::Purchase(int price) {
    if (G->gold < price) {
        Global::ToastAlram(Global::ToastAlarm_Pool, Global::Text(67));
        return false;
    }
    G->gold -= price;
    ShowGold(*G);
    return true;
}

void GameEngine::Sell(int value) {
    G->gold += value;
    ShowGold(*G);
    ColourMergePrice(*G);
}

int GameEngine::StreakBonus() const {
    const int w = G->winstreak;
    const int l = G->losestreak;
    if (w == 3 || l == 3) return 1;
    if (w == 4 || l == 4) return 2;
    if (w > 4 || l == 5) return 3;
    return 0;
}

// Runs one step ahead of StreakBonus, showing what one more win or loss would bring: two wins in a
// row show 1, which StreakBonus returns at three.
int GameEngine::StreakBonusPreview() const {
    const int w = G->winstreak;
    const int l = G->losestreak;
    if (w == 2 || l == 2) return 1;
    if (w == 3 || l == 3) return 2;
    if (w >= 4 || l == 4) return 3;
    return 0;
}

void GameEngine::SetIncomeGoldText() {
    UIManager* ui = UIManager::ui;
    if (!ui) return;
    // Whole tens only: 37 gold shows 3.
    SetText(ui->txt_Interestgold, std::to_string(G->gold / 10));
    SetText(ui->txt_basegold, std::to_string(G->basegold));
    SetText(ui->txt_streakgold, std::to_string(StreakBonusPreview()));
}

void GameEngine::GainExp(int exp) {
    UIManager* ui = UIManager::ui;
    if (G->level < kTopLevel) {
        G->exp += exp;
        // exp is not reduced on a level-up: level_threshold is a running total that grows by a
        // levelTable entry, so one large gain can climb several levels in this loop.
        while (G->exp >= G->level_threshold) {
            G->level += 1;
            if (ui) SetText(ui->txt_level, "Lv." + std::to_string(G->level - 1));
            const auto idx = static_cast<std::size_t>(G->level - 1);
            if (idx < Slot_Levelup.size() && Slot_Levelup[idx]) Slot_Levelup[idx]->SetActive(true);
            if (idx < hand_player.size() && hand_player[idx]) hand_player[idx]->SetActive(true);
            // At level 7 the climb ends here; without the break the loop could go on past the top
            // level.
            if (G->level > 6) break;
            G->level_threshold += G->levelTable[idx];
        }
    }
    if (ui) {
        const int need = G->level >= kTopLevel ? 0 : G->levelTable[static_cast<std::size_t>(G->level - 1)];
        ui->ShowExperience(G->level, G->exp, G->level_threshold, need);
    }
}

void GameEngine::SetSellText(bool visible) {
    G->bSell = visible;
    if (UIManager* ui = UIManager::ui; ui && ui->SellToggle) ui->SellToggle->SetActive(visible);
    // In other phases the price tags of hand and merge cards stay as they were, on or off; those
    // of the draw grid follow in every phase.
    if (G->Phase == 0) {
        ShowSellPrices(G->hand_player, G->bSell);
        for (const auto& ref : G->grid_merge) ShowSellPrice(ref.get(), G->bSell);
    }
    ShowSellPrices(G->grid_draw, G->bSell);
}

}  // namespace hd
