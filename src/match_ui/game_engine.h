// The match controller: one per game scene, reached as GameEngine::Running(engine). Owns the match
// record `state` and runs stage after stage: preparation phase, battle phase, next turn.
//
// Its operations are spread over files by concern:
//   game_engine.cpp          scene start, per-frame logic, NextTurn, ExitGame, names
//   game_engine_store.cpp    store drawing and empty-slot searches
//   game_engine_economy.cpp  gold, experience, income, sell mode
//   game_engine_merge.cpp    preview of the combination (CreateHandCard)
//   game_engine_battle.cpp   battles, stage result, attacks, end of the match
// The opponent (match_ui/opponent.h) is an object of its own that this controller owns.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/core/match_core.h"
#include "match_ui/card.h"
#include "match/match_history.h"
#include "match_ui/match_opponent.h"
#include "match/match_outcome.h"
#include "match_ui/match_state.h"
#include "match_ui/slot.h"
#include "platform/audio.h"
#include "platform/node.h"
#include "platform/resources.h"
#include "platform/sequence.h"
#include "platform/widgets.h"
#include "rules/hand_encoding.h"
#include "rules/battle.h"

namespace hd {

class Tutorials;
class UIManager;

class GameEngine final : public Behaviour {
public:
    // The controller of the match running in `engine` (set at its scene start, cleared
    // when it is destroyed); null outside a match.
    static GameEngine* Running(const Engine& engine);
    // The prices and amounts are the core's (match/core/match_core.h).
    static constexpr int joker_price = MatchCore::kJokerGemPrice;  // gems for one joker from the joker button
    static constexpr int refresh_price = MatchCore::kRefreshPrice;  // gold for a refresh of the store
    static constexpr int exp_price = MatchCore::kExperiencePrice;  // gold for one purchase of experience
    static constexpr int exp_per_purchase = MatchCore::kExperiencePerPurchase;  // experience one purchase brings

    // ---- match state ----------------------------------------------------------------------
    std::unique_ptr<MatchState> state;
    int HP_Max = 0;
    int HP_Opponent_Max = 0;
    bool autoBattle = false;
    bool bGamePause = false;
    // The chosen battle speed (1, 2 or 4), read from the settings at scene start.
    int battle_speed = 1;
    bool bHoldPurchase = false;
    int cards_obtained = 0;
    int joker_limit = 5;
    int battle = 0;
    int battle_limit = 0;
    int player_wins = 0;
    int opponent_wins = 0;
    int player_unearned_wins = 0;
    int opponent_unearned_wins = 0;
    bool battle_undecided = true;
    std::vector<WeakRef<Card>> opponent_deck;
    bool opponent_ready = true;
    WeakRef<Card> MovingCard;
    SequenceHandle time_warning;
    bool bTutorialInProgress = false;
    int player_attack_remain = 0;
    int opponent_attack_remain = 0;
    bool bResulting = false;
    bool joker_bought = false;
    std::string opponentName;  // the opponent's displayed name, drawn at scene start

    // ---- scene references (set by the scene builder) ----------------------------------------
    std::array<Slot*, 7> hand_player{};
    std::array<Slot*, 7> hand_opponent{};
    std::array<Slot*, 8> hand_grid{};
    std::vector<Node*> Slot_Levelup;  // one marker per level, index level - 1
    std::vector<Node*> PurchaseCards;  // store positions, each holding one store Card
    Slot* Slot_Combine = nullptr;
    Slot* BattleSlot_player = nullptr;
    Slot* BattleSlot_opponent = nullptr;
    Card* MergeCard = nullptr;
    AudioSource* audio = nullptr;
    WeakRef<Tutorials> tuto;  // the running tutorial (none once it ends)
    Node* Cards_Panel = nullptr;
    Node* Effect_Panel = nullptr;
    Node* Joker_Parent = nullptr;
    Node* Player_ActiveIndicator = nullptr;
    Node* Opponent_ActiveIndicator = nullptr;
    Node* DestroyEffect_Player = nullptr;
    Node* DestroyEffect_Opponent = nullptr;
    Node* DestroyEffect_Player_Hand = nullptr;
    Node* DestroyEffect_Opponent_Hand = nullptr;
    Template DamageEffect;
    Template SellEffect;
    Node* Win_Player_Light = nullptr;
    Node* Win_Opponent_Light = nullptr;
    std::vector<WeakRef<Node>> DamageLabels;
    std::vector<WeakRef<Node>> SellLabels;

    // Fixed captions filled by SetStrings.
    Label* txt_gem = nullptr;
    Label* txt_BattleSpeed = nullptr;
    Label* txt_baseincome = nullptr;
    Label* txt_winratebonus = nullptr;
    Label* txt_playername = nullptr;
    Label* txt_opponentName = nullptr;
    Label* txt_SkipPrepare = nullptr;
    Label* txt_AutoBattle = nullptr;
    Label* txt_StopAutoBattle = nullptr;
    Label* txt_Shop = nullptr;
    Label* txt_Sell = nullptr;
    Label* txt_PlusEXP = nullptr;
    Label* txt_Combine = nullptr;
    Label* txt_PlaceCards = nullptr;
    Label* txt_DragnDropIndicator = nullptr;
    Label* txt_DragnDropIndicator_2 = nullptr;
    Label* txt_Reroll = nullptr;
    Label* txt_ADReroll = nullptr;
    Label* txt_Interest = nullptr;

    // ---- engine callbacks ------------------------------------------------------------------
    // The first reference the scene builder left unset (none: null), and the check that stops
    // the program naming it (the HUD's too).
    const char* FirstUnwired() const;
    void CheckWiring() const;
    // The match's HUD. The scene builder gives every match one, so a controller without a
    // running HUD is a wiring mistake: it stops the program with a message.
    UIManager& Hud() const;
    void Start() override;           // scene start
    void Update(float dt) override;  // per-frame logic
    void OnDestroy() override;

    // ---- flow ------------------------------------------------------------------------------
    void SetStrings();
    std::string DrawOpponentName();
    // The player's displayed name: the profile's name once the tutorial is done and a name
    // is registered, otherwise the texts' fallback name (TextId::FallbackPlayerName).
    std::string PlayerName() const;
    Sequence CloseToLimitTime();
    void NextTurn();
    void ExitGame();
    // The speed button: the next battle speed, shown and stored.
    void CycleBattleSpeed();
    // The engine's time scale for this frame: the battle speed while a battle is decided
    // and attacked, 1 while a player prepares or picks a card.
    float BattleTimeScale() const;
    void DisablePanel(Node& obj) { obj.SetActive(false); }
    // Ends a drag under way: the held card goes back where it was picked up.
    void PutBackHeldCard();
    // Clears a decided battle three seconds after its decision.
    void ClearBattle();

    // ---- store -------------------------------------------------------------------------------
    void GenerateStore();
    Slot* Draw_GetEmptySlot() const;
    Slot* Hand_GetEmptySlot() const;

    // ---- economy --------------------------------------------------------------------------------
    void GainGold(int gold);
    bool Purchase(int price);
    void Sell(int value);
    void GainExp(int exp);
    void SetIncomeGoldText();
    void SetSellText(bool visible);
    // Streak bonus of the income, and of its preview.
    int StreakBonus() const;
    int StreakBonusPreview() const;

    // ---- combination ------------------------------------------------------------------------------
    void CreateHandCard(Hand hand);

    // ---- battle ---------------------------------------------------------------------------------------
    void DecideHandWinner();
    Sequence ResolveBattle();
    // Counts a decided battle (from the player's side) and shows both sides' wins.
    void SetWinner(BattleResult result);
    void ShowBattleWins();
    Sequence CheckUnEarnedWin();
    Sequence StageResult();
    Sequence Attack(std::vector<Slot*> cards, Side attacker);
    int CalcTotalDamage(const std::vector<WeakRef<Slot>>& list, bool bReset) const;
    void EndGame(bool won);

    // ---- opponent --------------------------------------------------------------------------------------
    // The opponent of this match (given by the scene builder); none: no line-up is dealt.
    std::unique_ptr<MatchOpponent> opponent;
    int save_deck_calls = 0;  // how many line-ups were sent to the statistics
    // Set by EndGame: what the match reported to the profile.
    std::optional<MatchOutcome> outcome;
    std::optional<Settlement> settlement;  // what the profile was paid or charged
    // Every stage and battle so far, for tools that study matches; the match never reads it.
    MatchHistory history;
    void RecordStageStart();

    // The card template resource ("Prefabs/Card").
    Card* NewCard(Node& parent);
};

}  // namespace hd
