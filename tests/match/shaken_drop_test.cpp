// A card let go where it cannot be placed goes back onto its slot, even when the camera
// has moved since the drag began (a hit shakes it).
#include <gtest/gtest.h>

#include "match_fixture.h"
#include "platform/camera_shake.h"

namespace hd {
namespace {

class ShakenDropTest : public MatchFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(ShakenDropTest, TheCardStandsOnItsSlotAfterTheShake) {
    const bool inHand = GetParam();
    Card* c = Buy(9, 2);
    if (inHand) c->PlaceCardHand(*state().hand_player[0].get());
    Slot& home = *c->Parent_Slot.get();
    ASSERT_TRUE(PressButton("Close"));

    ui().CameraEffect->ShakeCamera(14);
    Frames(1);
    const Vec2 from = c->node().WorldPosition();
    engine.input().PointerDown(from);
    Frames(1);
    ASSERT_TRUE(c->bDrag);
    // Let go over empty felt after the shake is over: nothing takes the card there.
    const Vec2 felt{0.f, 330.f};
    engine.input().PointerMove(felt);
    Run(1.f);
    engine.input().PointerUp(felt);
    Frames(1);
    ASSERT_FALSE(c->bDrag);
    ASSERT_EQ(home.card.get(), c);
    EXPECT_EQ(c->node().WorldPosition(), home.node().WorldPosition());
}

INSTANTIATE_TEST_SUITE_P(BenchOrHand, ShakenDropTest, ::testing::Bool());

}  // namespace
}  // namespace hd
