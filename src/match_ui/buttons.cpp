// The in-game button dispatcher: every click plays the button sound, then acts by the
// name of the clicked object.
#include <string>

#include "services/app_context.h"
#include "match/game_engine.h"
#include "match/tutorials.h"
#include "match/ui_manager.h"
#include "match_ui/buttons.h"
#include "match_ui/game_scene.h"
#include "platform/engine.h"
#include "services/sound_id.h"

namespace hd {


// The sound comes before any check, so a click is heard even when no match is running. The branch
// is picked by the exact node name given when the button was built. A name without a branch ends
// after the sound, so a button renamed there must be renamed here as well.
void Buttons::OnClick() {
    AppContext::Of(engine()).PlaySound(SoundId::ButtonClick);
    GameEngine* ge = GameEngine::Running(engine());
    UIManager* ui = UIManager::Running(engine());
    if (!ge || !ge->state || !ui) return;
    MatchState& state = *ge->state;
    const std::string& name = node().name;

    if (name == "JokerCreator") {
        BuyJoker();
    } else if (name == "Refresh") {
        ge->SetSellText(false);
        ui->ShopOpen();
        // The store is already open at this point, so a refused purchase still shows it, with its
        // old offers unchanged.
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
    } else if (name == "StartAuto") {
        ge->bToggleAuto = true;
        state.time = 0.f;
        if (ui->txt_timer) ui->txt_timer->SetText("0");
        Show(ui->ToggleAuto, false);
        Show(ui->ToggleEndAuto, true);
        Show(ui->Button_Skip, false);
    } else if (name == "EndAuto") {
        ge->bToggleAuto = false;
        Show(ui->ToggleAuto, true);
        Show(ui->ToggleEndAuto, false);
        Show(ui->Button_Skip, false);
    } else if (name == "Skip") {
        ui->ShopClose();
        // With the timer already at zero, Skip just closes the shop and leaves the automatic
        // battle buttons as they are.
        if (state.time > 0.f) {
            state.time = 0.f;
            Show(ui->ToggleAuto, true);
            Show(ui->ToggleEndAuto, false);
            Show(ui->Button_Skip, false);
        }
    } else if (name == "btn_Combine") {
        Combine();
    } else if (name == "Shop") {
        ge->SetSellText(false);
        ui->ShopOpen();
    } else if (name == "Close") {
        ui->ShopClose();
    } else if (name == "Sell") {
        ge->SetSellText(!state.bSell);
        ui->bUnderPanel_Down = false;
        ui->ShopClose();
        // Told last, when the sell text and the shop are already in their new state.
        if (Tutorials* t = RunningTutorial(ge)) t->OnSellButton();
    } else if (name == "GainExp") {
        ge->SetSellText(false);
        // The level test stands first: at level 7 the && stops there and Purchase is not called,
        // so no gold goes for experience.
        if (state.level != 7 && ge->Purchase(GameEngine::exp_price)) {
            AppContext::Of(engine()).PlaySound(SoundId::PowerUp);
            ge->GainExp(GameEngine::exp_per_purchase);
        }
    } else if (name == "CombineArrow") {
        ui->ClickCombineArrow();
    } else if (name == "btn_Book") {
        ui->OpenCombineList();
    } else if (name == "btn_BattleSpeed") {
        ge->CycleBattleSpeed();
    } else if (name == "btn_Pause") {
        ui->PauseGame();
    } else if (name == "Restart") {
        // Two clicks are needed: restart starts out false, so the first click sets it and the
        // second loads the scene anew.
        if (restart)
            engine().LoadScene(kGameScene);
        else
            restart = true;
    }
}

}  // namespace hd
