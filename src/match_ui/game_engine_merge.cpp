// The preview of the combination the merge grid would yield.
#include <string>
#include <vector>

#include "match_ui/game_engine.h"
#include "match_ui/tutorials.h"
#include "match_ui/ui_manager.h"
#include "platform/engine.h"
#include "match_ui/price_colour.h"

namespace hd {


void GameEngine::CreateHandCard(Hand hand) {
    UIManager* ui = &Hud();
    Slot* merged = state->merged.get();
    if (merged && merged->card) {
        Show(ui->Combine_Button, false);
        Show(ui->DisableCombine_Button, true);
        if (MergeCard) MergeCard->node().SetActive(false);
    }
    if (hand.rank != hands::kRefused && hand.rank != hands::kNone && MergeCard) {
        if (merged) merged->card = MergeCard;
        // Cards the hand keeps as material: the used ones that do not return to the pool.
        std::vector<Card*> material;
        material.reserve(state->remove_candidates.size());
        for (const auto& ref : state->remove_candidates)
            if (Card* c = ref.get(); c && !c->Gone() && !c->returns_to_pool) material.push_back(c);
        state->merge_price = hand.rank;
        MergeCard->node().SetActive(true);
        MergeCard->UpgradeCardtoHand(hand, material);
        Show(ui->Combine_Button, true);
        Show(ui->DisableCombine_Button, false);
        if (Tutorials* t = RunningTutorial(this)) t->OnHandFormed();
    }
    // An empty grid has nothing to pay for; a grid that forms no hand keeps its price.
    if (state->grid_merge.empty()) state->merge_price = 0;
    ColourPrice(*ui->txt_MergePrice, state->gold, state->merge_price);
    ui->txt_MergePrice->SetText(std::to_string(state->merge_price));
}

}  // namespace hd
