/*
 * Builds the node tree of the match screen in code and hands pointers to its parts to GameEngine
 * and UIManager, which later fill, show and hide them. BuildGameScene makes the camera node, the
 * controllers and the slot rows, then lets one helper per screen area add the rest. The order
 * counts: the preview card needs the combine slot, and the tutorial anchors look up finished nodes
 * by field or path. Positions are local to the parent, so under a scaled row they are divided by
 * its scale. Many nodes start hidden and wait for the match to switch them on.
 */
#include "match_ui/game_scene.h"
#include "match_ui/match_shortcuts.h"
#include "match_ui/match_tooltips.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "services/app_context.h"
#include "match_ui/card.h"
#include "match_ui/floating_label.h"
#include "match_ui/game_engine.h"
#include "match_ui/slot.h"
#include "match_ui/tutorials.h"
#include "match_ui/ui_manager.h"
#include "match_ui/battle_readout.h"
#include "match_ui/buttons.h"
#include "match_ui/card_template.h"
#include "match_ui/match_hint.h"
#include "match_ui/match_popups.h"
#include "match_ui/notice_banner.h"
#include "match_ui/sprite_catalog.h"
#include "match_ui/tutorial_template.h"
#include "match_ui/ui_builders.h"
#include "match_ui/opponent.h"
#include "platform/camera_shake.h"
#include "platform/effect_controller.h"
#include "platform/text_shadow.h"
#include "platform/tween.h"
#include "platform/tween_controller.h"
#include "platform/widgets.h"
#include "services/sound_manager.h"
#include "services/text_id.h"

namespace hd {

namespace {

// ---- layout constants (canvas pixels, origin at the centre, y up) --------------------------
constexpr float kTopBarY = 600.f;
constexpr float kOpponentHandY = 478.f;
constexpr float kBattleY = 330.f;  // the banner and the battle's readout around the battle slots
// The battle slots themselves: high enough that their cards, also the one raised in an
// exchange, stay clear of the stage strip's situation line below them.
constexpr float kBattleSlotsY = 263.f;
constexpr float kStageStripY = 205.f;
constexpr float kPlayerHandY = 92.f;
constexpr float kPlayerBarY = -22.f;
constexpr float kDrawRowY = -112.f;
// The panel's children subtract this height, so their numbers can be given as canvas positions:
// the store sits at -300 - 200 = -500 inside the panel and at 200 - 500 = -300 on the canvas.
constexpr float kUnderPanelUpY = 200.f;  // lower panel's resting place (slides to -50)
constexpr float kSellAreaY = -605.f;
// Seven hand slots at this step have their centres from -291 to 291.
constexpr float kHandStep = 97.f;
// Eight draw slots at this step have their centres from -287 to 287, about the width of the hand
// row.
constexpr float kDrawStep = 82.f;
constexpr float kSlotRowScale = 0.72f;  // slot outlines sized like the cards above them
constexpr float kDrawRowScale = 0.45f;
constexpr float kBurstSeconds = 0.5f;  // a lost card's burst
constexpr int kBurstShards = 8;

const Color kLightYellow{1.f, 1.f, 0.5f, 1.f};
const Color kDim{1.f, 1.f, 1.f, 0.7f};

// Starts with an empty text and a box 240 wide and 1.4 times the font size high, so size 20 gives
// 28. Callers with less room set a narrower box afterwards.
Label& HudLabel(Node& parent, const char* name, Vec2 pos, int size, int depth = 60, Color c = {}) {
    Label& l = AddLabel(parent, name, "", pos, size, depth, c);
    l.outline = true;
    l.size = {240.f, static_cast<float>(size) * 1.4f};
    return l;
}

// A match button bound to its command.
Node& Button(Node& parent, MatchButton command, const char* name, const char* sprite, const std::string& caption,
             Vec2 pos, Vec2 size, int depth = 300) {
    Node& b = AddButton(parent, name, sprite, caption, pos, size, depth);
    b.AddComponent<Buttons>().command = command;
    // The button's caption label is its first child.
    if (auto* l = b.GetComponentInChildren<Label>()) l->fontSize = static_cast<int>(std::min(size.y * 0.34f, 18.f));
    return b;
}

// Makes the outline and the Slot component for the hand, draw, battle and combine slots. The
// position is in the row's own scale, so callers divide canvas distances by that scale.
Slot& MakeSlot(Node& row, const char* name, Vec2 pos, Slot::Type type, bool opponent, int index) {
    Node& n = row.AddChild(name);
    n.localPosition = pos;
    auto& sprite = n.AddComponent<Sprite>();
    // Everything but a draw slot gets the place-card outline. Battle and combine slots are made
    // with the Battle type and have their sprite changed by the caller.
    sprite.SetSprite(type == Slot::Type::Draw ? "slot" : "img_PlaceCard");
    sprite.size = NaturalSpriteSize(sprite.spriteName());
    sprite.depth = 5;
    sprite.color = Color{1.f, 1.f, 1.f, 0.55f};
    // The collider matches the outline and makes the slot a target for drops. Callers reset it
    // where no card may be dropped.
    n.collider = BoxCollider{{0.f, 0.f}, sprite.size};
    // Hand slots are recognised by their node name, so renaming them in BuildGameScene would also
    // remove this caption.
    if (std::string(name) == "Place_Card") {
        Label& caption = AddLabel(n, "Label", "", {0.f, -100.f}, 22, 6, kDim);
        caption.size = {140.f, 30.f};
    }
    auto& slot = n.AddComponent<Slot>();
    slot.type = type;
    slot.isOpponent = opponent;
    slot.index = index;
    return slot;
}

void BuildTopBar(Node& camera, GameEngine& ge, UIManager& ui) {
    Node& bar = camera.AddChild("EnemyBar");
    bar.localPosition = {0.f, kTopBarY};
    AddSprite(bar, "Back", "panel", {0.f, 0.f}, {700.f, 64.f}, 40, Color{0.f, 0.f, 0.f, 0.35f});
    ge.txt_opponentName = &HudLabel(bar, "txt_enemyname", {-225.f, 0.f}, 26);
    ge.txt_opponentName->size.x = 200.f;  // up to the hit-point bar, the start of a long name
    ge.txt_opponentName->ellipsis = true;
    // The player's cards aim at this sprite: Attack adds 120 to 200 to its x of 40, so they strike
    // between 160 and 240, around the bar's right end at 170.
    ui.HP_Bar_Opponent = &AddSprite(bar, "HP_Bar_Enemy", "bar_fill", {40.f, 0.f}, {260.f, 26.f}, 52,
                                  Color::FromRgb24(0xE0483C));
    // Lies one depth below the fill and is 4 pixels larger both ways, which leaves a rim of 2
    // pixels around a full bar.
    AddSprite(bar, "HP_Bar_Enemy_Back", "bar_bg", {40.f, 0.f}, {264.f, 30.f}, 51);
    ui.txt_HP_Opponent = &HudLabel(bar, "txt_HP_Enemy", {40.f, 0.f}, 22, 60);
    ui.txt_OpponentDamage = &HudLabel(bar, "txt_EnemyDamage", {260.f, 0.f}, 26, 60, Color::FromRgb24(0xFF8A7A));
}

void BuildPlayerBar(Node& camera, GameEngine& ge, UIManager& ui) {
    Node& bar = camera.AddChild("PlayerBar");
    bar.localPosition = {0.f, kPlayerBarY};
    AddSprite(bar, "Back", "panel", {0.f, 0.f}, {700.f, 64.f}, 40, Color{0.f, 0.f, 0.f, 0.35f});
    ge.txt_playername = &HudLabel(bar, "txt_playername", {-225.f, 12.f}, 24);
    ge.txt_playername->size.x = 200.f;  // up to the hit-point bar, the start of a long name
    ge.txt_playername->ellipsis = true;
    // Level, gauge and experience text share the lower line of the bar, under the player's name,
    // which is raised by 12 to make room.
    ui.txt_level = &HudLabel(bar, "txt_level", {-300.f, -16.f}, 20, 60, kLightYellow);
    ui.experienceGauge = &AddSprite(bar, "EXP_Guage", "bar_fill", {-205.f, -16.f}, {120.f, 10.f}, 52,
                               Color::FromRgb24(0x5AB4FF));
    AddSprite(bar, "EXP_Guage_Back", "bar_bg", {-205.f, -16.f}, {124.f, 14.f}, 51);
    ui.txt_exp = &HudLabel(bar, "txt_exp", {-205.f, -16.f}, 16, 60);
    // The opponent's cards aim at this sprite, left of its centre, so moving the bar moves their
    // strike points too.
    ui.HP_Bar_Mine = &AddSprite(bar, "HP_Bar_Mine", "bar_fill", {40.f, 0.f}, {260.f, 26.f}, 52,
                                 Color::FromRgb24(0x49C26B));
    AddSprite(bar, "HP_Bar_Mine_Back", "bar_bg", {40.f, 0.f}, {264.f, 30.f}, 51);
    ui.txt_HP_Mine = &HudLabel(bar, "txt_HP_Mine", {40.f, 0.f}, 22, 60);
    ui.txt_MyDamage = &HudLabel(bar, "txt_MyDamage", {220.f, 0.f}, 26, 60, Color::FromRgb24(0x9BE7A8));
    AddSprite(bar, "img_gold", "Coin", {282.f, 0.f}, {30.f, 30.f}, 55);
    ui.txt_gold = &HudLabel(bar, "txt_gold", {322.f, 0.f}, 26, 60, kLightYellow);
    ui.txt_gold->size = {60.f, 36.f};
    // Left aligned so that a growing sum extends to the right, away from the coin in front of it.
    ui.txt_gold->align = TextAlign::Left;

    // Damage flash: a red veil over the screen, replayed when the player is hit.
    Node& flash = camera.AddChild("DamagePanel");
    auto& veil = flash.AddComponent<Sprite>();
    veil.SetSprite("white");
    veil.size = {720.f, 1280.f};
    // The veil itself is fully transparent. What is seen comes from the fade below, which runs
    // from 0.35 to 0 in 0.35 s.
    veil.color = Color{0.9f, 0.1f, 0.1f, 0.f};
    // Above the 50000 used by the battle's labels and markers, so the flash covers them as well.
    veil.depth = 60000;
    auto& fade = flash.AddComponent<TweenAlpha>();
    fade.from = 0.35f;
    fade.to = 0.f;
    fade.duration = 0.35f;
    flash.AddComponent<TweenController>();
    flash.AddComponent<EffectController>();
    // Hidden until a hit, as the fade is meant to play when the node is switched on.
    flash.SetActive(false);
    ui.DamagePanel = &flash;
    (void)ge;
}

void BuildStageStrip(Node& camera, GameEngine& ge, UIManager& ui) {
    Node& strip = camera.AddChild("StageStrip");
    strip.localPosition = {0.f, kStageStripY};
    ui.txt_stage = &HudLabel(strip, "txt_stage", {-250.f, 20.f}, 26, 60, kLightYellow);
    ui.txt_timer = &HudLabel(strip, "txt_timer", {0.f, 12.f}, 52, 62);
    ui.txt_Situation = &HudLabel(strip, "txt_Situation", {0.f, -17.f}, 22, 60, kDim);
    // Between the stage label and the income column: a longer line is drawn smaller.
    ui.txt_Situation->size = {310.f, 30.f};
    ui.txt_Situation->shrinkToFit = true;
    // The player's wins stand on the left and the opponent's on the right, the same sides as their
    // battle slots.
    ui.txt_Player_1_BattleStatus = &HudLabel(strip, "txt_Player_1_BattleStatus", {-250.f, -16.f}, 30, 60,
                                             Color::FromRgb24(0x9BE7A8));
    ui.txt_Player_2_BattleStatus = &HudLabel(strip, "txt_Player_2_BattleStatus", {250.f, 46.f}, 30, 60,
                                             Color::FromRgb24(0xFF8A7A));
    // Income preview and the income notice.
    Node& income = strip.AddChild("Income");
    income.localPosition = {250.f, 0.f};
    ge.txt_baseincome = &HudLabel(income, "txt_baseincome", {-40.f, 0.f}, 16, 60, kDim);
    ui.txt_basegold = &HudLabel(income, "txt_basegold", {40.f, 0.f}, 16, 60, kLightYellow);
    ge.txt_Interest = &HudLabel(income, "txt_Interest", {-40.f, -20.f}, 16, 60, kDim);
    ui.txt_Interestgold = &HudLabel(income, "txt_Interestgold", {40.f, -20.f}, 16, 60, kLightYellow);
    ge.txt_winratebonus = &HudLabel(income, "txt_winratebonus", {-40.f, -40.f}, 16, 60, kDim);
    ui.txt_streakgold = &HudLabel(income, "txt_streakgold", {40.f, -40.f}, 16, 60, kLightYellow);
    // HudLabel's default box is 240 wide, far more than the 80 between a caption and its figure,
    // so these six are cut down.
    for (Label* l : {ge.txt_baseincome, ge.txt_Interest, ge.txt_winratebonus, ui.txt_basegold, ui.txt_Interestgold,
                     ui.txt_streakgold})
        l->size = {100.f, 22.f};
    Node& turnGold = strip.AddChild("TurnGetGold");
    turnGold.localPosition = {-155.f, 20.f};  // between the stage label and the player's battle slot
    ui.txt_TurnGetGold = &HudLabel(turnGold, "txt_TurnGetGold", {0.f, 0.f}, 30, 64, kLightYellow);
    // The notice stays at full strength for 1 s and then fades for 0.8 s, so it is gone 1.8 s
    // after it starts. GainGold switches it on.
    auto& fade = turnGold.AddComponent<TweenAlpha>();
    fade.from = 1.f;
    fade.to = 0.f;
    fade.delay = 1.f;
    fade.duration = 0.8f;
    turnGold.AddComponent<TweenController>();
    turnGold.SetActive(false);
    ui.TurnGetGold = &turnGold;
}

// Places the two battle slots and everything shown around an exchange. The slots hang under the
// scaled slot node, while labels, markers, bursts and lights hang under the camera and use canvas
// positions directly.
void BuildBattleArea(Node& camera, Node& slots, GameEngine& ge, UIManager& ui) {
    Node& battle = slots.AddChild("BattleArea");
    // Dividing undoes the parent's scale: 263 / 0.72 is about 365.3 inside the slot node, which
    // lands on 263 again on the canvas. The x offset of 70 becomes about 97.2 in the same way.
    battle.localPosition = {0.f, kBattleSlotsY / kSlotRowScale};
    ge.BattleSlot_player = &MakeSlot(battle, "BattleSlot_player", {-70.f / kSlotRowScale, 0.f}, Slot::Type::Battle,
                                     false, 0);
    ge.BattleSlot_opponent = &MakeSlot(battle, "BattleSlot_enemy", {70.f / kSlotRowScale, 0.f}, Slot::Type::Battle,
                                    true, 0);
    for (Slot* s : {ge.BattleSlot_player, ge.BattleSlot_opponent}) {
        s->node().collider.reset();  // battle slots take no drops
        s->node().GetComponent<Sprite>()->SetSprite("slot");
    }
    // Centred over the two battle slots by using the same x of -70 and 70. They stay hidden until
    // ResolveBattle writes both hands and hides them again before the result.
    ui.txt_CardNumPlayer = &HudLabel(camera, "txt_CardNumPlayer", {-70.f, kBattleY + 70.f}, 26, 50000);
    ui.txt_CardNumOpponent = &HudLabel(camera, "txt_CardNumEnemy", {70.f, kBattleY + 70.f}, 26, 50000);
    for (Label* l : {ui.txt_CardNumPlayer, ui.txt_CardNumOpponent}) {
        l->node().AddComponent<TextShadow>();
        l->node().SetActive(false);
    }

    // The markers are made hidden at the centre, so they need a position before they are shown.
    // ResolveBattle hides both once an exchange is settled.
    auto marker = [&](const char* name, Color c) -> Node* {
        Sprite& s = AddSprite(camera, name, "arrow", {0.f, 0.f}, {36.f, 36.f}, 50000, c);
        s.node().SetActive(false);
        return &s.node();
    };
    ge.Player_ActiveIndicator = marker("Player_ActiveIndicator", Color::FromRgb24(0x9BE7A8));
    ge.Opponent_ActiveIndicator = marker("Enemy_ActiveIndicator", Color::FromRgb24(0xFF8A7A));
    // The loser's card bursts: a hot flash that swells and fades, and shards flying out.
    auto effect = [&](const char* name) -> Node* {
        Sprite& s = AddSprite(camera, name, "circle", {0.f, 0.f}, {110.f, 110.f}, 49000, Color{1.f, 0.75f, 0.3f, 0.9f});
        Node& burst = s.node();
        auto& fade = burst.AddComponent<TweenAlpha>();
        fade.from = 0.9f;
        fade.to = 0.f;
        fade.duration = kBurstSeconds;
        // The shards are children of this node, so its growth carries them along: a flight of 70
        // ends 105 from the centre at the final scale of 1.5.
        auto& grow = burst.AddComponent<TweenScale>();
        grow.from = {0.4f, 0.4f};
        grow.to = {1.5f, 1.5f};
        grow.duration = kBurstSeconds;
        burst.AddComponent<TweenController>();
        for (int i = 0; i < kBurstShards; ++i) {
            // Eight shards are 45 degrees apart and start at 20, so they fly at 20, 65, 110 and so
            // on up to 335. The offset keeps them off the straight horizontal and vertical lines.
            const float turn = 360.f * static_cast<float>(i) / kBurstShards + 20.f;
            const float rad = turn * 3.14159265f / 180.f;
            Sprite& shard = AddSprite(burst, "Shard", "white", {}, {16.f, 16.f}, 49001,
                                      i % 2 ? Color{0.95f, 0.3f, 0.15f, 1.f} : Color{1.f, 0.85f, 0.4f, 1.f});
            // Another 45 degrees on top of the flight direction turns the square shard so that a
            // corner leads.
            shard.node().localRotation = turn + 45.f;
            auto& fly = shard.node().AddComponent<TweenPosition>();
            // Angles must be in radians here. The first shard, at 20 degrees, ends at about (65.8,
            // 23.9) before the parent's growth.
            fly.to = Vec2{std::cos(rad), std::sin(rad)} * 70.f;
            fly.duration = kBurstSeconds;
            auto& shardFade = shard.node().AddComponent<TweenAlpha>();
            shardFade.from = 1.f;
            shardFade.to = 0.f;
            shardFade.duration = kBurstSeconds;
            shard.node().AddComponent<TweenController>();
        }
        burst.AddComponent<EffectController>();
        // Hidden until PlaceAndRestart moves it to the losing card and switches it on.
        burst.SetActive(false);
        return &burst;
    };
    // Four separate nodes are needed because a draw plays all of them at once: each side's battle
    // slot and each side's hand card.
    ge.DestroyEffect_Player = effect("DestroyEffect_Player");
    ge.DestroyEffect_Opponent = effect("DestroyEffect_Enemy");
    ge.DestroyEffect_Player_Hand = effect("DestroyEffect_Player_Hand");
    ge.DestroyEffect_Opponent_Hand = effect("DestroyEffect_Enemy_Hand");
    // Depth 30 puts the light behind the bars and texts. StageResult tints the winner's side white
    // and the other red, then restarts both, and the glow fades out within 1.5 s.
    auto light = [&](const char* name, float x) -> Node* {
        Sprite& s = AddSprite(camera, name, "circle", {x, kBattleY}, {240.f, 240.f}, 30, Color{1.f, 1.f, 1.f, 0.25f});
        auto& fade = s.node().AddComponent<TweenAlpha>();
        fade.from = 0.55f;
        fade.to = 0.f;
        fade.duration = 1.5f;
        s.node().AddComponent<TweenController>();
        s.node().AddComponent<EffectController>();
        s.node().SetActive(false);
        return &s.node();
    };
    ge.Win_Player_Light = light("Win_Player_Light", -160.f);
    ge.Win_Opponent_Light = light("Win_Enemy_Light", 160.f);
}

// Builds five fixed offer positions, each with a card that stays for the whole match.
// GenerateStore gives these cards new contents instead of making new ones.
void BuildStore(Node& under, Engine& engine, GameEngine& ge, UIManager& ui) {
    Node& store = under.AddChild("PurchasePanel");
    store.localPosition = {0.f, -300.f - kUnderPanelUpY};
    AddSprite(store, "Back", "panel", {0.f, 0.f}, {700.f, 250.f}, 20, Color{0.f, 0.f, 0.f, 0.3f});
    Node& row = store.AddChild("StoreRow");
    row.localScale = {0.66f, 0.66f};
    for (int i = 0; i < 5; ++i) {
        Node& pos = row.AddChild("PurchaseCard_" + std::to_string(i));
        // Centred on the third card: x runs from -400 to 400 in the row, which the row's scale of
        // 0.66 turns into -264 to 264. The y of 20 becomes about 13, the height used for the
        // StoreOffers anchor.
        pos.localPosition = {(static_cast<float>(i) - 2.f) * 200.f, 20.f};
        Node* made = engine.Instantiate("Prefabs/Card", pos);
        if (made) {
            made->localScale = {1.f, 1.f};
            if (auto* c = made->GetComponent<Card>()) c->purchased = false;
        }
        // Added even when no card could be made, so the position numbers stay in step.
        // GenerateStore finds no card there and leaves the position hidden.
        ge.PurchaseCards.push_back(&pos);
    }
    ge.txt_Reroll = &HudLabel(store, "txt_Reroll", {260.f, 110.f}, 18, 60, kDim);
    ge.txt_ADReroll = &HudLabel(store, "txt_ADReroll", {-260.f, 110.f}, 18, 60, kDim);
    ge.txt_ADReroll->node().SetActive(false);
    ui.PurchasePanel = &store;
}

void BuildCombinePanel(Node& under, GameEngine& ge, UIManager& ui) {
    Node& combine = under.AddChild("CombinePanel");
    // The same place as the store, so the two panels cover each other and are meant to be shown in
    // turn.
    combine.localPosition = {0.f, -300.f - kUnderPanelUpY};
    ui.CombinePanel = &combine;
    Sprite& area = AddSprite(combine, "MergeCollider", "panel", {-95.f, 0.f}, {500.f, 250.f}, 10,
                             Color{0.f, 0.f, 0.f, 0.3f});
    // The collider covers the whole grid area, 500 by 250, while the corner nodes below confine
    // the card centres to a smaller part of it.
    area.node().collider = BoxCollider{{0.f, 0.f}, area.size};
    ge.txt_DragnDropIndicator = &HudLabel(combine, "txt_DragnDropIndicator", {-95.f, 105.f}, 18, 12, kDim);
    ge.txt_DragnDropIndicator->size = {480.f, 24.f};
    // Corners inside which merge-grid cards lie (card centres keep clear of the edge).
    Node& ul = combine.AddChild("CombineBound_UL");
    // The area reaches from -345 to 155 across and 125 up and down. The corners leave 50 free at
    // each side, 70 at the top and 65 at the bottom, so that cards do not hang over the edge.
    ul.localPosition = {-95.f - 200.f, 55.f};
    Node& lr = combine.AddChild("CombineBound_LR");
    lr.localPosition = {-95.f + 200.f, -60.f};
    ui.CombineBound = {&ul, &lr};

    // Combine slot with the preview card, the hand name, price and the combine button.
    Node& right = combine.AddChild("CombineSide");
    // This column is 180 wide and starts at 165, which leaves 10 between it and the grid area.
    right.localPosition = {255.f, 0.f};
    AddSprite(right, "Back", "panel", {0.f, 0.f}, {180.f, 250.f}, 10, Color{0.f, 0.f, 0.f, 0.3f});
    Node& slotRow = right.AddChild("SlotRow");
    slotRow.localPosition = {0.f, 35.f};
    slotRow.localScale = {kSlotRowScale, kSlotRowScale};
    ge.Slot_Combine = &MakeSlot(slotRow, "Slot_Combine", {0.f, 0.f}, Slot::Type::Battle, false, 0);
    // The combine slot shows a preview and takes no drops.
    ge.Slot_Combine->node().collider.reset();
    ge.Slot_Combine->node().GetComponent<Sprite>()->SetSprite("slot");
    ui.txt_CombineCard_Name = &HudLabel(right, "txt_CombineCard_Name", {0.f, 105.f}, 20, 50000, kLightYellow);
    ui.txt_CombineCard_Name->size = {170.f, 26.f};
    Node& button = Button(right, MatchButton::Combine, "btn_Combine", "btn_Yellow", "", {0.f, -88.f}, {160.f, 56.f});
    ge.txt_Combine = button.GetComponentInChildren<Label>();
    ui.Combine_Button = &button;
    Sprite& disabled = AddSprite(right, "DisableCombine_Button", "btn_Gray", {0.f, -88.f}, {160.f, 56.f}, 300);
    Label& dimmed = AddLabel(disabled.node(), "Label", AppContext::Of(ge).Text(TextId::CombineButton), {0.f, 0.f}, 19, 301, Color{1.f, 1.f, 1.f, 0.45f});
    dimmed.size = {150.f, 50.f};
    ui.DisableCombine_Button = &disabled.node();
    // The grid is empty at the start, so the dimmed button is the one in view.
    button.SetActive(false);
    // Sits on the button's upper right edge, so its depth of 320 must stay above the button's 300.
    ui.txt_MergePrice = &HudLabel(right, "txt_MergePrice", {55.f, -60.f}, 20, 320, kLightYellow);
    ui.txt_MergePrice->size = {50.f, 24.f};
    auto& ingredient = combine.AddComponent<TweenAlpha>();
    ingredient.from = 0.f;
    ingredient.to = 1.f;
    ingredient.duration = 0.3f;
    ui.Combine_Ingredient = &ingredient;
}

void BuildFunctionButtons(Node& under, GameEngine& ge, UIManager& ui) {
    Node& row = under.AddChild("Function_Buttons");
    row.localPosition = {-300.f, -482.f - kUnderPanelUpY};
    // The grid spaces the buttons, which is why they are all created at {0, 0}. Cells of 100 leave
    // 6 between buttons 94 wide, and the order of creation gives the order in the row.
    auto& grid = row.AddComponent<Grid>();
    grid.cellWidth = 100.f;
    ui.Button_Grid = &grid;
    ui.Function_Buttons = &row;
    const Vec2 size{94.f, 70.f};
    auto add = [&](MatchButton command, const char* name, const char* sprite, std::size_t text) {
        return &Button(row, command, name, sprite, AppContext::Of(ge).Text(text), {0.f, 0.f}, size);
    };
    Node* shop = add(MatchButton::Shop, "Shop", "btn_Blue", 26);
    ge.txt_Shop = shop->GetComponentInChildren<Label>();
    ui.btn_Shop = shop;
    // Shares its caption with the shop button and starts hidden, since the store's open and close
    // buttons replace each other.
    Node* close = add(MatchButton::Close, "Close", "btn_Gray", 26);
    ui.btn_ShopClose = close;
    add(MatchButton::Refresh, "Refresh", "btn_Blue", 29);
    Node* exp = add(MatchButton::GainExp, "GainExp", "btn_Green", 28);
    ge.txt_PlusEXP = exp->GetComponentInChildren<Label>();
    Node* sell = add(MatchButton::Sell, "Sell", "btn_Red", 27);
    ge.txt_Sell = sell->GetComponentInChildren<Label>();
    Node* skip = add(MatchButton::Skip, "Skip", "btn_Yellow", 23);
    ge.txt_SkipPrepare = skip->GetComponentInChildren<Label>();
    ui.Button_Skip = skip;
    Node* start = add(MatchButton::StartAuto, "StartAuto", "btn_Yellow", 24);
    ge.txt_AutoBattle = start->GetComponentInChildren<Label>();
    ui.ToggleAuto = start;
    Node* end = add(MatchButton::EndAuto, "EndAuto", "btn_Gray", 25);
    ge.txt_StopAutoBattle = end->GetComponentInChildren<Label>();
    ui.ToggleEndAuto = end;
    // Both auto-battle buttons start hidden. CheckUnEarnedWin hides them again, along with the
    // skip button, at the end of a stage's battles.
    start->SetActive(false);
    end->SetActive(false);
    close->SetActive(false);
    // The joker button: a joker for gems, edited into any card.
    Button(row, MatchButton::JokerCreator, "JokerCreator", "btn_Blue",
           FormatText(AppContext::Of(ge).Text(TextId::JokerButton), {GameEngine::joker_price}), {0.f, 0.f}, size);
}

void BuildSellArea(Node& camera, GameEngine& ge, UIManager& ui) {
    Sprite& area = AddSprite(camera, "SellArea", "panel", {0.f, kSellAreaY}, {700.f, 60.f}, 8,
                             Color{0.55f, 0.12f, 0.1f, 0.55f});
    // Gives the strip an area that a dragged card can be dropped on.
    area.node().collider = BoxCollider{{0.f, 0.f}, area.size};
    ui.SellArea = &area.node();
    ge.txt_DragnDropIndicator_2 = &HudLabel(area.node(), "txt_DragnDropIndicator_2", {-40.f, 0.f}, 20, 9, kDim);
    ge.txt_DragnDropIndicator_2->size = {420.f, 26.f};
    ui.txt_SellPrice = &HudLabel(area.node(), "txt_SellPrice", {300.f, 0.f}, 24, 10, kLightYellow);
    ui.txt_SellPrice->node().SetActive(false);
    Node& toggle = camera.AddChild("SellToggle");
    // The frame is 110 high around the draw row, from -167 to -57. That fits between the player's
    // bar, which ends at -54, and the lower panel, which starts at -175. SetSellText switches it
    // on and off.
    toggle.localPosition = {0.f, kDrawRowY};
    AddSprite(toggle, "Frame", "panel", {0.f, 0.f}, {700.f, 110.f}, 7, Color{0.85f, 0.2f, 0.15f, 0.35f});
    toggle.SetActive(false);
    ui.SellToggle = &toggle;
}

// The corner row sits in the strip between the top bar and the opponent's hand, and the
// speed button below that hand, so none of them covers a card the opponent plays.
void BuildTopRightButtons(Node& camera, GameEngine& ge) {
    constexpr float kCornerRowY = 562.f;
    Button(camera, MatchButton::Pause, "btn_Pause", "btn_Gray", "II", {318.f, kCornerRowY}, {64.f, 44.f});
    Button(camera, MatchButton::Book, "btn_Book", "btn_Blue", "?", {250.f, kCornerRowY}, {64.f, 44.f});
    Node& speed = Button(camera, MatchButton::BattleSpeed, "btn_BattleSpeed", "btn_Gray", "", {306.f, 390.f}, {92.f, 44.f});
    // Button has already sized this caption by the button's height, which gives 14 here, so the
    // size set below has to come after that call.
    ge.txt_BattleSpeed = speed.GetComponentInChildren<Label>();
    // Read at a glance in a battle: larger than the other buttons' captions.
    ge.txt_BattleSpeed->fontSize = 22;
    ge.txt_BattleSpeed->shrinkToFit = true;
    Label& gem = HudLabel(camera, "txt_gem", {150.f, kCornerRowY}, 22, 60, Color::FromRgb24(0x8FD3FF));
    gem.size = {120.f, 30.f};
    gem.shrinkToFit = true;  // up to 10^12 gems, beside its icon
    auto& fade = gem.node().AddComponent<TweenAlpha>();
    fade.from = 1.f;
    fade.to = 1.f;
    fade.duration = 0.5f;
    AddSprite(camera, "img_gem", "Gem", {95.f, kCornerRowY}, {28.f, 28.f}, 60);
    ge.txt_gem = &gem;
}

// The one table of the tutorial's anchors: each a child of the element it marks (so it
// follows it) or, for a region, a point of the camera, named "Tutorial_Pos_<anchor>".
void BuildTutorialAnchors(Node& camera, UIManager& ui) {
    // Finds an element by the node names given in the helpers above. A path that no longer matches
    // falls back to the camera, so after a rename the anchor lands at the screen's centre without
    // an error.
    auto under = [&](const char* path) -> Node& {
        Node* n = camera.FindPath(path);
        return n ? *n : camera;
    };
    struct Anchor {
        TutorialAnchor anchor;
        Node* parent;
        Vec2 pos;
    };
    using enum TutorialAnchor;
    // The rows may stand in any order, as the enum value decides where a node is stored.
    // OpenHandSlots uses x = -242.5, the middle between the first two hand slots at -291 and -194.
    const Anchor anchors[] = {
        {HandList, &under("btn_Book"), {}},
        {StoreOffers, ui.PurchasePanel, {0.f, 13.f}},
        {Bench, &under("DrawSlots"), {}},
        {Gold, ui.txt_gold ? &ui.txt_gold->node() : &camera, {}},
        {Level, ui.txt_level ? &ui.txt_level->node() : &camera, {}},
        {OpenHandSlots, &camera, {-242.5f, kPlayerHandY}},
        {Income, &under("StageStrip/Income"), {40.f, -20.f}},  // its middle figure
        {BattleSlots, &under("Slots/BattleArea"), {}},
        {CombineButton, ui.Combine_Button, {}},
        {MergeGrid, &under("UnderPanel/CombinePanel/MergeCollider"), {}},
        {HandSlotsToGrid, &camera, {0.f, -137.5f}},
        {SellButton, &under("UnderPanel/Function_Buttons/Sell"), {}},
        {CloseStore, ui.btn_ShopClose, {}},
        {BuyExperience, &under("UnderPanel/Function_Buttons/GainExp"), {}},
        {Timer, ui.txt_timer ? &ui.txt_timer->node() : &camera, {}},
    };
    // Together with the check in the loop this fills the whole list: the number of rows is right
    // and none appears twice, so none can be absent.
    static_assert(std::size(anchors) == kTutorialAnchorCount, "one row per anchor");
    ui.Tutorial_Pos.assign(kTutorialAnchorCount, nullptr);
    for (const Anchor& row : anchors) {
        const auto i = static_cast<std::size_t>(row.anchor);
        HD_MATCH_CHECK(ui.Tutorial_Pos[i] == nullptr, "each tutorial anchor is placed once");
        Node& a = (row.parent ? *row.parent : camera).AddChild("Tutorial_Pos_" + std::to_string(i));
        a.localPosition = row.pos;
        ui.Tutorial_Pos[i] = &a;
    }
}

}  // namespace

// Each template is looked up before it is registered, so building the scene again does not
// register it twice.
void RegisterMatchTemplates(Templates& templates) {
    if (!templates.Find("Prefabs/Card")) RegisterCardTemplate(templates);
    if (!templates.Find("Prefabs/SellEffect")) RegisterFloatingLabelTemplate(templates, "Prefabs/SellEffect", kLightYellow);
    if (!templates.Find("Prefabs/Damage_Effect"))
        RegisterFloatingLabelTemplate(templates, "Prefabs/Damage_Effect", Color::FromRgb24(0xFF5A4A));
    if (!templates.Find(kTutorialTemplate)) RegisterTutorialTemplate(templates);
}

void BuildGameScene(Engine& engine, Node& root) {
    // Comes first because the store and the merge preview instantiate the card template further
    // down.
    RegisterMatchTemplates(engine.templates());

    Node& camera = root.AddChild("Camera");
    // The board and the panels hang under this node, so a shake moves them together.
    auto& shake = camera.AddComponent<CameraShake>();
    AddSprite(camera, "Background", "white", {0.f, 0.f}, {720.f, 1280.f}, 0, Color::FromRgb24(0x0F3D2A));
    AddSprite(camera, "Felt", "panel", {0.f, 290.f}, {710.f, 620.f}, 1, Color::FromRgb24(0x17563B));

    Node& controller = camera.AddChild("GameEngine");
    // Mind the node names: the node called GameEngine carries the UIManager and the audio source,
    // while the GameEngine component sits on the node called Controller.
    auto& ui = controller.AddComponent<UIManager>();
    controller.AddComponent<AudioSource>();
    ui.CameraEffect = &shake;

    // GameEngine is added last (below) so that every reference is set before it starts.
    GameEngine* gePtr = nullptr;
    Node& geNode = camera.AddChild("Controller");
    gePtr = &geNode.AddComponent<GameEngine>();
    geNode.AddComponent<MatchShortcuts>();
    GameEngine& ge = *gePtr;
    // The opponent is owned by the engine and keeps working on it through the reference given
    // here.
    ge.opponent = std::make_unique<Opponent>(ge);
    ge.audio = controller.GetComponent<AudioSource>();

    // ---- board ----------------------------------------------------------------------------
    Node& slots = camera.AddChild("Slots");
    slots.localScale = {kSlotRowScale, kSlotRowScale};
    for (int i = 0; i < 7; ++i) {
        // For the first slot this is -3 * 97 / 0.72, about -404.2 inside the node and -291 on the
        // canvas. Both hands use the same x, so their slots face each other.
        float x = (static_cast<float>(i) - 3.f) * kHandStep / kSlotRowScale;
        ge.hand_opponent[static_cast<std::size_t>(i)] =
            &MakeSlot(slots, "Place_Card", {x, kOpponentHandY / kSlotRowScale}, Slot::Type::Hand, true, i);
        ge.hand_player[static_cast<std::size_t>(i)] =
            &MakeSlot(slots, "Place_Card", {x, kPlayerHandY / kSlotRowScale}, Slot::Type::Hand, false, i);
        // Level markers: shown when the level that opens the slot is reached.
        Sprite& mark = AddSprite(slots, "Slot_Levelup_" + std::to_string(i), "circle",
                                 {x, (kPlayerHandY - 70.f) / kSlotRowScale}, {14.f, 14.f}, 7,
                                 Color::FromRgb24(0xFFD24A));
        mark.node().SetActive(false);
        // GainExp finds a marker by level - 1, so the markers must be added in the order of the
        // slots.
        ge.Slot_Levelup.push_back(&mark.node());
    }
    // The hand row's hint, between the stage strip and the player's hand slots.
    ge.txt_PlaceCards = &HudLabel(camera, "txt_PlaceCards", {0.f, kPlayerHandY + 71.f}, 16, 60, kDim);
    ge.txt_PlaceCards->size = {400.f, 20.f};
    Node& drawRow = camera.AddChild("DrawSlots");
    drawRow.localPosition = {0.f, kDrawRowY};
    // The row is drawn at 0.45, so the step below is divided by it: 82 / 0.45 is about 182.2
    // inside the row and 82 on the canvas.
    drawRow.localScale = {kDrawRowScale, kDrawRowScale};
    for (int i = 0; i < 8; ++i)
        ge.hand_grid[static_cast<std::size_t>(i)] =
            &MakeSlot(drawRow, "Draw_Card", {(static_cast<float>(i) - 3.5f) * kDrawStep / kDrawRowScale, 0.f},
                      Slot::Type::Draw, false, i);

    BuildTopBar(camera, ge, ui);
    BuildBattleArea(camera, slots, ge, ui);
    BuildStageStrip(camera, ge, ui);
    BuildPlayerBar(camera, ge, ui);

    // ---- lower panel: store or merge grid, function buttons --------------------------------
    Node& under = camera.AddChild("UnderPanel");
    // Starts in its upper position, the one the children's heights are worked out for.
    under.localPosition = {0.f, kUnderPanelUpY};
    ui.UnderPanel = &under;
    BuildStore(under, engine, ge, ui);
    BuildCombinePanel(under, ge, ui);
    BuildFunctionButtons(under, ge, ui);
    // The lowering button stands beside the function buttons but not on the sliding panel:
    // it must stay in reach to bring the panel back.
    Node& arrow = Button(camera, MatchButton::CombineArrow, "CombineArrow", "btn_Gray", "v", {318.f, -482.f}, {60.f, 60.f});
    ui.UnderPanel_Arrow = arrow.FindPath("Label");
    BuildSellArea(camera, ge, ui);
    BuildTopRightButtons(camera, ge);

    // ---- cards and effects above the board -------------------------------------------------
    Node& cards = camera.AddChild("Cards_Panel");
    cards.localScale = {kCardPanelScale, kCardPanelScale};
    ge.Cards_Panel = &cards;
    // The preview hangs in the combine slot itself, so it needs no position of its own, but it
    // inherits the slot row's scale.
    Node& mergeParent = ge.Slot_Combine->node();
    Node* preview = engine.Instantiate("Prefabs/Card", mergeParent);
    if (preview) {
        preview->name = "MergeCard";
        // Dividing by the row's scale cancels it, which leaves 1.1 times the scale of the card
        // panel: the preview is drawn a tenth larger than a card at scale 1 on the board.
        preview->localScale = {1.1f / kSlotRowScale * kCardPanelScale, 1.1f / kSlotRowScale * kCardPanelScale};
        ge.MergeCard = preview->GetComponent<Card>();
        // Without a collider the preview cannot be picked up or hit like a real card.
        preview->collider.reset();
        // CreateHandCard shows it once the grid forms a hand. If the card could not be made,
        // ge.MergeCard stays unset and that method offers no combination.
        preview->SetActive(false);
    }
    // Added after the card panel as a separate node, so effects do not take on the cards' scale.
    Node& effects = camera.AddChild("Effect_Panel");
    ge.Effect_Panel = &effects;
    ge.Joker_Parent = &cards;
    if (const Template* t = engine.templates().Find("Prefabs/SellEffect")) ge.SellEffect = *t;
    if (const Template* t = engine.templates().Find("Prefabs/Damage_Effect")) ge.DamageEffect = *t;

    // ---- tutorial anchors: the screen elements the tutorial's steps point at ---------------------
    BuildTutorialAnchors(camera, ui);

    // ---- banner and popups -------------------------------------------------------------------
    ui.NoticePanel = &BuildNoticeBanner(camera, {0.f, kBattleY});
    // The banner's first label is the one that carries the notice, so a label placed before it in
    // the banner would be picked instead.
    ui.txt_Notice = ui.NoticePanel->GetComponentInChildren<Label>();
    BuildMatchPopups(camera, ui);
    BuildBattleReadout(engine, camera, kBattleY);
    BuildMatchHint(engine, camera);
    AddMatchTooltips(camera);
    AddHoverView(root);

    // The sound player of the process (a copy made by a later load removes itself).
    Node& soundNode = root.AddChild("SoundManager");
    // Hangs under the root and not the camera, as it has no place on the screen.
    soundNode.AddComponent<AudioSource>();
    soundNode.AddComponent<SoundManager>();
}

}  // namespace hd
