// The card's part in a battle: being chosen to fight, taking the result of an exchange,
// and the flight of an attacking card to the struck side's hit-point bar and back.
#include <algorithm>

#include "match_ui/card.h"
#include "match_ui/game_engine.h"
#include "match_ui/slot.h"
#include "match_ui/ui_manager.h"
#include "platform/camera_shake.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "services/sound_id.h"
#include "services/app_context.h"

namespace hd {

namespace {

// Flight speeds are given in world units of 100 canvas pixels: the outward speed grows by
// 5 units per second each frame, the way back runs at 50 units per second.
constexpr float kWorldUnit = 100.f;

// The attacking card reaches its target: the hit lands on the other side's hit points.
void Strike(Card& card, GameEngine& ge) {
    const int damage = card.hand.high;
    card.ShowDamaged(card.AttackTarget, damage);
    const int hit = ge.engine().effectsRandom().Range(static_cast<int>(SoundId::HitA), static_cast<int>(SoundId::HitC) + 1);
    AppContext::Of(card).PlaySound(static_cast<SoundId>(hit));
    card.bAttackMove = false;
    UIManager* ui = &ge.Hud();
    ui->CameraEffect->ShakeCamera(damage);
    MatchState& state = *ge.state;
    if (card.side == Side::Player) {
        state.HP_Opponent = std::max(0, state.HP_Opponent - damage);
        ui->ShowHitPoints(state.HP_Opponent, ge.HP_Opponent_Max, Side::Opponent);
    } else {
        ui->DamagePanel->SetActive(false);
        ui->DamagePanel->SetActive(true);
        state.HP = std::max(0, state.HP - damage);
        ui->ShowHitPoints(state.HP, ge.HP_Max, Side::Player);
    }
}

// Moves `n` toward `to` by at most `step`; true once it stands there.
bool StepToward(Node& n, Vec2 to, float step) {
    Vec2 pos = n.WorldPosition();
    if ((to - pos).Length() > step) {
        n.SetWorldPosition(MoveTowards(pos, to, step));
        return false;
    }
    n.SetWorldPosition(to);
    return true;
}

}  // namespace

void Card::SetBattleResult(BattleResult result) {
    battle_result = result;
    if (result != BattleResult::Won) node().SetActive(false);
}

bool Card::SelectCardToPlay() {
    if (battle_result != BattleResult::NotFought) return false;
    GameEngine* ge = GameEngine::Running(engine());
    Slot* battle = ge && ge->state ? ge->state->player.get() : nullptr;
    if (!battle || !ge->Cards_Panel) return false;
    if (Card* old = battle->card.get()) old->node().Destroy();
    battle->card = nullptr;
    battle->original = this;
    if (Card* copy = ge->NewCard(*ge->Cards_Panel)) {
        copy->BecomeBattleCopy(*this);
        copy->node().SetWorldPosition(battle->node().WorldPosition());
        copy->Parent_Slot = battle;
        battle->card = copy;
    }
    if (Node* marker = ge->Player_ActiveIndicator) {
        if (Slot* home = Parent_Slot.get()) marker->SetWorldPosition(home->node().WorldPosition());
        marker->SetActive(true);
    }
    return true;
}

void Card::BecomeBattleCopy(const Card& original) {
    CopyIdentity(original);
    SetCard();
    if (Front) Front->SetActive(false);
    if (Back) Back->SetActive(true);
    node().localScale = {BattlePlace_Scale, BattlePlace_Scale};
    node().collider.reset();
}

void Card::UpdateAttack(float dt) {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state) return;
    if (bAttackMove) {
        if (!(node().WorldPosition() == AttackTarget)) {
            speed += dt * 5.f * kWorldUnit;
            if (!StepToward(node(), AttackTarget, speed)) return;
        }
        Strike(*this, *ge);
        return;
    }
    if (Slot* home = Parent_Slot.get()) {
        speed = dt * 50.f * kWorldUnit;
        if (!StepToward(node(), home->node().WorldPosition(), speed)) return;
    }
    // Back home (a card without a slot ends its attack where it is).
    speed = 0.f;
    bAttacking = false;
    int& remain = side == Side::Player ? ge->player_attack_remain : ge->opponent_attack_remain;
    remain -= 1;
    if (remain < 1) ge->NextTurn();
}

}  // namespace hd
