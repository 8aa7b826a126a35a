/*
 * Builds the node tree of a card and wires its parts into the Card component, which later draws,
 * layers and animates them through those pointers. The builder is registered as a template and
 * runs once for each card made from it. Marks and texts set here are only starting values that
 * SetCard replaces. The clips pose the two faces, never the card object, and their events call
 * back into the Card to swap the faces and to switch the animator off.
 */
#include "match_ui/card_template.h"

#include <cmath>
#include <numbers>
#include <string>

#include "match_ui/card.h"
#include "match_ui/match_tooltips.h"
#include "match_ui/ui_builders.h"
#include "platform/animator.h"
#include "platform/node.h"
#include "platform/widgets.h"

namespace hd {

namespace {

using namespace card_depth;

// The box is 8 units taller than the font, so size 22 gets a height of 30. The width of 140 stays
// just inside the card's 150; a caller needing another size sets it on the returned label.
Label& AddLabel(Node& parent, const std::string& name, Vec2 pos, int fontSize, int depth) {
    Node& n = parent.AddChild(name);
    n.localPosition = pos;
    auto& l = n.AddComponent<Label>();
    l.fontSize = fontSize;
    l.size = {140.f, static_cast<float>(fontSize) + 8.f};
    l.depth = depth;
    l.outline = true;
    return l;
}

// Poses both faces (children of the card object) so the card keeps its own scale and
// position, which the placement rules set.
void PoseFaces(Node& card, Vec2 scale, Vec2 offset) {
    // The faces are found by name, so the names given in BuildCard must stay "Front" and "Back",
    // or the clips move nothing.
    for (const char* face : {"Front", "Back"})
        for (const auto& c : card.children())
            if (c->name == face) {
                c->localScale = scale;
                c->localPosition = offset;
            }
}

// 0 at both ends (exactly, so a finished clip leaves the faces as they were), 1 midway.
float Bump(float t) { return t <= 0.f || t >= 1.f ? 0.f : std::sin(std::numbers::pi_v<float> * t); }

// The events hold a reference to the card, so the animator must not outlive it; BuildCard puts
// both on the same node.
void AddClips(Animator& anim, Card& card) {
    AnimationClip place;
    place.length = kPlaceSeconds;
    place.pose = [](Node& n, float t) {
        // The faces swell to 1.15 midway and are back at 1 when the clip ends.
        const float s = 1.f + 0.15f * Bump(t);
        PoseFaces(n, {s, s}, {});
    };
    place.events.push_back({kPlaceSeconds, [&card] { card.EndAnimation(); }});
    anim.AddState("Place", std::move(place));

    AnimationClip flip;
    flip.length = kFlipSeconds;
    flip.pose = [](Node& n, float t) {
        // The width shrinks from 1 to 0 at the middle and grows back to 1, like a card turning
        // about its upright axis.
        PoseFaces(n, {std::fabs(std::cos(std::numbers::pi_v<float> * t)), 1.f}, {});
    };
    // At half time, 0.15 of 0.3 seconds, the width is 0, so the change of face is not seen.
    flip.events.push_back({kFlipSeconds * 0.5f, [&card] { card.Flip(); }});
    flip.events.push_back({kFlipSeconds, [&card] { card.EndAnimation(); }});
    anim.AddState("Flip", std::move(flip));

    AnimationClip battle;
    battle.length = kBattleSeconds;
    battle.pose = [](Node& n, float t) {
        // Midway the faces are a tenth larger and 24 units higher; at the end both are back in
        // place.
        const float k = Bump(t);
        PoseFaces(n, {1.f + 0.1f * k, 1.f + 0.1f * k}, {0.f, 24.f * k});
    };
    battle.events.push_back({kBattleSeconds, [&card] { card.EndAnimation(); }});
    anim.AddState("Battle", std::move(battle));
}

Node& BuildCard(Node& parent) {
    Node& root = parent.AddChild("Card");
    root.collider = BoxCollider{{0.f, 0.f}, {kCardWidth, kCardHeight}, true};
    // A transparent widget the size of the card. SetCardLayer raises its depth with the visible
    // parts, so presses keep following the drawing order.
    auto& proxy = root.AddComponent<Widget>();
    proxy.size = {kCardWidth, kCardHeight};
    proxy.color.a = 0.f;  // never drawn
    proxy.depth = kHitProxy;

    Card& card = root.AddComponent<Card>();
    card.purchased = false;

    Node& front = root.AddChild("Front");
    card.Front = &front;
    card.background = &AddSprite(front, "background", "card_bg", {}, {kCardWidth, kCardHeight}, kBackground);
    card.back_gradation =
        &AddSprite(front, "back_gradation", "card_gradation", {}, {kCardWidth - 12.f, kCardHeight - 12.f}, kGradation);
    Sprite& border = AddSprite(front, "border_gradation", "card_border", {}, {kCardWidth, kCardHeight}, kBorder);
    card.border_gradation = &border.node();

    Sprite& tierBack = AddSprite(front, "tier_back", "tier_back", {0.f, 4.f}, {80.f, 80.f}, kTierBack);
    card.tier_back = &tierBack.node();
    card.tier_back->SetActive(false);
    card.tier = &AddSprite(front, "tier", "Heart", {0.f, 4.f}, {56.f, 56.f}, kTier);

    card.number_text[0] = &AddSprite(front, "number_top", "0_2", {-50.f, 78.f}, {34.f, 40.f}, kNumbers);
    card.number_text[1] = &AddSprite(front, "number_bottom", "0_2", {50.f, -78.f}, {34.f, 40.f}, kNumbers);
    // Turned upside down, so the lower corner reads from the other side as on a playing card.
    card.number_text[1]->node().localRotation = 180.f;

    card.value_text = &AddLabel(front, "value_text", {0.f, -60.f}, 22, kValue);

    Node& sell = front.AddChild("sellprice");
    sell.localPosition = {0.f, -40.f};
    card.sellprice = &sell;
    card.sell_back = &AddSprite(sell, "sell_back", "panel", {}, {100.f, 40.f}, kSellBack);
    card.sell_img_gold = &AddSprite(sell, "sell_img_gold", "Coin", {-28.f, 0.f}, {30.f, 30.f}, kSellGold);
    // No field keeps this label: the card finds it as the label below sellprice, so it should stay
    // the only one there.
    AddLabel(sell, "txt_sellprice", {14.f, 0.f}, 26, kSellText).size = {60.f, 34.f};
    sell.SetActive(false);

    // Only a store offer shows its price (RandomGenerate switches it on).
    card.price_text = &AddLabel(front, "price_text", {0.f, -130.f}, 30, kValue);
    card.price_text->node().SetActive(false);
    // Shares the place of price_text, below the card's lower edge at -105, so RandomGenerate shows
    // one and hides the other.
    Node& ad = front.AddChild("price_ad");
    ad.localPosition = {0.f, -130.f};
    card.price_ad = &ad;
    card.txt_showad = &AddLabel(ad, "txt_showad", {}, 24, kValue);
    ad.SetActive(false);

    Node& effect = front.AddChild("Combine_Effect");
    card.Combine_Effect = &effect;
    AddSprite(effect, "glow", "Circle", {}, {170.f, 170.f}, kEffect).color = Color{1.f, 1.f, 0.6f, 0.5f};
    AddSprite(effect, "spark", "Circle", {0.f, 0.f}, {90.f, 90.f}, kEffect).color = Color{1.f, 1.f, 1.f, 0.7f};
    effect.SetActive(false);

    Node& back = root.AddChild("Back");
    card.Back = &back;
    back.AddComponent<Sprite>().SetSprite("card_back");
    back.GetComponent<Sprite>()->size = {kCardWidth, kCardHeight};
    back.GetComponent<Sprite>()->depth = kBackFace;
    back.SetActive(false);

    auto& anim = root.AddComponent<Animator>();
    AddClips(anim, card);
    // Disabled until StartAnimation sets a trigger and enables it; each clip's last event disables
    // it again.
    anim.SetEnabled(false);
    card.anim = &anim;
    AddCardHover(root);
    return root;
}

}  // namespace

void RegisterCardTemplate(Templates& templates) { templates.Register(kCardTemplate, BuildCard); }

}  // namespace hd
