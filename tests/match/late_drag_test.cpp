// A card picked up after the clock ran out, while the opponent's hand is still being
// dealt: letting go in the battle phase ends the drag, and the card stands in the hand
// slot it is filed in.
#include <gtest/gtest.h>

#include "match_fixture.h"

namespace hd {
namespace {

struct LateDragCase {
    const char* name;
    bool fromHand;  // picked up from a hand slot; else from the bench, filed by the battle set-up
};

class LateDragTest : public MatchFixture, public ::testing::WithParamInterface<LateDragCase> {};

TEST_P(LateDragTest, LettingGoInBattleEndsTheDrag) {
    Card* c = Buy(9, 2);
    Slot& hand0 = *state().hand_player[0].get();
    if (GetParam().fromHand) c->PlaceCardHand(hand0);
    // From stage 2 on the opponent's hand is dealt one card at a time.
    state().stage = 2;
    state().time = 0.01f;
    Frames(1);
    ASSERT_EQ(state().phase, MatchPhase::Preparation);
    ASSERT_FALSE(ge().opponent_ready) << "the opponent's hand is being dealt";

    const Vec2 from = c->node().WorldPosition();
    engine.input().PointerDown(from);
    Frames(1);
    engine.input().PointerMove(from + Vec2{150.f, 80.f});
    Frames(1);
    ASSERT_TRUE(c->bDrag);
    for (int i = 0; i < 120 && !(state().phase == MatchPhase::Battle && ge().opponent_ready); ++i) Frames(1);
    ASSERT_EQ(state().phase, MatchPhase::Battle);
    ASSERT_EQ(hand0.card.get(), c) << "the battle set-up files the held card";

    engine.input().PointerUp(from + Vec2{150.f, 80.f});
    Frames(1);
    EXPECT_FALSE(c->bDrag);
    EXPECT_FALSE(ge().MovingCard);
    EXPECT_FALSE(ui().txt_SellPrice->node().activeSelf());
    EXPECT_EQ(hand0.card.get(), c);
    EXPECT_EQ(c->placement, Placement::HandSlot);
    EXPECT_EQ(c->node().WorldPosition(), hand0.node().WorldPosition());
}

INSTANTIATE_TEST_SUITE_P(Cases, LateDragTest,
                         ::testing::Values(LateDragCase{"FromHandSlot", true}, LateDragCase{"FromBench", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hd
