// The match buttons: every click plays the button sound, then does the command the button
// was built with.
#include <string>

#include "services/app_context.h"
#include "match/core/match_core.h"
#include "match_ui/game_engine.h"
#include "match_ui/tutorials.h"
#include "match_ui/ui_manager.h"
#include "match_ui/buttons.h"
#include "match_ui/game_scene.h"
#include "platform/engine.h"
#include "services/sound_id.h"

namespace hd {


// Turns a click into one action on the running match. The sound comes first, so it is heard even
// when no match or UI is running and the click does nothing more. The command then picks one
// branch, which works on the game engine for purchases and sell mode, the match state for the
// timer, and the UI manager for panels and toggles. Buying a joker and combining go to their own
// methods.
void Buttons::OnClick() {
    AppContext::Of(engine()).PlaySound(SoundId::ButtonClick);
    GameEngine* ge = GameEngine::Running(engine());
    UIManager* ui = UIManager::Running(engine());
    if (!ge || !ge->state || !ui) return;
    MatchState& state = *ge->state;
    HD_MATCH_CHECK(command != MatchButton::Unbound, "a match button is bound to its command when built");

    switch (command) {
    case MatchButton::Unbound:
        break;
    case MatchButton::JokerCreator:
        BuyJoker();
        break;
    case MatchButton::Refresh:
        ge->SetSellText(false);
        ui->ShopOpen();
        // The store opens whether or not the refresh can be paid for; new offers are generated
        // only once Purchase succeeds.
        if (ge->Purchase(GameEngine::refresh_price)) {
            ge->GenerateStore();
            Show(ui->PurchasePanel, true);
            // Replays each offer's appearance.
            for (Node* pos : ge->PurchaseCards)
                if (pos && pos->activeSelf()) {
                    pos->SetActive(false);
                    pos->SetActive(true);
                }
        }
        break;
    case MatchButton::StartAuto:
        ge->autoBattle = true;
        // Skip zeroes the time too, so turning auto battle on also ends what is left of the
        // preparation.
        state.time = 0.f;
        if (ui->txt_timer) ui->txt_timer->SetText("0");
        Show(ui->ToggleAuto, false);
        Show(ui->ToggleEndAuto, true);
        Show(ui->Button_Skip, false);
        break;
    case MatchButton::EndAuto:
        ge->autoBattle = false;
        Show(ui->ToggleAuto, true);
        Show(ui->ToggleEndAuto, false);
        Show(ui->Button_Skip, false);
        break;
    case MatchButton::Skip:
        ui->ShopClose();
        // With the time already at zero a click only closes the store; the toggles stay as they
        // are, so after StartAuto the end toggle remains shown.
        if (state.time > 0.f) {
            state.time = 0.f;
            Show(ui->ToggleAuto, true);
            Show(ui->ToggleEndAuto, false);
            Show(ui->Button_Skip, false);
        }
        break;
    case MatchButton::Combine:
        Combine();
        break;
    case MatchButton::Shop:
        ge->SetSellText(false);
        ui->ShopOpen();
        break;
    case MatchButton::Close:
        ui->ShopClose();
        break;
    case MatchButton::Sell:
        ge->SetSellText(!state.bSell);
        ui->bUnderPanel_Down = false;
        ui->ShopClose();
        if (Tutorials* t = RunningTutorial(ge)) t->OnSellButton();
        break;
    case MatchButton::GainExp:
        ge->SetSellText(false);
        // The level is tested first, so at level 7 Purchase is not called and nothing is charged.
        if (state.level != 7 && ge->Purchase(GameEngine::exp_price)) {
            AppContext::Of(engine()).PlaySound(SoundId::PowerUp);
            ge->GainExp(GameEngine::exp_per_purchase);
        }
        break;
    case MatchButton::CombineArrow:
        ui->ClickCombineArrow();
        break;
    case MatchButton::Book:
        ui->OpenCombineList();
        break;
    case MatchButton::BattleSpeed:
        ge->CycleBattleSpeed();
        break;
    case MatchButton::Pause:
        ui->PauseGame();
        break;
    case MatchButton::Restart:
        // The first click only sets the flag and the second reloads the scene, with no time limit
        // between them here.
        if (restart)
            engine().LoadScene(kGameScene);
        else
            restart = true;
        break;
    }
}

}  // namespace hd
