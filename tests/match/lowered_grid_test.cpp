// With the lower panel down, a card dragged from the merge grid onto a hand card trades
// places with it: the hand card takes the grid card's spot on the grid, not a spot
// below it where the lowered grid's bounds stand.
#include <gtest/gtest.h>

#include "match_fixture.h"

namespace hd {
namespace {

class LoweredGridTest : public MatchFixture {};

TEST_F(LoweredGridTest, TheTradedCardTakesTheGridCardsSpot) {
    Card* inHand = Buy(9, 2);
    Slot& hand0 = *state().hand_player[0].get();
    inHand->PlaceCardHand(hand0);
    Card* onGrid = Buy(7, 1);
    ASSERT_TRUE(PressButton("Close"));
    Drag(onGrid->node().WorldPosition(), engine.Find("MergeCollider")->WorldPosition());
    ASSERT_TRUE(state().OnMergeGrid(*onGrid));
    const Vec2 spot = onGrid->node().WorldPosition();

    ASSERT_TRUE(PressButton("CombineArrow"));
    Run(1.f);  // the panel settles down
    ASSERT_TRUE(ui().bUnderPanel_Down);
    Drag(spot, hand0.node().WorldPosition());
    ASSERT_EQ(hand0.card.get(), onGrid);
    ASSERT_TRUE(state().OnMergeGrid(*inHand));
    EXPECT_EQ(inHand->node().WorldPosition(), spot);

    // Back up, the card lies on the grid among the others.
    ASSERT_TRUE(PressButton("CombineArrow"));
    Run(1.f);
    const Vec2 ul = ui().CombineBound[0]->WorldPosition();
    const Vec2 lr = ui().CombineBound[1]->WorldPosition();
    const Vec2 at = inHand->node().WorldPosition();
    EXPECT_TRUE(at.x >= ul.x && at.x <= lr.x && at.y <= ul.y && at.y >= lr.y) << at.x << ", " << at.y;
}

}  // namespace
}  // namespace hd
