// The preview of the combination the merge grid would yield.
#include <string>
#include <vector>

#include "match/game_engine.h"
#include "match/ui_manager.h"
#include "platform/engine.h"

namespace hd {

namespace {
void Show(Node* n, bool show) {
    if (n) n->SetActive(show);
}
}  // namespace

void GameEngine::CreateHandCard(Hand hand) {
    UIManager* ui = UIManager::ui;
    Slot* merged = G->merged.get();
    // The last preview is taken down first, so a refused hand, or none at all, leaves the card
    // hidden and the button disabled.
    if (merged && merged->card) {
        if (ui) {
            Show(ui->Combine_Button, false);
            Show(ui->DisableCombine_Button, true);
        }
        if (MergeCard) MergeCard->node().SetActive(false);
    }
    if (hand[0] != hands::kRefused && hand[0] != hands::kNone && MergeCard) {
        // From here the merged slot holds the preview card, which is how the next call knows there
        // is one to take down.
        if (merged) merged->card = MergeCard;
        // Cards the hand keeps as material: the used ones that do not return to the pool.
        std::vector<Card*> material;
        material.reserve(G->remove_candidates.size());
        for (const auto& ref : G->remove_candidates)
            if (Card* c = ref.get(); c && !c->Gone() && !c->bReturn2Pool) material.push_back(c);
        // The hand's first entry is also its price in gold: an entry of 4 costs 4.
        G->merge_price = hand[0];
        MergeCard->node().SetActive(true);
        MergeCard->UpgradeCardtoHand(hand, material);
        if (ui) {
            Show(ui->Combine_Button, true);
            Show(ui->DisableCombine_Button, false);
        }
    }
    if (ui && ui->txt_MergePrice) {
        Color col = G->gold < G->merge_price ? Color{1.f, 0.f, 0.f, 1.f} : Color{1.f, 1.f, 0.5f, 1.f};
        // The label's own alpha is kept, so a faded label stays faded. Gold equal to the price
        // does not turn it red.
        col.a = ui->txt_MergePrice->color.a;
        ui->txt_MergePrice->color = col;
        ui->txt_MergePrice->SetText(std::to_string(G->merge_price));
    }
}

}  // namespace hd
