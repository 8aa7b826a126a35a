// A card on the board: a single playing card or a combined poker hand.
//
// This holds the fields the evaluator and the match read; the card's own behaviour
// (dragging, placing, selling, combining, looks) builds on them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"
#include "rules/hand_encoding.h"
#include "rules/battle.h"
#include "rules/suit.h"

namespace hd {

class Animator;
class Label;
class Slot;
class Sprite;

// The card template's name; the match UI registers it (match_ui/card_template.h).
inline constexpr const char* kCardTemplate = "Prefabs/Card";
// Where a card of the player stands.
enum class Placement { DrawSlot = 0, MergeGrid = 1, HandSlot = 2 };

class Card final : public Behaviour {
public:
    // ---- identity -----------------------------------------------------------------------
    int number = 0;  // 2 to 14 (11 jack … 14 ace), kJokerNumber the joker
    Suit suit = Suit::Diamond;  // a joker has Diamond
    Hand hand{0, 0};  // {1, number} for a single card, the combined hand otherwise
    bool isHand = false;  // a combined card
    // Material of a combined card: one (suit, number) pair per single card kept inside it.
    std::vector<std::pair<Suit, int>> hand_material;

    // ---- economy --------------------------------------------------------------------------
    int value = 0;  // sell value
    int price = 0;  // store price

    // ---- place and battle -------------------------------------------------------------------
    Side side = Side::Player;
    Placement placement = Placement::DrawSlot;
    WeakRef<Slot> Parent_Slot;  // none on the merge grid
    BattleResult battle_result = BattleResult::NotFought;  // in the current stage
    // Set by the evaluation: this used card goes back to the card pool when combined.
    bool returns_to_pool = false;

    // ---- looks ---------------------------------------------------------------------------------
    Node* Front = nullptr;  // the card's own child objects (not owned here)
    Node* Back = nullptr;
    float Hand_Scale = 0.78f;         // draw slots and merge grid
    float BattlePlace_Scale = 0.8f;   // battle copy
    float Battle_Scale = 1.1f;        // hand slots

    // ---- face parts (children of the card object, set by the card template) -----------------
    std::array<Sprite*, 2> number_text{};
    Sprite* tier = nullptr;
    Node* tier_back = nullptr;
    Label* value_text = nullptr;
    Label* txt_showad = nullptr;
    Label* price_text = nullptr;
    Node* price_ad = nullptr;
    Node* sellprice = nullptr;
    Node* border_gradation = nullptr;
    Sprite* background = nullptr;
    Sprite* back_gradation = nullptr;
    Sprite* sell_back = nullptr;
    Sprite* sell_img_gold = nullptr;
    Node* Combine_Effect = nullptr;
    Animator* anim = nullptr;

    // ---- ownership and movement ---------------------------------------------------------------
    bool purchased = false;  // owned by the player; only owned cards react to presses
    bool bAttacking = false;
    bool bAttackMove = false;
    Vec2 AttackTarget;
    float speed = 0.f;
    bool bDrag = false;
    Vec2 start_pos;  // world position when the drag began
    float fDoubleClick = 0.f;
    int nDoubleClick = 0;

    // ---- engine callbacks -------------------------------------------------------------------------
    void Awake() override { object_ = &node(); }
    void Update(float dt) override;
    void OnClick() override;
    void OnPress(bool isDown) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- placement, selling, combining --------------------------------------------------------------
    void PlaceCard();
    void PlaceCardDraw(Slot& slot);
    void PlaceCardHand(Slot& slot);
    void PlaceCardMerge(Vec2 pos);
    void SwapCard(Slot& slot);
    void MoveToMergeGrid();
    void RemoveFromMergeGrid();
    void ActivateHand(Vec2 pos);
    void UpgradeCardtoHand(Hand h, const std::vector<Card*>& material_cards);
    void SellCard();

    // ---- battle ----------------------------------------------------------------------------------------
    void SetBattleResult(BattleResult result);
    bool SelectCardToPlay();
    // Makes this new card the face-down picture of `original` that stands in a battle slot.
    // A copy takes no input at all: it has no collider, so presses reach what lies below.
    void BecomeBattleCopy(const Card& original);
    void UpdateAttack(float dt);  // battle: flight to the struck bar and back

    // ---- store -------------------------------------------------------------------------------------------
    bool RandomGenerate(int level);
    void PurchaseCard();
    void CreateCard(Slot& candidate);

    // ---- looks --------------------------------------------------------------------------------------------
    void SetCard(int number_, Suit suit_, std::optional<Hand> hand_, Side side_);
    void SetCard();
    void SetCardLayer();
    void StartAnimation(const std::string& trigger);
    void Flip();
    void EndAnimation();
    void ShowSell(Vec2 pos, int sellPrice);
    void ShowDamaged(Vec2 pos, int damage);

    // Takes over what a card is: number, suit, hand, combined flag, material, value,
    // price and side (not its place, looks or state).
    void CopyIdentity(const Card& from);

    // ---- jokers --------------------------------------------------------------------------------------------
    // Makes this new card a joker standing in `slot`.
    void SetJoker(Slot& slot);
    // Opens the joker editor for this joker (match_ui/joker_creator.h); a joker that stands
    // in no slot does not open it.
    void OpenJokerCreator();

    // True once the card's object is destroyed or queued for destruction. A card made
    // without an object (tools, tests) is never gone.
    bool Gone() const { return object_ && (object_->pendingDestroy() || object_->destroyed()); }

private:
    Node* object_ = nullptr;  // the object the card is attached to, if any
};

}  // namespace hd
