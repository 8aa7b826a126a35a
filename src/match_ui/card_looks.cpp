// How a card draws itself: the faces of single, joker and combined cards, border colours
// by rank, the straight flush's colour cycle, drawing order, animations and the floating
// sale and damage labels.
#include <array>
#include <string>

#include "match_ui/card.h"
#include "match/core/match_tables.h"
#include "match_ui/floating_label.h"
#include "match_ui/game_engine.h"
#include "match_ui/price_colour.h"
#include "match_ui/suit_inks.h"
#include "match_ui/ui_manager.h"
#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "services/sound_id.h"
#include "services/app_context.h"
#include "rules/card_numbers.h"

namespace hd {

namespace {

constexpr int kStraightFlushRank = 9;
constexpr float kCycleStepSeconds = 0.5f;
constexpr float kCycleBlend = 0.05f;
// A hit's number: how far from the centre of the struck bar it appears (half the bar's
// strip and half a tilted number), and how far it drifts on, away from the bar.
constexpr float kDamageClearance = 70.f;
constexpr float kDamageDrift = 60.f;

const Color kRed{1.f, 0.f, 0.f, 1.f};
const Color kBlack{0.f, 0.f, 0.f, 1.f};
// A mark in white shows the colours it is painted in (a suit's own red or black, the
// rank badges, the joker).
const Color kPaintedColours{1.f, 1.f, 1.f, 1.f};

Color Rgb(int r, int g, int b) { return {r / 255.f, g / 255.f, b / 255.f, 1.f}; }

// Border colours of combined cards by rank 2 to 8.
const std::array<Color, 7> kRankColours{Rgb(166, 166, 166), Rgb(200, 170, 255), Rgb(100, 255, 140), Rgb(50, 120, 255),
                                        Rgb(255, 255, 60),  Rgb(255, 80, 255),  Rgb(255, 0, 0)};
// The same for the colour-blind safe choice: the straight's blue is deeper, so that eyes
// without red cones still tell it from the full house's magenta.
const std::array<Color, 7> kColourBlindSafeRankColours{Rgb(166, 166, 166), Rgb(200, 170, 255), Rgb(100, 255, 140),
                                                       Rgb(50, 100, 250),  Rgb(255, 255, 60),  Rgb(255, 80, 255),
                                                       Rgb(255, 0, 0)};

// The straight flush's cycle: red, orange, yellow, green, blue, purple.
const std::array<Color, 6> kCycleColours{Rgb(255, 0, 0), Rgb(255, 80, 0), Rgb(255, 235, 4),
                                         Rgb(0, 255, 0), Rgb(0, 0, 255),  Rgb(140, 0, 255)};

Color Lerp(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Sprite* BorderSprite(const Card& c) { return c.border_gradation ? c.border_gradation->GetComponent<Sprite>() : nullptr; }

Label* SellLabel(const Card& c) { return c.sellprice ? c.sellprice->GetComponentInChildren<Label>() : nullptr; }

void ShowValue(Card& c) {
    const std::string v = std::to_string(c.value);
    if (c.value_text) c.value_text->SetText(v);
    if (Label* l = SellLabel(c)) l->SetText(v);
}

void ShowMark(Sprite* s, const std::string& name, Color colour = kPaintedColours) {
    if (!s) return;
    s->SetSprite(name);
    s->MakePixelPerfect();
    s->color = colour;
}

void ShowNumbers(Card& c, int n, const Color* colour) {
    for (Sprite* s : c.number_text) {
        if (!s) continue;
        s->node().SetActive(true);
        ShowMark(s, "0_" + std::to_string(n));
        if (colour) s->color = *colour;
    }
}

// Runs each frame while the card's rank is 9: the border drifts toward the colour of the
// current step, the inner gradient follows it, and the step advances every half second.
Sequence ColourCycle(Card& c) {
    int step = 0;
    float timer = kCycleStepSeconds;
    while (c.hand.rank == kStraightFlushRank) {
        if (Sprite* border = BorderSprite(c)) {
            border->color = Lerp(border->color, kCycleColours[static_cast<std::size_t>(step)], kCycleBlend);
            if (c.back_gradation) c.back_gradation->color = border->color;
        }
        timer -= c.engine().deltaTime();
        if (timer <= 0.f) {
            step = (step + 1) % static_cast<int>(kCycleColours.size());
            timer = kCycleStepSeconds;
        }
        co_await NextFrame{};
    }
}

// Starts the colour cycle unless one already runs for this card. The running cycle's id
// is kept in the border object's tag.
void StartColourCycle(Card& c) {
    if (!c.border_gradation || !c.node().activeInHierarchy()) return;
    Node& border = *c.border_gradation;
    Scheduler& sch = c.engine().scheduler();
    if (border.tag != 0 && sch.IsRunning(SequenceHandle{static_cast<std::uint64_t>(border.tag)})) return;
    border.tag = static_cast<int>(c.StartSequence(ColourCycle(c)).id);
}

}  // namespace

// Hiding the card (or anything above it) ended its sequences; a straight flush takes up its
// colour cycle again when it shows.
void Card::OnEnable() {
    if (hand.rank == kStraightFlushRank) StartColourCycle(*this);
}

namespace {

// The face of a combined card: rank mark, high number marks, border by rank.
void ApplyCombinedLook(Card& c, bool startCycle) {
    if (c.tier_back) c.tier_back->SetActive(true);
    ShowMark(c.tier, std::to_string(c.hand.rank));
    ShowNumbers(c, c.hand.high, &kBlack);
    Sprite* border = BorderSprite(c);
    if (border && c.hand.rank >= 2 && c.hand.rank <= 8) {
        const bool safe = AppContext::Of(c.engine()).suitColours == SuitColours::ColourBlindSafe;
        border->color = (safe ? kColourBlindSafeRankColours : kRankColours)[static_cast<std::size_t>(c.hand.rank - 2)];
    }
    if (c.back_gradation) {
        if (border) c.back_gradation->color = border->color;
        c.back_gradation->node().SetActive(true);
    }
    if (startCycle && c.hand.rank == kStraightFlushRank) StartColourCycle(c);
}

void RaiseDepth(Widget* w, int by) {
    if (w) w->depth += by;
}

// Reuses the first hidden label of `pool`, or makes a new one from `tpl`.
Node* FloatingLabel(std::vector<WeakRef<Node>>& pool, const Template& tpl, Node* parent, Vec2 pos,
                    const std::string& text, float rotation) {
    Node* obj = nullptr;
    for (const auto& ref : pool)
        if (Node* n = ref.get(); n && !n->pendingDestroy() && !n->activeSelf()) {
            obj = n;
            break;
        }
    if (obj) {
        obj->SetActive(true);
    } else {
        if (!tpl || !parent) return nullptr;
        obj = &tpl(*parent);
        pool.emplace_back(obj);
    }
    obj->SetWorldPosition(pos);
    obj->localRotation = rotation;
    if (auto* effect = obj->GetComponent<DamageEffect>(); effect && effect->txt_Damage)
        effect->txt_Damage->SetText(text);
    return obj;
}

}  // namespace

void Card::SetCard(int number_, Suit suit_, std::optional<Hand> hand_, Side side_) {
    suit = suit_;
    number = number_;
    side = side_;
    if (hand_) hand = *hand_;
    SetCard();
}

void Card::SetCard() {
    if (isHand) {
        ApplyCombinedLook(*this, true);
        ShowValue(*this);
        return;
    }
    if (tier_back) tier_back->SetActive(false);
    if (number == kJokerNumber) {
        ShowMark(tier, "Joker");
        for (Sprite* s : number_text)
            if (s) s->node().SetActive(false);
    } else {
        static constexpr std::array<const char*, 4> kSuitMarks{"Dia", "Heart", "Clover", "Spade"};
        if (SuitIndex(suit) < kSuitCount) {
            // Two colours: the numbers in pure red or black, the suit in its painted colours.
            const SuitColours colours = AppContext::Of(engine()).suitColours;
            const Color ink = SuitInk(suit, colours, kRed, kBlack);
            ShowNumbers(*this, number, &ink);
            ShowMark(tier, kSuitMarks[static_cast<std::size_t>(SuitIndex(suit))],
                     FourSuitInks(colours) ? ink : kPaintedColours);
        } else {
            ShowNumbers(*this, number, nullptr);
        }
    }
    if (price_text) {
        price_text->SetText(std::to_string(price));
        const GameEngine* ge = GameEngine::Running(engine());
        if (ge && ge->state) {
            ColourPrice(*price_text, ge->state->gold, price);
        }
    }
    hand = Hand{1, number};
    ShowValue(*this);
}

void Card::UpgradeCardtoHand(Hand h, const std::vector<Card*>& material_cards) {
    hand = h;
    hand_material.clear();
    for (const Card* m : material_cards) {
        if (!m) continue;
        if (!m->hand_material.empty())
            hand_material.insert(hand_material.end(), m->hand_material.begin(), m->hand_material.end());
        else
            hand_material.push_back({m->suit, m->number});
    }
    isHand = true;
    ApplyCombinedLook(*this, node().activeInHierarchy());
    value = CombinedCardValue(h);
    ShowValue(*this);
}

void Card::SetCardLayer() {
    const GameEngine* ge = GameEngine::Running(engine());
    if (!ge) return;
    const int by = ge->cards_obtained * 10;
    RaiseDepth(background, by);
    RaiseDepth(BorderSprite(*this), by);
    RaiseDepth(tier, by);
    if (tier_back) RaiseDepth(tier_back->GetComponent<Sprite>(), by);
    RaiseDepth(back_gradation, by);
    for (Sprite* s : number_text) RaiseDepth(s, by);
    if (Combine_Effect)
        for (const auto& child : Combine_Effect->children()) RaiseDepth(child->GetComponent<Sprite>(), by);
    RaiseDepth(sell_back, by);
    RaiseDepth(sell_img_gold, by);
    RaiseDepth(value_text, by);
    // Kept with the face: the sale price, the back face and the press target.
    RaiseDepth(SellLabel(*this), by);
    if (Back) RaiseDepth(Back->GetComponent<Sprite>(), by);
    RaiseDepth(node().GetComponent<Widget>(), by);
}

void Card::StartAnimation(const std::string& trigger) {
    if (trigger != "Place" && trigger != "Flip" && trigger != "Battle") return;
    if (trigger == "Battle") {
        AppContext::Of(engine()).PlaySound(SoundId::BattleSwoosh);
        if (Front) Front->SetActive(false);
        if (Back) Back->SetActive(true);
    }
    if (!anim) return;
    anim->SetEnabled(false);
    anim->SetTrigger(trigger);
    anim->SetEnabled(true);
}

void Card::Flip() {
    if (!Front || !Back) return;
    const bool frontShown = Front->activeSelf();
    Front->SetActive(!frontShown);
    Back->SetActive(frontShown);
}

void Card::EndAnimation() {
    if (anim) anim->SetEnabled(false);
}

void Card::ShowSell(Vec2 pos, int sellPrice) {
    AppContext::Of(engine()).PlaySound(SoundId::CoinDrop);
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge) return;
    if (Node* obj = FloatingLabel(ge->SellLabels, ge->SellEffect, ge->Effect_Panel, pos,
                                  PlusAmount(sellPrice), 0.f))
        obj->localScale = {1.f, 1.f};
}

void Card::ShowDamaged(Vec2 pos, int damage) {
    GameEngine* ge = GameEngine::Running(engine());
    if (!ge) return;
    const float angle = engine().effectsRandom().Range(-20.f, 20.f);
    // The number stands beside the struck bar on the board's side and drifts away from it,
    // so that it never covers the bar, the name or the balances along it.
    const bool opponentStruck = side == Side::Player;
    const UIManager& ui = ge->Hud();
    const Sprite* bar = opponentStruck ? ui.HP_Bar_Opponent : ui.HP_Bar_Mine;
    Vec2 at = pos;
    const float barY = bar->node().WorldPosition().y;
    at.y = opponentStruck ? barY - kDamageClearance : barY + kDamageClearance;
    const Vec2 drift{0.f, opponentStruck ? -kDamageDrift : kDamageDrift};
    if (Node* obj = FloatingLabel(ge->DamageLabels, ge->DamageEffect, ge->Effect_Panel, at, std::to_string(damage), angle))
        if (auto* effect = obj->GetComponent<DamageEffect>()) effect->drift = drift;
}

void Card::CopyIdentity(const Card& from) {
    number = from.number;
    suit = from.suit;
    hand = from.hand;
    isHand = from.isHand;
    hand_material = from.hand_material;
    value = from.value;
    price = from.price;
    side = from.side;
}

}  // namespace hd
