// The end of the preparation phase through the real game scene: whatever the player left
// open or in hand (the store over the merge grid, a card on the grid, a drag under way),
// the battle set-up files every card where it is drawn, shows it, and the stage ends.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "match_fixture.h"
#include "opponent/collective_deck.h"

namespace hd {
namespace {

// Stage 1 without statistics: the opponent is dealt nothing, so the battle set-up runs in
// the frame the clock reaches 0 and the player's cards win unearned and attack.
class PreparationEndTest : public MatchFixture {
protected:
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt) + 1; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // Puts cards into the first `n` hand slots.
    void FillHand(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) Buy(5 + static_cast<int>(i), 0)->PlaceCardHand(HandSlot(i));
    }
    // Lets the clock run out and waits for the battle phase.
    void EndPreparation() {
        state().time = 0.01f;
        ASSERT_TRUE(RunUntil([&] { return state().phase == MatchPhase::Battle && ge().opponent_ready; }, 2.f));
    }
    // A card filed in a slot stands where the slot is.
    void ExpectDrawnWhereFiled(const Card& c) {
        ASSERT_TRUE(c.Parent_Slot);
        EXPECT_EQ(c.Parent_Slot->card.get(), &c);
        EXPECT_EQ(At(c), At(*c.Parent_Slot.get()));
        EXPECT_TRUE(c.node().activeInHierarchy());
    }
};

// ---- the store open over the merge grid ------------------------------------------------------------

struct HiddenGridCase {
    const char* opener;  // the button that opens the store over the grid
    bool handFull;       // the grid card goes to the bench instead of a hand slot
};

class StoreOverGridTest : public PreparationEndTest, public ::testing::WithParamInterface<HiddenGridCase> {};

TEST_P(StoreOverGridTest, GridCardsComeBackIntoViewAndTheStageEnds) {
    // A shown hand card wins the stage, so every standing hand card attacks.
    FillHand(GetParam().handFull ? 2 : 1);
    Card* c = Buy(9, 2);
    ASSERT_TRUE(PressButton("Close"));
    Drag(At(*c), MergeArea());
    ASSERT_TRUE(state().OnMergeGrid(*c));
    ASSERT_TRUE(PressButton(GetParam().opener));
    ASSERT_FALSE(c->node().activeSelf()) << "the open store hides the merge grid";

    EndPreparation();
    EXPECT_FALSE(state().OnMergeGrid(*c));
    EXPECT_EQ(c->placement, GetParam().handFull ? Placement::DrawSlot : Placement::HandSlot);
    ExpectDrawnWhereFiled(*c);
    EXPECT_TRUE(RunUntil([&] { return state().stage == 2; }, 15.f)) << "every hand card attacks and comes back";
}

INSTANTIATE_TEST_SUITE_P(Openers, StoreOverGridTest,
                         ::testing::Values(HiddenGridCase{"Shop", false}, HiddenGridCase{"Refresh", true},
                                           HiddenGridCase{"Refresh", false}));

// ---- the merge preview ---------------------------------------------------------------------------------

class GridClearedTest : public PreparationEndTest, public ::testing::WithParamInterface<std::size_t> {};

// The grid's cards go to the hand and the bench at the end of preparation; the preview,
// the price and the lit combine button go with them.
TEST_P(GridClearedTest, ThePreviewGoesWithTheGrid) {
    FillHand(GetParam());  // 2: both grid cards go to the bench; 1: one of them to a hand slot
    Card* a = Buy(7, 1);
    Card* b = Buy(7, 3);
    ASSERT_TRUE(PressButton("Close"));
    Drag(At(*a), MergeArea({-60.f, 0.f}));
    Drag(At(*b), MergeArea({60.f, 0.f}));
    ASSERT_TRUE(ge().MergeCard->node().activeSelf());
    ASSERT_EQ(ui().txt_MergePrice->text(), "2");
    ASSERT_TRUE(ui().Combine_Button->activeSelf());

    EndPreparation();
    EXPECT_TRUE(state().grid_merge.empty());
    EXPECT_TRUE(state().remove_candidates.empty());
    EXPECT_FALSE(ge().MergeCard->node().activeSelf());
    EXPECT_FALSE(ui().Combine_Button->activeSelf());
    EXPECT_TRUE(ui().DisableCombine_Button->activeSelf());
    EXPECT_EQ(ui().txt_CombineCard_Name->text(), "");
    EXPECT_EQ(state().merge_price, 0);
    EXPECT_EQ(ui().txt_MergePrice->text(), "0");
}

INSTANTIATE_TEST_SUITE_P(HandCards, GridClearedTest, ::testing::Values(std::size_t{2}, std::size_t{1}));

// ---- a drag under way ----------------------------------------------------------------------------------

class DragAtTheEndTest : public PreparationEndTest, public ::testing::WithParamInterface<bool> {};

// The clock runs out while the player still holds a card (from the bench, or from the
// grid): the drag ends, and the set-up files the card into a hand slot where it is drawn.
TEST_P(DragAtTheEndTest, TheHeldCardIsDrawnWhereItIsFiled) {
    const bool fromGrid = GetParam();
    Card* c = Buy(9, 2);
    if (fromGrid) {
        ASSERT_TRUE(PressButton("Close"));
        Drag(At(*c), MergeArea());
        ASSERT_TRUE(state().OnMergeGrid(*c));
    }
    const Vec2 from = At(*c);
    engine.input().PointerDown(from);
    Frames(1);
    engine.input().PointerMove(from + Vec2{120.f, 60.f});
    Frames(1);
    ASSERT_TRUE(c->bDrag);
    ASSERT_TRUE(ui().txt_SellPrice->node().activeSelf());

    EndPreparation();
    EXPECT_FALSE(c->bDrag);
    EXPECT_FALSE(ge().MovingCard);
    EXPECT_FALSE(ui().txt_SellPrice->node().activeSelf());
    EXPECT_EQ(c->placement, Placement::HandSlot);
    EXPECT_EQ(HandSlot(0).card.get(), c);
    ExpectDrawnWhereFiled(*c);

    // Letting go afterwards moves nothing.
    engine.input().PointerMove(from + Vec2{-80.f, -40.f});
    Frames(1);
    engine.input().PointerUp(from + Vec2{-80.f, -40.f});
    Frames(1);
    EXPECT_EQ(HandSlot(0).card.get(), c);
    ExpectDrawnWhereFiled(*c);
}

INSTANTIATE_TEST_SUITE_P(FromBenchOrGrid, DragAtTheEndTest, ::testing::Bool());

// A hand card picked up while the opponent's hand is still dealt is no longer held once
// the battle set-up runs: the battle may hide it (a lost exchange) before the player lets
// go, and a hidden card never hears the release.
TEST_F(PreparationEndTest, AHandCardHeldIntoTheBattleIsLetGoAtTheSetUp) {
    auto deck = std::make_shared<CollectiveDeck>();
    deck->Stage.resize(40);  // statistics of zeros: the opponent plays what the test sets
    context.collectiveStatistics = deck;
    state().stage = 2;
    state().opponent_hands = {{1, 14}};
    Card* c = Buy(2, 0);
    c->PlaceCardHand(HandSlot(0));
    state().time = 0.01f;
    Frames(1);
    ASSERT_FALSE(ge().opponent_ready) << "the opponent's hand is being dealt";
    const Vec2 from = At(*c);
    engine.input().PointerDown(from);
    Frames(1);
    engine.input().PointerMove(from + Vec2{150.f, 80.f});
    Frames(1);
    ASSERT_TRUE(c->bDrag);

    ASSERT_TRUE(RunUntil([&] { return state().phase == MatchPhase::Battle && ge().opponent_ready; }, 2.f));
    EXPECT_FALSE(c->bDrag);
    EXPECT_FALSE(ge().MovingCard);
    EXPECT_FALSE(ui().txt_SellPrice->node().activeSelf());
    ExpectDrawnWhereFiled(*c);
    ASSERT_TRUE(RunUntil([&] { return c->battle_result == BattleResult::Lost; }, 8.f)) << "the two of spades loses to the ace";
    EXPECT_FALSE(c->node().activeSelf());
    engine.input().PointerUp(from + Vec2{150.f, 80.f});
    Frames(1);

    ASSERT_TRUE(RunUntil([&] { return state().stage == 3; }, 12.f));
    EXPECT_FALSE(c->bDrag);
    ExpectDrawnWhereFiled(*c);
    engine.input().PointerMove(from + Vec2{-100.f, 40.f});
    Frames(2);
    ExpectDrawnWhereFiled(*c);
}

}  // namespace
}  // namespace hd
