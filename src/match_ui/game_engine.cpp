// Scene start, the per-frame clock of both phases, the next stage and the forfeit.
#include "match_ui/game_engine.h"

#include <algorithm>
#include <cmath>

#include "rules/match_economy.h"
#include "services/app_context.h"
#include "match/battle_speed.h"
#include "match/core/match_core.h"
#include "match_ui/tutorials.h"
#include "match_ui/ui_manager.h"
#include "platform/engine.h"
#include "platform/markup.h"
#include "profile/player_data.h"
#include "services/sound_id.h"
#include "services/text_id.h"

namespace hd {

GameEngine* GameEngine::Running(const Engine& engine) {
    const AppContext* context = AppContext::Find(&engine);
    return context ? static_cast<GameEngine*>(context->matchController.get()) : nullptr;
}

namespace {



std::string IntText(float t) { return std::to_string(static_cast<int>(t)); }

}  // namespace

// ---- scene start ----------------------------------------------------------------------------

const char* GameEngine::FirstUnwired() const {
#define HD_WIRED(field) \
    if (field == nullptr) return #field
    HD_WIRED(Slot_Combine);
    HD_WIRED(BattleSlot_player);
    HD_WIRED(BattleSlot_opponent);
    HD_WIRED(MergeCard);
    HD_WIRED(audio);
    HD_WIRED(Cards_Panel);
    HD_WIRED(Effect_Panel);
    HD_WIRED(Joker_Parent);
    HD_WIRED(Player_ActiveIndicator);
    HD_WIRED(Opponent_ActiveIndicator);
    HD_WIRED(DestroyEffect_Player);
    HD_WIRED(DestroyEffect_Opponent);
    HD_WIRED(DestroyEffect_Player_Hand);
    HD_WIRED(DestroyEffect_Opponent_Hand);
    HD_WIRED(Win_Player_Light);
    HD_WIRED(Win_Opponent_Light);
    HD_WIRED(txt_gem);
    HD_WIRED(txt_BattleSpeed);
    HD_WIRED(txt_baseincome);
    HD_WIRED(txt_winratebonus);
    HD_WIRED(txt_playername);
    HD_WIRED(txt_opponentName);
    HD_WIRED(txt_SkipPrepare);
    HD_WIRED(txt_AutoBattle);
    HD_WIRED(txt_StopAutoBattle);
    HD_WIRED(txt_Shop);
    HD_WIRED(txt_Sell);
    HD_WIRED(txt_PlusEXP);
    HD_WIRED(txt_Combine);
    HD_WIRED(txt_PlaceCards);
    HD_WIRED(txt_DragnDropIndicator);
    HD_WIRED(txt_DragnDropIndicator_2);
    HD_WIRED(txt_Reroll);
    HD_WIRED(txt_ADReroll);
    HD_WIRED(txt_Interest);
    for (const Slot* s : hand_player)
        if (!s) return "hand_player";
    for (const Slot* s : hand_opponent)
        if (!s) return "hand_opponent";
    for (const Slot* s : hand_grid)
        if (!s) return "hand_grid";
    for (const Node* n : PurchaseCards)
        if (!n) return "PurchaseCards";
    if (PurchaseCards.empty()) return "PurchaseCards";
#undef HD_WIRED
    return nullptr;
}

void GameEngine::CheckWiring() const {
    if (const char* field = FirstUnwired())
        MatchInvariantBroken((std::string("the match scene builder leaves GameEngine::") + field + " unset").c_str(), __FILE__, __LINE__);
}

UIManager& GameEngine::Hud() const {
    UIManager* hud = UIManager::Running(engine());
    HD_MATCH_CHECK(hud != nullptr, "the match controller runs without its HUD (UIManager)");
    return *hud;
}

void GameEngine::Start() {
    CheckWiring();
    Hud().CheckWiring();
    Engine& e = engine();
    PlayerData* p = AppContext::Of(engine()).profile.get();
    Tutorials* tutorial = nullptr;
    // audio source
    if (audio) audio->SetEnabled(!AppContext::Of(engine()).soundOff);
    // popups and notices of the previous scene are gone
    AppContext::Of(engine()).ForgetSceneObjects();
    AppContext::Of(engine()).mode = AppContext::Mode::Game;
    if (p) p->match_in_progress = true;
    // floating-label templates (set by the scene builder; looked up again if missing)
    if (!SellEffect)
        if (const Template* t = e.templates().Find("Prefabs/SellEffect")) SellEffect = *t;
    if (!DamageEffect)
        if (const Template* t = e.templates().Find("Prefabs/Damage_Effect")) DamageEffect = *t;
    // the match record
    AppContext::Of(e).matchController = this;
    state = std::make_unique<MatchState>();
    state->handRank.log = &e.log();
    state->handRank.texts = &AppContext::Of(e);
    state->handRank.txt_CombineCard_Name = Hud().txt_CombineCard_Name;
    // gems, shown again whenever the balance changes during the match
    if (txt_gem && p) txt_gem->SetText(std::to_string(p->Gems()));
    AppContext::Of(e).matchProfileChanged = [this](ProfileChange what) {
        const PlayerData* profile = AppContext::Of(engine()).profile.get();
        if (what == ProfileChange::Gems && txt_gem && profile) txt_gem->SetText(std::to_string(profile->Gems()));
    };
    // slots
    for (std::size_t i = 0; i < hand_player.size(); ++i) {
        state->hand_player.emplace_back(hand_player[i]);
        hand_player[i]->index = static_cast<int>(i);
        state->hand_opponent.emplace_back(hand_opponent[i]);
        hand_opponent[i]->index = static_cast<int>(i);
    }
    for (Slot* s : hand_grid) state->grid_draw.emplace_back(s);
    // hit points: the player's from the profile, the opponent's from a level near the player's
    if (p && p->tutorial_complete) {
        HP_Max = p->hit_point_level * 10 + 50;
        int L = p->level;
        int opponentLevel = std::min(e.random().Range(std::max(L - 2, 0), L + 1), 15);
        HP_Opponent_Max = opponentLevel * 10 + 50;
    } else {
        // The tutorial runs in this match; it starts once the board is set up (below).
        Node* camera = e.Find("Camera");
        Node* made = camera && e.templates().Find(kTutorialTemplate) ? e.Instantiate(kTutorialTemplate, *camera) : nullptr;
        if (made) {
            made->localPosition = {0.f, 0.f};
            made->localScale = {1.f, 1.f};
            tutorial = made->GetComponent<Tutorials>();
        }
        if (!tutorial) e.log().Write("tutorial controller not available");
        HP_Max = 50;
        HP_Opponent_Max = 10;
    }
    state->HP = HP_Max;
    state->HP_Opponent = HP_Opponent_Max;
    // combine and battle slots
    state->merged = Slot_Combine;
    state->player = BattleSlot_player;
    state->opponent = BattleSlot_opponent;
    // the first two hand slots are open
    hand_player[0]->SetActive(true);
    hand_player[1]->SetActive(true);
    // the store
    GenerateStore();
    Hud().ShopOpen();
    // the first preparation phase
    state->bGameStart = true;
    state->phase = MatchPhase::Preparation;
    RecordStageStart();
    // the in-progress record
    if (p) {
        p->running_gold_earned = 5;
        p->running_opponent_card_score = 0;
        p->running_opponent_card_attack = 0;
        p->running_opponent_hit_points = state->HP_Opponent;
        p->running_channel = AppContext::Of(engine()).betLevel;
        p->Save();
    }
    // start sound and notice
    AppContext::Of(engine()).PlaySound(SoundId::TurnStart);
    Hud().RestartNotice(AppContext::Of(engine()).Text(TextId::PrepareHands));
    SetText(Hud().txt_Situation, AppContext::Of(engine()).Text(TextId::PrepareHands));
    // HUD and captions
    Hud().SetGameUI();
    battle_speed = StoredBattleSpeed(AppContext::Of(engine()).settings());
    SetStrings();
    if (tutorial) tutorial->Begin(*this);
}

void GameEngine::OnDestroy() {
    AppContext* context = AppContext::Find(node().engine());
    if (context && context->matchController.get() == this) {
        context->matchController = {};
        context->matchProfileChanged = nullptr;
    }
    // The next scene runs at normal speed.
    if (Engine* e = node().engine()) e->timeScale = 1.f;
}

void GameEngine::CycleBattleSpeed() {
    battle_speed = NextBattleSpeed(battle_speed);
    StoreBattleSpeed(AppContext::Of(engine()).settings(), battle_speed);
    SetText(txt_BattleSpeed, FormatText(AppContext::Of(engine()).Text(TextId::BattleSpeedButton), {battle_speed}));
    engine().timeScale = BattleTimeScale();
}

float GameEngine::BattleTimeScale() const {
    if (!state || bGamePause || state->phase != MatchPhase::Battle) return 1.f;
    // A positive clock in battle is the time left to pick a card.
    if (state->bBattleStart && state->time > 0.f && !autoBattle) return 1.f;
    return static_cast<float>(battle_speed);
}

void GameEngine::SetStrings() {
    SetText(txt_baseincome, AppContext::Of(engine()).Text(TextId::BaseIncomeCaption));
    SetText(txt_winratebonus, AppContext::Of(engine()).Text(TextId::StreakBonusCaption));
    SetText(txt_playername, EscapeMarkup(PlayerName()));
    opponentName = DrawOpponentName();
    SetText(txt_opponentName, EscapeMarkup(opponentName));
    SetText(txt_SkipPrepare, AppContext::Of(engine()).Text(TextId::SkipPreparation));
    SetText(txt_AutoBattle, AppContext::Of(engine()).Text(TextId::StartAutoBattle));
    SetText(txt_StopAutoBattle, AppContext::Of(engine()).Text(TextId::StopAutoBattle));
    SetText(txt_BattleSpeed, FormatText(AppContext::Of(engine()).Text(TextId::BattleSpeedButton), {battle_speed}));
    SetText(txt_Shop, AppContext::Of(engine()).Text(TextId::OpenStore));
    SetText(txt_Sell, AppContext::Of(engine()).Text(TextId::SellButton));
    SetText(txt_PlusEXP, AppContext::Of(engine()).Text(TextId::BuyExpButton));
    SetText(txt_Combine, AppContext::Of(engine()).Text(TextId::CombineButton));
    SetText(txt_PlaceCards, AppContext::Of(engine()).Text(TextId::HandSlotsHint));
    SetText(txt_DragnDropIndicator, AppContext::Of(engine()).Text(TextId::MergeGridHint));
    SetText(txt_DragnDropIndicator_2, AppContext::Of(engine()).Text(TextId::SellAreaHint));
    SetText(txt_Reroll, AppContext::Of(engine()).Text(TextId::RefreshStore));
    SetText(txt_ADReroll, AppContext::Of(engine()).Text(TextId::AdvertRefresh));
    SetText(txt_Interest, AppContext::Of(engine()).Text(TextId::InterestCaption));
}

std::string GameEngine::PlayerName() const {
    const PlayerData* p = AppContext::Of(engine()).profile.get();
    if (!p || !p->tutorial_complete || p->name.empty()) return AppContext::Of(engine()).Text(TextId::FallbackPlayerName);
    return p->name;
}

std::string GameEngine::DrawOpponentName() {
    PlayerData* p = AppContext::Of(engine()).profile.get();
    if (!p || !p->tutorial_complete) return AppContext::Of(engine()).Text(TextId::TutorialOpponentName);
    // Draw among the names other than the player's own. With none left the draw could
    // never end, so the opponent then goes by a fixed name.
    std::vector<const std::string*> others;
    for (const auto& n : AppContext::Of(engine()).texts.opponentNames)
        if (n != p->name) others.push_back(&n);
    if (others.empty()) return AppContext::Of(engine()).Text(TextId::FallbackOpponentName);
    // Same distribution as drawing from the whole list again while the player's name
    // comes up: uniform over the other entries.
    return *others[static_cast<std::size_t>(engine().random().Range(0, static_cast<int>(others.size())))];
}

// ---- per frame ---------------------------------------------------------------------------------

void GameEngine::Update(float scaledDt) {
    if (bGamePause || !state || !state->bGameStart) return;
    UIManager* ui = &Hud();
    PlayerData* p = AppContext::Of(engine()).profile.get();
    // Clocks a player decides against (the preparation, the time to pick a card) count
    // real time whatever the battle speed; what plays out on its own counts game time.
    const float realDt = engine().unscaledDeltaTime();
    const bool deciding = state->phase == MatchPhase::Preparation || (state->time > 0.f && !autoBattle);
    const float dt = deciding ? realDt : scaledDt;
    // play time in ticks, single precision, truncated
    if (p) p->play_ticks += static_cast<std::int64_t>(realDt * 10000000.f);

    if (state->phase == MatchPhase::Preparation) {
        SetText(ui->txt_Player_1_BattleStatus, "");
        SetText(ui->txt_Player_2_BattleStatus, "");
        state->time -= dt;
        if (state->time < 3.0f && !time_warning) time_warning = StartSequence(CloseToLimitTime());
        if (state->time <= 0.f && opponent_ready) {
            StopSequence(time_warning);
            opponent_ready = false;
            SetSellText(false);
            // The held card goes back first: the battle set-up may run within this call
            // (nothing to deal) and file it into a hand slot.
            PutBackHeldCard();
            if (opponent) opponent->PreparePlayerHands();
            AppContext::Of(engine()).PlaySound(SoundId::PrepEndGong);
            ui->RestartNotice(AppContext::Of(engine()).Text(TextId::PreparationTimeOver));
            if (Tutorials* t = RunningTutorial(this)) t->OnPreparationEnd();
        }
    } else if (state->phase == MatchPhase::Battle && opponent_ready) {
        if (Tutorials* t = RunningTutorial(this)) t->OnBattleFrame();
        SetText(ui->txt_Situation, AppContext::Of(engine()).Text(autoBattle ? TextId::AutoBattleRunning : TextId::BattlePickCard));
        if (state->bBattleStart) {
            state->time -= dt;
            if (state->time >= 0.f && ui) SetText(ui->txt_timer, IntText(state->time));
            if (state->time > -MatchCore::kClearAfterSeconds && state->time <= 0.f && battle_undecided) {
                DecideHandWinner();
                battle_undecided = false;
                SetText(ui->txt_OpponentDamage, std::to_string(CalcTotalDamage(state->hand_opponent, false)));
                SetText(ui->txt_MyDamage, std::to_string(CalcTotalDamage(state->hand_player, false)));
            }
            if (state->time <= -MatchCore::kClearAfterSeconds) ClearBattle();
        } else if (battle < battle_limit) {
            state->time = autoBattle ? 0.f : MatchCore::kPickSeconds;
            state->bBattleStart = true;
            state->bSelectCard = true;
            battle_undecided = true;
        } else if (!bResulting) {
            StartSequence(CheckUnEarnedWin());  // sets bResulting in its first step
        }
    }
    // the timer label in both phases
    if (state->time > 0.f) {
        ui->txt_timer->SetText(IntText(state->time));
    } else {
        ui->txt_timer->SetText("0");
        ui->txt_timer->color = Color{1.f, 1.f, 1.f, ui->txt_timer->color.a};
    }
    engine().timeScale = BattleTimeScale();
}

void GameEngine::PutBackHeldCard() {
    if (Card* moving = MovingCard.get()) {
        moving->node().SetWorldPosition(moving->start_pos);
        moving->bDrag = false;
    }
    MovingCard = nullptr;
    Hud().txt_SellPrice->node().SetActive(false);
}

void GameEngine::ClearBattle() {
    engine().log().Write("reset battle");
    state->bBattleStart = false;
    for (Slot* s : {state->player.get(), state->opponent.get()}) {
        if (!s) continue;
        if (Card* c = s->card.get()) c->node().Destroy();
        s->card = nullptr;
        s->original = nullptr;
    }
    UIManager* ui = &Hud();
    Show(ui->txt_CardNumPlayer ? &ui->txt_CardNumPlayer->node() : nullptr, false);
    Show(ui->txt_CardNumOpponent ? &ui->txt_CardNumOpponent->node() : nullptr, false);
    ShowBattleWins();
    battle += 1;
}

Sequence GameEngine::CloseToLimitTime() {
    for (;;) {
        if (!state || state->time <= 0.f) break;
        Label& timer = *Hud().txt_timer;
        timer.color = Color{1.f, 0.f, 0.f, timer.color.a};
        AppContext::Of(engine()).PlaySound(SoundId::TimeWarning);
        co_await Seconds{1.f};
    }
    time_warning = {};
}

void GameEngine::RecordStageStart() {
    const MatchState& g = *state;
    history.stages.push_back({g.stage, g.OpponentLevel(), g.gold, g.exp, g.level, StageEnd::Undecided});
}

// ---- next stage ----------------------------------------------------------------------------------

void GameEngine::NextTurn() {
    // A stage that was under way when the match ended (a forfeit) finishes without effect.
    if (!state || outcome) return;
    if (Tutorials* t = RunningTutorial(this)) t->OnNextTurn();
    UIManager* ui = &Hud();
    PlayerData* p = AppContext::Of(engine()).profile.get();
    // card scores
    auto score = [](const std::vector<WeakRef<Slot>>& slots) {
        int sum = 0;
        for (const auto& s : slots)
            if (Slot* slot = s.get())
                if (Card* c = slot->card.get()) sum += c->hand.rank;
        return sum;
    };
    state->player_card_score = score(state->hand_player);
    state->opponent_card_score = score(state->hand_opponent);
    // in-progress record (saved with the next save)
    if (p) {
        p->running_opponent_hit_points = state->HP_Opponent;
        p->running_opponent_card_attack = CalcTotalDamage(state->hand_opponent, false);
        p->running_opponent_card_score = state->opponent_card_score;
        p->running_gold_earned = state->total_earned;
    }
    // end of the match: the player's hit points are tested first
    if (state->HP <= 0) {
        EndGame(false);
        return;
    }
    if (state->HP_Opponent <= 0) {
        EndGame(true);
        return;
    }
    // toggles off, skip on
    Show(ui->ToggleAuto, false);
    Show(ui->ToggleEndAuto, false);
    Show(ui->Button_Skip, true);
    // income, then the base income of the next stage
    GainGold(rules::StageIncome(state->base_income, state->gold, state->winstreak, state->losestreak));
    state->base_income = rules::NextBaseIncome(state->base_income, state->level);
    // the player's hand cards come back face up
    for (const auto& ref : state->hand_player) {
        Slot* slot = ref.get();
        if (!slot) continue;
        Card* c = slot->card.get();
        if (!c) continue;
        if (auto* s = slot->node().GetComponent<Sprite>()) s->SetAlpha(1.f);
        if (!c->node().activeSelf()) {
            c->node().SetActive(true);
            c->StartAnimation("Place");
        } else if (c->Back && c->Back->activeSelf()) {
            c->StartAnimation("Flip");
        }
    }
    // counters and stage
    player_wins = opponent_wins = 0;
    state->stage += 1;
    SetText(ui->txt_stage, FormatText(AppContext::Of(engine()).Text(TextId::StageNumber), {state->stage}));
    SetText(ui->txt_Situation, AppContext::Of(engine()).Text(TextId::PrepareHands));
    SetIncomeGoldText();
    if (p && p->highest_stage < state->stage) p->highest_stage = state->stage;
    // experience and the clock
    GainExp(1);
    state->time = state->merge_time;
    state->phase = MatchPhase::Preparation;
    RecordStageStart();
    engine().timeScale = BattleTimeScale();
    // board and store
    if (opponent) opponent->ClearOpponentHand();
    GenerateStore();
    ui->ShopOpen();
    // the stage result is over; the next preparation is announced
    bResulting = false;
    ui->RestartNotice(AppContext::Of(engine()).Text(TextId::PrepareHands));
    AppContext::Of(engine()).PlaySound(SoundId::TurnStart);
    // damage totals
    SetText(ui->txt_MyDamage, std::to_string(CalcTotalDamage(state->hand_player, true)));
    SetText(ui->txt_OpponentDamage, std::to_string(CalcTotalDamage(state->hand_opponent, true)));
}

void GameEngine::ExitGame() {
    // Giving up ends the match now, in any state: a stage under way may never reach its
    // NextTurn (a card that never comes back), so the forfeit does not wait for one.
    if (!state || outcome) return;
    state->HP = 0;
    bResulting = true;
    EndGame(false);
}

}  // namespace hd
