// The HUD: store and combine panels, the lower panel, the HUD at match start, popups.
#include "match/ui_manager.h"

#include <cmath>

#include "services/app_context.h"
#include "match/game_engine.h"
#include "match/tutorials.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "match/price_colour.h"
#include "rules/match_economy.h"
#include "services/text_id.h"

namespace hd {


namespace {



// Colours every store card's price: red when the match's gold cannot pay it.
void ColourStorePrices(const GameEngine& ge) {
    // Positions without a card, and cards without a price label, are passed over.
    for (Node* pos : ge.PurchaseCards) {
        if (!pos) continue;
        Card* c = pos->GetComponentInChildren<Card>();
        if (!c || !c->price_text) continue;
        ColourPrice(*c->price_text, ge.state->gold, c->price);
    }
}

// The grid's references can outlive their cards, so each is resolved before use. ShopOpen and
// ShopClose call this as a pair: cards hidden by one come back through the other.
void ShowMergeGridCards(const GameEngine& ge, bool show) {
    for (const auto& ref : ge.state->grid_merge)
        if (Card* c = ref.get()) c->node().SetActive(show);
}

}  // namespace

// The downcast holds because Awake stores a UIManager in matchHud. An engine without a context
// gives null, the same answer as a context without a HUD, so callers need one check.
UIManager* UIManager::Running(const Engine& engine) {
    const AppContext* context = AppContext::Find(&engine);
    return context ? static_cast<UIManager*>(context->matchHud.get()) : nullptr;
}

// The stored callback captures this object, so it must not outlive it; OnDestroy takes it back.
void UIManager::Awake() {
    AppContext::Of(*this).matchHud = this;
    // The back key opens the exit popup in a match.
    AppContext::Of(engine()).openExitPopup = [this] {
        if (ExitPopup) AppContext::Of(*this).OpenPopup(*ExitPopup);
    };
}

void UIManager::OnDestroy() {
    AppContext* context = AppContext::Find(node().engine());
    // Clears the registration just when it is still this object's own. If another HUD has woken in
    // the meantime, its pointer and back key callback stay in place.
    if (context && context->matchHud.get() == this) {
        context->matchHud = {};
        context->openExitPopup = nullptr;
    }
}

void UIManager::Update(float dt) {
    AppContext::Of(engine()).HandleBackKey();
    if (UnderPanel_Arrow) {
        // The arrow turns at 1080 degrees a second, so a half turn takes a sixth of a second. When
        // what is left is no more than this frame's step it lands exactly on the target; otherwise
        // it would swing back and forth around it.
        float target = bUnderPanel_Down ? 180.f : 0.f;
        float r = UnderPanel_Arrow->localRotation;
        float step = dt * 1080.f;
        r = std::fabs(target - r) <= step ? target : r + (target > r ? step : -step);
        UnderPanel_Arrow->localRotation = r;
    }
    if (UnderPanel) {
        Vec2 target{0.f, bUnderPanel_Down ? -50.f : 200.f};
        // Covers a share of the remaining distance per frame, so the slide slows towards its end:
        // a frame of 0.02 s moves 20% of the way. The cap at 1 keeps a frame longer than 0.1 s
        // from overshooting.
        float k = std::min(dt * 10.f, 1.f);
        UnderPanel->localPosition = UnderPanel->localPosition + (target - UnderPanel->localPosition) * k;
    }
}

void UIManager::ShowHitPoints(int hp, int hpMax, Side side) {
    Sprite* bar = side == Side::Player ? HP_Bar_Mine : HP_Bar_Enemy;
    Label* label = side == Side::Player ? txt_HP_Mine : txt_HP_Enemy;
    // A maximum of zero shows an empty bar instead of dividing by zero. The casts keep the
    // fraction: 30 of 40 fills 0.75, where integer division would give 0.
    if (bar) bar->fillAmount = hpMax > 0 ? static_cast<float>(hp) / static_cast<float>(hpMax) : 0.f;
    if (label) label->SetText(std::to_string(hp) + " / " + std::to_string(hpMax));
}

void UIManager::ShowMatchLevel(int level) {
    // Shown one lower: a match starts at level 2, "Lv.1".
    if (txt_level) txt_level->SetText(FormatText(AppContext::Of(engine()).Text(TextId::MatchLevel), {level - 1}));
}

void UIManager::ShowExperience(int level, int exp, int levelThreshold, int need) {
    if (level >= rules::kTopMatchLevel) {
        if (txt_exp) txt_exp->SetText(AppContext::Of(engine()).Text(TextId::MatchExpMax));
        if (EXP_Guage) EXP_Guage->fillAmount = 1.f;
        return;
    }
    // exp is a running total and levelThreshold the total that completes the level, so the level
    // began at levelThreshold - need. With need 10, threshold 16 and exp 9 the label reads "3 /
    // 10" and the gauge fills 0.3.
    int progress = exp + need - levelThreshold;
    if (txt_exp) txt_exp->SetText(std::to_string(progress) + " / " + std::to_string(need));
    if (EXP_Guage) EXP_Guage->fillAmount = need > 0 ? static_cast<float>(progress) / static_cast<float>(need) : 0.f;
}

void UIManager::SetGameUI() {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    MatchState& state = *ge->state;
    ShowHitPoints(state.HP, ge->HP_Max, Side::Player);
    ShowHitPoints(state.HP_Opponent, ge->HP_Opponent_Max, Side::Opponent);
    if (txt_stage) txt_stage->SetText(FormatText(AppContext::Of(engine()).Text(TextId::StageNumber), {state.stage}));
    if (txt_timer) txt_timer->SetText(FormatText("{0}", {state.time}));
    if (txt_gold) txt_gold->SetText(std::to_string(state.gold));
    ShowMatchLevel(state.level);
    ShowExperience(state.level, state.exp, state.level_threshold, rules::MatchLevelExp(state.level));
    // The result screen's "account level before the match" comes with that screen.
    ge->SetIncomeGoldText();
}

void UIManager::ShopOpen() {
    // Raises the lower panel if it was down; Update does the sliding over the next frames.
    bUnderPanel_Down = false;
    Show(PurchasePanel, true);
    Show(CombinePanel, false);
    if (GameEngine* ge = GameEngine::Running(engine()); ge && ge->state) {
        ColourStorePrices(*ge);
        ShowMergeGridCards(*ge, false);
    }
    Show(btn_Shop, false);
    Show(btn_ShopClose, true);
    // Comes after both buttons have been switched, so that the row is laid out from their new
    // visibility.
    if (Button_Grid) Button_Grid->Reposition();
}

void UIManager::ShopClose() {
    if (GameEngine* ge = GameEngine::Running(engine()); ge && ge->state) ShowMergeGridCards(*ge, true);
    Show(PurchasePanel, false);
    // The combine panel comes back just when the lower panel is up, the same rule
    // ClickCombineArrow keeps.
    Show(CombinePanel, !bUnderPanel_Down);
    Show(Function_Buttons, true);
    Show(btn_Shop, true);
    Show(btn_ShopClose, false);
    if (Button_Grid) Button_Grid->Reposition();
    // The tutorial hears of it last, when panels and buttons already show the closed store.
    if (Tutorials* t = RunningTutorial(GameEngine::Running(engine()))) t->OnStoreClosed();
}

void UIManager::ClickCombineArrow() {
    bUnderPanel_Down = !bUnderPanel_Down;
    Show(CombinePanel, !bUnderPanel_Down);
    if (Combine_Ingredient) {
        // Rewinding before enabling makes the fade play from its start on each toggle, in both
        // directions.
        Combine_Ingredient->ResetToBeginning();
        Combine_Ingredient->SetEnabled(true);
    }
}

void UIManager::PauseGame() {
    if (ExitPopup) AppContext::Of(engine()).OpenPopup(*ExitPopup);
}

void UIManager::OpenCombineList() {
    if (CombineList) AppContext::Of(engine()).OpenPopup(*CombineList);
    if (Tutorials* t = RunningTutorial(GameEngine::Running(engine()))) t->OnCombineListOpened();
}

void UIManager::RestartNotice(const std::string& text) {
    // Without a panel the text is not set either.
    if (!NoticePanel) return;
    NoticePanel->SetActive(false);
    NoticePanel->SetActive(true);
    if (txt_Notice) txt_Notice->SetText(text);
}

}  // namespace hd
