// The HUD: store and combine panels, the lower panel, the HUD at match start, popups.
#include "match_ui/ui_manager.h"

#include "match/core/match_core.h"

#include <cmath>

#include "services/app_context.h"
#include "match_ui/game_engine.h"
#include "match_ui/tutorials.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "match_ui/price_colour.h"
#include "rules/match_economy.h"
#include "services/text_id.h"

namespace hd {


namespace {



// Colours every store card's price: red when the match's gold cannot pay it.
void ColourStorePrices(const GameEngine& ge) {
    // A slot pointer can be null and a slot can hold no card, so both are tested before the price
    // label is touched. The colour is a snapshot of the gold at the time of the call: it does not
    // follow later changes by itself.
    for (Node* pos : ge.PurchaseCards) {
        if (!pos) continue;
        Card* c = pos->GetComponentInChildren<Card>();
        if (!c || !c->price_text) continue;
        ColourPrice(*c->price_text, ge.state->gold, c->price);
    }
}

// Switches the cards one by one through the match state's references; a reference that no longer
// yields a card is skipped. ShopOpen and ShopClose must call it as a pair, or the cards stay
// hidden.
void ShowMergeGridCards(const GameEngine& ge, bool show) {
    for (const auto& ref : ge.state->grid_merge)
        if (Card* c = ref.get()) c->node().SetActive(show);
}

}  // namespace

// The downcast is unchecked: it relies on matchHud holding a UIManager, which is what Awake stores
// there.
UIManager* UIManager::Running(const Engine& engine) {
    const AppContext* context = AppContext::Find(&engine);
    return context ? static_cast<UIManager*>(context->matchHud.get()) : nullptr;
}

// The callback stored here captures `this`, so it must not outlive the HUD; OnDestroy removes it.
// ExitPopup is tested when the callback runs, so the builder may set it after this call.
void UIManager::Awake() {
    AppContext::Of(*this).matchHud = this;
    // The back key opens the exit popup in a match.
    AppContext::Of(engine()).openExitPopup = [this] {
        if (ExitPopup) AppContext::Of(*this).OpenPopup(*ExitPopup);
    };
}

void UIManager::OnDestroy() {
    AppContext* context = AppContext::Find(node().engine());
    // Only the registered HUD clears the entries. If another HUD has registered itself by now, its
    // pointer and callback stay in place.
    if (context && context->matchHud.get() == this) {
        context->matchHud = {};
        context->openExitPopup = nullptr;
    }
}

void UIManager::Update(float dt) {
    AppContext::Of(engine()).HandleBackKey();
    // While the banner announces what the situation line says, the line waits, so that the
    // same words are not shown twice at once.
    if (txt_Situation && txt_Notice && NoticePanel) {
        const bool repeated = NoticePanel->activeSelf() && txt_Notice->text() == txt_Situation->text();
        // Acts only when the visibility is wrong: a visible line that repeats the banner is
        // hidden, a hidden line that does not is shown. Hiding this node from elsewhere therefore
        // lasts only until the next Update.
        if (txt_Situation->node().activeSelf() == repeated) txt_Situation->node().SetActive(!repeated);
    }
    if (UnderPanel_Arrow) {
        float target = bUnderPanel_Down ? 180.f : 0.f;
        float r = UnderPanel_Arrow->localRotation;
        // 1080 degrees a second, so the half turn takes 1/6 s. The last step lands exactly on the
        // target; without that the arrow would swing back and forth around it.
        float step = dt * 1080.f;
        r = std::fabs(target - r) <= step ? target : r + (target > r ? step : -step);
        UnderPanel_Arrow->localRotation = r;
    }
    if (UnderPanel) {
        Vec2 target{0.f, bUnderPanel_Down ? -50.f : 200.f};
        // Covers a share of the remaining distance each frame, so the panel slows as it arrives.
        // At dt = 1/60 the share is 1/6: from 200 towards -50 the first frame moves to about 158.
        // The cap at 1 keeps a frame longer than 0.1 s from overshooting.
        float k = std::min(dt * 10.f, 1.f);
        UnderPanel->localPosition = UnderPanel->localPosition + (target - UnderPanel->localPosition) * k;
    }
}

void UIManager::ShowHitPoints(int hp, int hpMax, Side side) {
    Sprite* bar = side == Side::Player ? HP_Bar_Mine : HP_Bar_Opponent;
    Label* label = side == Side::Player ? txt_HP_Mine : txt_HP_Opponent;
    // The casts matter: 30 / 100 in integers would be 0, not 0.3. A maximum of 0 gives an empty
    // bar instead of a division by zero.
    if (bar) bar->fillAmount = hpMax > 0 ? static_cast<float>(hp) / static_cast<float>(hpMax) : 0.f;
    if (label) label->SetText(std::to_string(hp) + " / " + std::to_string(hpMax));
}

void UIManager::ShowMatchLevel(int level) {
    // Shown one lower: a match starts at level 2, "Lv.1".
    if (txt_level) txt_level->SetText(FormatText(AppContext::Of(engine()).Text(TextId::MatchLevel), {level - 1}));
}

void UIManager::ShowExperience(int level, int exp, int levelThreshold, int need) {
    // At the top level there is no next level to count towards, so the threshold and `need` are
    // ignored.
    if (level >= rules::kTopMatchLevel) {
        if (txt_exp) txt_exp->SetText(AppContext::Of(engine()).Text(TextId::MatchExpMax));
        if (experienceGauge) experienceGauge->fillAmount = 1.f;
        return;
    }
    // `exp` is a running total and levelThreshold the total at which this level ends, so the level
    // began at levelThreshold - need. With exp 9, threshold 14 and need 8 it began at 6, and the
    // label reads "3 / 8".
    int progress = exp + need - levelThreshold;
    if (txt_exp) txt_exp->SetText(std::to_string(progress) + " / " + std::to_string(need));
    if (experienceGauge) experienceGauge->fillAmount = need > 0 ? static_cast<float>(progress) / static_cast<float>(need) : 0.f;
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

const char* UIManager::FirstUnwired() const {
// Returns from the function at the first null field, with the field's own spelling as its name. A
// new reference must be added to this list by hand: the methods here skip null widgets silently,
// so a forgotten one would go unnoticed.
#define HD_WIRED(field) \
    if (field == nullptr) return #field
    HD_WIRED(UnderPanel);
    HD_WIRED(UnderPanel_Arrow);
    HD_WIRED(CombinePanel);
    HD_WIRED(Combine_Ingredient);
    HD_WIRED(PurchasePanel);
    HD_WIRED(Function_Buttons);
    HD_WIRED(Button_Grid);
    HD_WIRED(btn_Shop);
    HD_WIRED(btn_ShopClose);
    HD_WIRED(Combine_Button);
    HD_WIRED(DisableCombine_Button);
    HD_WIRED(txt_CombineCard_Name);
    HD_WIRED(txt_MergePrice);
    HD_WIRED(HP_Bar_Mine);
    HD_WIRED(txt_HP_Mine);
    HD_WIRED(HP_Bar_Opponent);
    HD_WIRED(txt_HP_Opponent);
    HD_WIRED(experienceGauge);
    HD_WIRED(txt_exp);
    HD_WIRED(txt_level);
    HD_WIRED(txt_stage);
    HD_WIRED(txt_timer);
    HD_WIRED(txt_gold);
    HD_WIRED(txt_MyDamage);
    HD_WIRED(txt_OpponentDamage);
    HD_WIRED(txt_Situation);
    HD_WIRED(NoticePanel);
    HD_WIRED(txt_Notice);
    HD_WIRED(txt_CardNumPlayer);
    HD_WIRED(txt_CardNumOpponent);
    HD_WIRED(txt_Player_1_BattleStatus);
    HD_WIRED(txt_Player_2_BattleStatus);
    HD_WIRED(Button_Skip);
    HD_WIRED(ToggleAuto);
    HD_WIRED(ToggleEndAuto);
    HD_WIRED(SellToggle);
    HD_WIRED(SellArea);
    HD_WIRED(txt_SellPrice);
    HD_WIRED(txt_basegold);
    HD_WIRED(txt_streakgold);
    HD_WIRED(txt_Interestgold);
    HD_WIRED(TurnGetGold);
    HD_WIRED(txt_TurnGetGold);
    HD_WIRED(CameraEffect);
    HD_WIRED(DamagePanel);
    HD_WIRED(ResultPanel);
    HD_WIRED(ExitPopup);
    HD_WIRED(CombineList);
    HD_WIRED(Joker_Popup);
    HD_WIRED(Levelup_Panel);
    HD_WIRED(CombineBound[0]);
    HD_WIRED(CombineBound[1]);
#undef HD_WIRED
    return nullptr;
}

void UIManager::CheckWiring() const {
    if (const char* field = FirstUnwired())
        MatchInvariantBroken((std::string("the match scene builder leaves UIManager::") + field + " unset").c_str(), __FILE__, __LINE__);
}

void UIManager::ShopOpen() {
    // Only sets the flag; Update then slides the panel up and turns the arrow over the following
    // frames.
    bUnderPanel_Down = false;
    Show(PurchasePanel, true);
    Show(CombinePanel, false);
    if (GameEngine* ge = GameEngine::Running(engine()); ge && ge->state) {
        ColourStorePrices(*ge);
        ShowMergeGridCards(*ge, false);
    }
    Show(btn_Shop, false);
    Show(btn_ShopClose, true);
    if (Button_Grid) Button_Grid->Reposition();
}

void UIManager::ShopClose() {
    if (GameEngine* ge = GameEngine::Running(engine()); ge && ge->state) ShowMergeGridCards(*ge, true);
    Show(PurchasePanel, false);
    // The panel may have been lowered with the arrow while the store was open; the combine panel
    // then stays hidden until the arrow raises it again.
    Show(CombinePanel, !bUnderPanel_Down);
    Show(Function_Buttons, true);
    Show(btn_Shop, true);
    Show(btn_ShopClose, false);
    if (Button_Grid) Button_Grid->Reposition();
    // Told last, so the tutorial finds the panels and buttons already in their closed-store state.
    if (Tutorials* t = RunningTutorial(GameEngine::Running(engine()))) t->OnStoreClosed();
}

void UIManager::ClickCombineArrow() {
    bUnderPanel_Down = !bUnderPanel_Down;
    Show(CombinePanel, !bUnderPanel_Down);
    if (Combine_Ingredient) {
        // Rewound before it is enabled, so the fade starts from its beginning on every click,
        // whichever way the panel moves.
        Combine_Ingredient->ResetToBeginning();
        Combine_Ingredient->SetEnabled(true);
    }
}

// Opens the same popup as the back key's callback; nothing in this method itself stops the match
// clock.
void UIManager::PauseGame() {
    if (ExitPopup) AppContext::Of(engine()).OpenPopup(*ExitPopup);
}

void UIManager::OpenCombineList() {
    if (CombineList) AppContext::Of(engine()).OpenPopup(*CombineList);
    if (Tutorials* t = RunningTutorial(GameEngine::Running(engine()))) t->OnCombineListOpened();
}

void UIManager::RestartNotice(const std::string& text) {
    if (!NoticePanel) return;
    // Switching on a banner that is already showing would change nothing, so it is switched off
    // first.
    NoticePanel->SetActive(false);
    NoticePanel->SetActive(true);
    if (txt_Notice) txt_Notice->SetText(text);
}

}  // namespace hd
