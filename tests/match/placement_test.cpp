// Moving owned cards with the pointer: drags between draw slots, hand slots and the merge
// grid, double-clicks, swaps, the sell area, and what the battle phase forbids.
#include <gtest/gtest.h>

#include "match_ui/floating_label.h"
#include "match_fixture.h"

namespace hd {
namespace {

// Set-up goes either through the pointer or by calling PlaceCardHand and PlaceCardMerge directly,
// which skips the drag when the drag is not what is being checked. Buy takes the number first and
// the suit second, and fills the first empty draw slot, so the order of purchases decides which
// slot each card starts in. A move counts as done when the slot, the card's Parent_Slot, its
// placement and its drawn position all agree, and the merge grid and its preview follow from the
// cards left on it.
class PlacementTest : public MatchFixture {
protected:
    bool OnGrid(const Card& c) { return state().OnMergeGrid(c); }
    // Lists what a pointer at this point would hit. Tests use it to prove their set-up: that a
    // spot is empty, or that two colliders overlap there.
    std::vector<Node*> HitsAt(Vec2 p) {
        std::vector<Node*> roots, hits;
        engine.RootsForInput(roots);
        Input::HitTest(roots, p, hits);
        return hits;
    }
};

TEST_F(PlacementTest, DragFromTheBenchIntoAHandSlot) {
    Card* c = Buy(9, 2);
    Drag(At(*c), At(HandSlot(0)));
    EXPECT_EQ(c->placement, Placement::HandSlot);
    // The link is stored on both sides, in the slot and in the card, and the slot left behind must
    // let go. A move that updated only one of them would leave the card filed in two places or in
    // none.
    EXPECT_EQ(HandSlot(0).card.get(), c);
    EXPECT_EQ(c->Parent_Slot.get(), &HandSlot(0));
    EXPECT_FALSE(DrawSlot(0).card);
    EXPECT_FLOAT_EQ(c->node().localScale.x, c->Battle_Scale);
    EXPECT_EQ(c->node().WorldPosition(), At(HandSlot(0)));
    EXPECT_FALSE(c->bDrag);
    EXPECT_FALSE(ge().MovingCard);
    // The label is compared with the calculation and then with a literal: a lone nine in the hand
    // deals 9. The literal catches a calculation and a label that are wrong together.
    EXPECT_EQ(ui().txt_MyDamage->text(), std::to_string(ge().CalcTotalDamage(state().hand_player, false)));
    EXPECT_EQ(ui().txt_MyDamage->text(), "9");

    // Back onto the bench, into another draw slot.
    Drag(At(*c), At(DrawSlot(3)));
    // Slot 0 is empty as well, so landing in slot 3 shows that the drop point decides, not the
    // first free slot.
    EXPECT_EQ(c->placement, Placement::DrawSlot);
    EXPECT_EQ(DrawSlot(3).card.get(), c);
    EXPECT_FALSE(HandSlot(0).card);
    EXPECT_FLOAT_EQ(c->node().localScale.x, c->Hand_Scale);
}

TEST_F(PlacementTest, RefusedDropsPutTheCardBack) {
    Card* c = Buy(5, 0);
    const Vec2 home = At(*c);
    // Nowhere: a point with nothing to drop on.
    const Vec2 nowhere{340.f, 620.f};
    // If something lay under this point, the case would be testing a drop on that object instead
    // of a drop on nothing.
    ASSERT_TRUE(HitsAt(nowhere).empty());
    // One card serves all four targets because each refusal must bring it back to home, where the
    // next drag picks it up.
    for (Vec2 target : {At(HandSlot(3)) /* closed */, At(*state().hand_opponent[0].get()), nowhere, home}) {
        Drag(home, target);
        EXPECT_EQ(At(*c), home);
        EXPECT_EQ(DrawSlot(0).card.get(), c);
        EXPECT_EQ(c->placement, Placement::DrawSlot);
        EXPECT_FALSE(c->bDrag);
    }
}

TEST_F(PlacementTest, DoubleClickSendsABenchCardToTheFirstEmptyHandSlot) {
    Card* c = Buy(6, 1);
    ClickAt(At(*c));
    Run(0.6f);
    ClickAt(At(*c));
    EXPECT_EQ(c->placement, Placement::DrawSlot) << "clicks 0.6 s apart are two single clicks";
    // Lets the second click grow old. Without this wait it would pair with the next click and the
    // card would move one click too early.
    Run(0.6f);

    ClickAt(At(*c));
    Run(0.4f);
    ClickAt(At(*c));
    EXPECT_EQ(c->placement, Placement::HandSlot);
    EXPECT_EQ(HandSlot(0).card.get(), c);

    // A single click on a hand card sends it back to the first empty draw slot.
    Buy(7, 1);  // takes draw slot 0, which c left
    ClickAt(At(*c));
    EXPECT_EQ(c->placement, Placement::DrawSlot);
    // The card had come from slot 0, now taken, so slot 1 shows that the return looks for a free
    // slot instead of remembering the old one.
    EXPECT_EQ(DrawSlot(1).card.get(), c);
}

// Hand slots 0 and 1 are filled, which makes slot 2 the first empty one, and it is still closed.
// The double-click must then do nothing: no card in the closed slot and no shift from the bench.
TEST_F(PlacementTest, DoubleClickWithTheFirstEmptyHandSlotClosedLeavesTheCard) {
    Card* a = Buy(6, 1);
    Card* b = Buy(7, 1);
    a->PlaceCardHand(HandSlot(0));
    b->PlaceCardHand(HandSlot(1));
    Card* c = Buy(8, 1);
    const Vec2 home = At(*c);
    ClickAt(home);
    Run(0.2f);
    ClickAt(home);
    EXPECT_EQ(c->placement, Placement::DrawSlot);
    EXPECT_EQ(At(*c), home);
    EXPECT_FALSE(HandSlot(2).card);
}

TEST_F(PlacementTest, MergeGridEvaluatesAndShowsThePreview) {
    Card* a = Buy(7, 1);
    Card* b = Buy(7, 3);
    Drag(At(*a), MergeArea({-60.f, 0.f}));
    EXPECT_TRUE(OnGrid(*a));
    EXPECT_EQ(a->placement, Placement::MergeGrid);
    EXPECT_FALSE(a->Parent_Slot);
    EXPECT_FALSE(DrawSlot(0).card);
    // One card makes no hand, so the preview stays hidden until the second seven arrives.
    EXPECT_FALSE(ge().MergeCard->node().activeSelf());

    Drag(At(*b), MergeArea({60.f, 0.f}));
    ASSERT_EQ(state().grid_merge.size(), 2u);
    EXPECT_EQ(state().merged->card.get(), ge().MergeCard);
    EXPECT_TRUE(ge().MergeCard->node().activeSelf());
    // Two sevens evaluate to {2, 7}, shown as a pair. The preview card is worth 4 while merging
    // costs 2, so value and price are separate figures.
    EXPECT_EQ(ge().MergeCard->hand, (hd::Hand{2, 7}));
    EXPECT_EQ(ge().MergeCard->value, 4);
    EXPECT_EQ(state().merge_price, 2);
    EXPECT_EQ(ui().txt_MergePrice->text(), "2");
    EXPECT_TRUE(ui().Combine_Button->activeSelf());
    EXPECT_FALSE(ui().DisableCombine_Button->activeSelf());
    EXPECT_EQ(ui().txt_CombineCard_Name->text(), "Pair");

    // Dropped outside the bounds, a card is clamped inside the corner markers.
    const Vec2 ul = ui().CombineBound[0]->WorldPosition();
    const Vec2 lr = ui().CombineBound[1]->WorldPosition();
    Drag(At(*b), MergeArea({240.f, 110.f}));
    // Marker 0 gives the top edge and marker 1 the right edge, with y growing upwards. The smaller
    // value is the marker when the drop lies beyond it, and the drop point itself when it does
    // not.
    EXPECT_FLOAT_EQ(At(*b).x, std::min(MergeArea({240.f, 0.f}).x, lr.x));
    EXPECT_FLOAT_EQ(At(*b).y, std::min(MergeArea({0.f, 110.f}).y, ul.y));
    EXPECT_EQ(state().grid_merge.size(), 2u) << "a move within the grid does not add again";
}

TEST_F(PlacementTest, AFullMergeGridRefusesMoreAndMovesWithin) {
    std::vector<Card*> cards;
    for (int i = 0; i < 6; ++i) cards.push_back(Buy(2 + i, i % 4));
    // Five cards stand 60 apart, at x = -150, -90, -30, 30 and 90 from the middle of the area,
    // which fills the grid.
    for (int i = 0; i < 5; ++i) cards[static_cast<std::size_t>(i)]->PlaceCardMerge(MergeArea({-150.f + 60.f * i, 0.f}));
    ASSERT_EQ(state().grid_merge.size(), 5u);

    Card* sixth = cards[5];
    const Vec2 home = At(*sixth);
    Drag(home, MergeArea({0.f, -40.f}));
    EXPECT_EQ(At(*sixth), home);
    EXPECT_EQ(sixth->placement, Placement::DrawSlot);
    EXPECT_FALSE(OnGrid(*sixth));

    // A full grid refuses its own cards too: the first card, dragged from x = -150 to the middle,
    // returns to where it was picked up.
    const Vec2 before = At(*cards[0]);
    Drag(before, MergeArea({0.f, -50.f}));
    EXPECT_EQ(At(*cards[0]), before);
}

TEST_F(PlacementTest, DroppingAGridCardOnAnOccupiedSlotSwapsTheSlotCardOntoTheGrid) {
    Card* a = Buy(7, 1);
    Card* b = Buy(7, 3);
    Card* c = Buy(9, 0);
    a->PlaceCardMerge(MergeArea({-60.f, 0.f}));
    b->PlaceCardMerge(MergeArea({60.f, 0.f}));
    ASSERT_EQ(state().merge_price, 2);
    // Saved before the drag because the card swapped out of the slot must take over exactly this
    // place on the grid.
    const Vec2 picked = At(*b);

    Drag(picked, At(DrawSlot(2)));
    EXPECT_EQ(DrawSlot(2).card.get(), b);
    EXPECT_EQ(b->placement, Placement::DrawSlot);
    EXPECT_FALSE(OnGrid(*b));
    EXPECT_TRUE(OnGrid(*c));
    EXPECT_EQ(c->placement, Placement::MergeGrid);
    EXPECT_FALSE(c->Parent_Slot);
    EXPECT_EQ(At(*c), picked);
    // The grid now holds a 7 and a 9: no pair any more.
    EXPECT_FALSE(ge().MergeCard->node().activeSelf());
    EXPECT_FALSE(ui().Combine_Button->activeSelf());
}

TEST_F(PlacementTest, SwappingTwoSlotCardsExchangesPlacesAndScales) {
    Card* a = Buy(4, 0);
    Card* b = Buy(5, 0);
    a->PlaceCardHand(HandSlot(0));
    Drag(At(*b), At(HandSlot(0)));
    EXPECT_EQ(HandSlot(0).card.get(), b);
    EXPECT_EQ(b->placement, Placement::HandSlot);
    EXPECT_FLOAT_EQ(b->node().localScale.x, b->Battle_Scale);
    // Draw slots 0 and 1 are both free at this moment. The displaced card must go to slot 1, which
    // the dragged card left, and not to the first empty one.
    EXPECT_EQ(DrawSlot(1).card.get(), a);
    EXPECT_EQ(a->placement, Placement::DrawSlot);
    EXPECT_FLOAT_EQ(a->node().localScale.x, a->Hand_Scale);
    EXPECT_EQ(At(*a), At(DrawSlot(1)));
}

TEST_F(PlacementTest, ADropOnTheSellAreaSellsTheCard) {
    Card* c = Buy(10, 2);  // worth 3
    // The sale destroys the card, so the raw pointer must not be used after the drag. The weak
    // reference can still be asked whether the card exists.
    WeakRef<Card> ref = c;
    // Cleared after the purchase, so the gold checked below is the sale's proceeds alone.
    state().gold = 0;
    Drag(At(*c), ui().SellArea->WorldPosition());
    EXPECT_EQ(state().gold, 3);
    EXPECT_EQ(Entry(2, 10).activeCount, 0);
    EXPECT_FALSE(DrawSlot(0).card);
    EXPECT_FALSE(ref) << "destroyed at the end of the frame";
    EXPECT_TRUE(engine.log().Contains("Add to pool - suit : 2number : 10"));
    EXPECT_TRUE(engine.log().Contains("Pool Status : 0"));
    ASSERT_FALSE(ge().SellLabels.empty());
    EXPECT_EQ(ge().SellLabels[0]->GetComponent<DamageEffect>()->txt_Damage->text(), "+3");
}

TEST_F(PlacementTest, AfterASaleTheRestOfTheDropLeavesTheCardAlone) {
    // A draw slot lying under the sell area: a drop that went on after the sale would put
    // the card, already on its way out, into that slot.
    Node* sell = ui().SellArea;
    Node& decoy = sell->parent()->AddChild("Decoy");
    decoy.localPosition = sell->localPosition;
    decoy.collider = BoxCollider{{0.f, 0.f}, {200.f, 60.f}};
    Slot& under = decoy.AddComponent<Slot>();
    under.type = Slot::Type::Draw;
    // Without both the sell area and the decoy under the pointer, the slot would stay empty for
    // the wrong reason.
    ASSERT_GE(HitsAt(sell->WorldPosition()).size(), 2u);

    Card* c = Buy(10, 2);
    // No press starts a drag here, so the start position is set by hand before PlaceCard is called
    // directly.
    c->start_pos = At(*c);
    engine.input().PointerMove(sell->WorldPosition());
    Frames(1);
    c->PlaceCard();  // the drop, examined before the end of the frame destroys the card
    // The card is marked as gone but not yet destroyed, so it can still be read. After the closing
    // frame it cannot.
    EXPECT_TRUE(c->Gone());
    EXPECT_FALSE(under.card);
    EXPECT_FALSE(c->Parent_Slot);
    Frames(1);
}

TEST_F(PlacementTest, SellingAGridCardByClickUpdatesThePreviewAtOnce) {
    Card* a = Buy(7, 1);
    Card* b = Buy(7, 3);
    a->PlaceCardMerge(MergeArea({-60.f, 0.f}));
    b->PlaceCardMerge(MergeArea({60.f, 0.f}));
    ASSERT_TRUE(ge().MergeCard->node().activeSelf());
    ASSERT_TRUE(PressButton("Sell"));
    ASSERT_TRUE(state().bSell);
    // Selling one of the two sevens leaves a single card, so the pair, its preview and the lit
    // button must go together.
    ClickAt(At(*a));
    EXPECT_EQ(state().grid_merge.size(), 1u);
    EXPECT_FALSE(ge().MergeCard->node().activeSelf());
    EXPECT_FALSE(ui().Combine_Button->activeSelf());
    EXPECT_TRUE(ui().DisableCombine_Button->activeSelf());
}

TEST_F(PlacementTest, TheBattlePhaseKeepsHandCardsWhereTheyAre) {
    Card* h = Buy(9, 1);
    h->PlaceCardHand(HandSlot(0));
    Card* d = Buy(4, 1);
    state().phase = MatchPhase::Battle;

    Drag(At(*h), At(DrawSlot(5)));
    EXPECT_EQ(HandSlot(0).card.get(), h);
    EXPECT_EQ(At(*h), At(HandSlot(0)));

    // A bench card can still move, but not into a hand slot.
    const Vec2 home = At(*d);
    Drag(home, At(HandSlot(1)));
    EXPECT_EQ(At(*d), home);
    EXPECT_FALSE(HandSlot(1).card);

    // In sell mode only bench cards sell by click.
    state().bSell = true;
    const int gold = state().gold;
    // During preparation this click would send the card back to the bench. In battle it must
    // neither move the card nor sell it, while the bench four sells for 1 gold.
    ClickAt(At(*h));
    EXPECT_EQ(HandSlot(0).card.get(), h);
    EXPECT_EQ(state().gold, gold);
    ClickAt(At(*d));
    EXPECT_EQ(state().gold, gold + 1);
    EXPECT_FALSE(DrawSlot(1).card);
}

TEST_F(PlacementTest, StoreCardsAndTheJokerAreNeverDragged) {
    Card* store = ge().PurchaseCards[2]->GetComponentInChildren<Card>();
    const Vec2 home = At(*store);
    // Hand slot 0 is open and empty, so a refusal can come only from the kind of card being
    // dragged.
    Drag(home, At(HandSlot(0)));
    EXPECT_EQ(At(*store), home);
    EXPECT_FALSE(HandSlot(0).card);

    Card* joker = Buy(8, 0);
    // The number 15 alone makes a card a joker; the suit of the bought eight stays as it was.
    joker->number = 15;
    const Vec2 jokerHome = At(*joker);
    Drag(jokerHome, At(HandSlot(0)));
    EXPECT_EQ(At(*joker), jokerHome);
    EXPECT_TRUE(ui().Joker_Popup->activeSelf()) << "its press opens the joker editor";
}

// ---- jokers, until the editor turns them into cards -----------------------------------------------

class JokerPlacementTest : public PlacementTest {
protected:
    // The store's joker, bought into the next empty draw slot.
    Card* BuyJoker() {
        // The first store offer is rewritten as a joker before CreateCard runs. The card returned
        // is the one found in the slot, not the store's own card. A draw slot must be free, since
        // the result of the search is used unchecked.
        Card* store = ge().PurchaseCards[0]->GetComponentInChildren<Card>();
        store->number = 15;
        store->suit = Suit::Diamond;
        store->price = store->value = 0;
        Slot* slot = ge().Draw_GetEmptySlot();
        store->CreateCard(*slot);
        return slot->card.get();
    }
    // Besides the link and the position, this rules out a second home: the joker must be absent
    // from the grid and from every hand slot.
    void ExpectOnTheBench(Card& joker, Slot& slot) {
        EXPECT_EQ(slot.card.get(), &joker);
        EXPECT_EQ(joker.Parent_Slot.get(), &slot);
        EXPECT_EQ(joker.placement, Placement::DrawSlot);
        EXPECT_EQ(At(joker), At(slot));
        EXPECT_FALSE(OnGrid(joker));
        for (const auto& h : state().hand_player) EXPECT_NE(h->card.get(), &joker);
    }
};

TEST_F(JokerPlacementTest, ADoubleClickOrTheBattleSetUpLeavesItOnTheBench) {
    Card* joker = BuyJoker();
    ASSERT_TRUE(PressButton("Close"));
    ClickAt(At(*joker));
    ClickAt(At(*joker));
    ExpectOnTheBench(*joker, DrawSlot(0));
    EXPECT_FALSE(HandSlot(0).card);

    // The clock runs out early in the half second that follows. The joker is then the only card on
    // the bench and hand slot 0 is open and empty, so the automatic filling has to pass it over.
    state().time = 0.01f;
    Run(0.5f);  // stage 1: nothing to deal, the set-up fills the hand slots from the leftovers
    ASSERT_EQ(state().phase, MatchPhase::Battle);
    ExpectOnTheBench(*joker, DrawSlot(0));
}

struct JokerSlotDropCase {
    const char* from;  // where the card dropped on the joker's slot comes from
    bool swaps;        // the two exchange places (both stay on the bench)
};

class JokerSlotDropTest : public JokerPlacementTest, public ::testing::WithParamInterface<JokerSlotDropCase> {};

// The joker sits in draw slot 0 and the other card starts in slot 1. A swap with a hand or grid
// card would push the joker into the hand or onto the grid, so the drop is refused and the dragged
// card returns to its start. Between two bench slots the joker stays on the bench, so that swap
// goes through.
TEST_P(JokerSlotDropTest, ACardFromTheHandOrTheGridCannotSwapItOut) {
    const std::string from = GetParam().from;
    Card* joker = BuyJoker();
    Card* c = Buy(9, 2);
    ASSERT_TRUE(PressButton("Close"));
    if (from == "hand") c->PlaceCardHand(HandSlot(0));
    if (from == "grid") c->PlaceCardMerge(MergeArea());
    const Vec2 start = At(*c);
    const Placement placement = c->placement;
    Drag(start, At(DrawSlot(0)));
    if (GetParam().swaps) {
        EXPECT_EQ(DrawSlot(0).card.get(), c);
        ExpectOnTheBench(*joker, DrawSlot(1));
        return;
    }
    ExpectOnTheBench(*joker, DrawSlot(0));
    EXPECT_EQ(At(*c), start);
    EXPECT_EQ(c->placement, placement);
    EXPECT_EQ(OnGrid(*c), from == "grid");
}

// The bench case guards the other side: a rule that refused every drop on a joker would pass the
// first two cases and fail this one.
INSTANTIATE_TEST_SUITE_P(From, JokerSlotDropTest,
                         ::testing::Values(JokerSlotDropCase{"hand", false}, JokerSlotDropCase{"grid", false},
                                           JokerSlotDropCase{"bench", true}));

TEST_F(JokerPlacementTest, SellModeLeavesIt) {
    Card* joker = BuyJoker();
    WeakRef<Card> kept = joker;
    // The joker's entry is the last in the pool. An ordinary sale lowers the count of the card's
    // entry, so an unchanged count shows that the joker was not handed back.
    const int jokerEntry = state().cardpool.back().activeCount;
    const int gold = state().gold;
    ASSERT_TRUE(PressButton("Sell"));
    ASSERT_TRUE(state().bSell);
    EXPECT_FALSE(joker->sellprice->activeSelf());
    ClickAt(At(*joker));
    ExpectOnTheBench(*joker, DrawSlot(0));
    // Both halves are needed: a sold card is first marked as gone and is destroyed only at the end
    // of the frame.
    EXPECT_TRUE(kept && !kept->Gone());
    EXPECT_EQ(state().gold, gold);
    EXPECT_EQ(state().cardpool.back().activeCount, jokerEntry) << "the store offers the joker once per match";
}

}  // namespace
}  // namespace hd
