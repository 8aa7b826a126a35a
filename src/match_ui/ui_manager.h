// The match screen's HUD controller, reached as UIManager::Running(engine): panels, labels, the store
// and combine panels, the sliding lower panel and the popups of the match.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/node.h"
#include "platform/tween.h"
#include "platform/widgets.h"
#include "rules/battle.h"

namespace hd {

class CameraShake;

class UIManager final : public Behaviour {
public:
    // The HUD of the match scene running in `engine` (set when it wakes, cleared when it
    // is destroyed); null outside a match.
    static UIManager* Running(const Engine& engine);

    // ---- scene references (set by the scene builder) ------------------------------------
    Node* UnderPanel = nullptr;
    Node* UnderPanel_Arrow = nullptr;
    bool bUnderPanel_Down = false;
    Node* CombinePanel = nullptr;
    TweenAlpha* Combine_Ingredient = nullptr;
    Node* PurchasePanel = nullptr;
    Node* Function_Buttons = nullptr;
    Grid* Button_Grid = nullptr;
    Node* btn_Shop = nullptr;
    Node* btn_ShopClose = nullptr;
    Node* Combine_Button = nullptr;
    Node* DisableCombine_Button = nullptr;
    Label* txt_CombineCard_Name = nullptr;
    Label* txt_MergePrice = nullptr;
    Sprite* HP_Bar_Mine = nullptr;
    Label* txt_HP_Mine = nullptr;
    Sprite* HP_Bar_Opponent = nullptr;
    Label* txt_HP_Opponent = nullptr;
    Sprite* experienceGauge = nullptr;
    Label* txt_exp = nullptr;
    Label* txt_level = nullptr;
    Label* txt_stage = nullptr;
    Label* txt_timer = nullptr;
    Label* txt_gold = nullptr;
    Label* txt_MyDamage = nullptr;
    Label* txt_OpponentDamage = nullptr;
    Label* txt_Situation = nullptr;
    Node* NoticePanel = nullptr;
    Label* txt_Notice = nullptr;
    Label* txt_CardNumPlayer = nullptr;
    Label* txt_CardNumOpponent = nullptr;
    Label* txt_Player_1_BattleStatus = nullptr;
    Label* txt_Player_2_BattleStatus = nullptr;
    Node* Button_Skip = nullptr;
    Node* ToggleAuto = nullptr;
    Node* ToggleEndAuto = nullptr;
    Node* SellToggle = nullptr;
    Node* SellArea = nullptr;
    Label* txt_SellPrice = nullptr;
    Label* txt_basegold = nullptr;
    Label* txt_streakgold = nullptr;
    Label* txt_Interestgold = nullptr;
    Node* TurnGetGold = nullptr;
    Label* txt_TurnGetGold = nullptr;
    CameraShake* CameraEffect = nullptr;
    Node* DamagePanel = nullptr;
    Node* ResultPanel = nullptr;
    Node* ExitPopup = nullptr;
    Node* CombineList = nullptr;
    Node* Joker_Popup = nullptr;
    Node* Levelup_Panel = nullptr;
    std::array<Node*, 2> CombineBound{};  // upper-left, lower-right corner of the merge grid
    std::vector<Node*> Tutorial_Pos;

    // ---- operations ----------------------------------------------------------------------------
    // The first reference the scene builder left unset (none: null), and the check that stops
    // the program naming it: a wiring mistake is found at the match's start, not as a label
    // that never changes.
    const char* FirstUnwired() const;
    void CheckWiring() const;
    void Awake() override;
    void OnDestroy() override;
    void Update(float dt) override;

    void SetGameUI();
    void ShopOpen();
    void ShopClose();
    void ClickCombineArrow();
    void PauseGame();
    void OpenCombineList();

    // Hides and shows again the notice banner (replays its animation) with `text`.
    void RestartNotice(const std::string& text);
    // Shows hit points "HP / Max" and the bar fill for each side.
    void ShowHitPoints(int hp, int hpMax, Side side);
    // Shows the experience label and gauge as GainExp displays them.
    void ShowExperience(int level, int exp, int levelThreshold, int need);
    // The match level label ("Lv.1" for the starting level 2).
    void ShowMatchLevel(int level);
};

}  // namespace hd
