// A card hidden while it is held gets no release of its own: the next stage's store
// covers the merge grid under the finger. The drag ends there and the card stays on
// its spot, not stuck to the pointer once it shows again.
#include <gtest/gtest.h>

#include "match_fixture.h"

namespace hd {
namespace {

class HiddenDragTest : public MatchFixture {};

TEST_F(HiddenDragTest, AGridCardCoveredByTheStoreWhileHeldLetsGo) {
    Card* c = Buy(7, 1);
    ASSERT_TRUE(PressButton("Close"));
    Drag(c->node().WorldPosition(), engine.Find("MergeCollider")->WorldPosition());
    ASSERT_TRUE(state().OnMergeGrid(*c));
    const Vec2 spot = c->node().WorldPosition();

    engine.input().PointerDown(spot);
    Frames(1);
    engine.input().PointerMove(spot + Vec2{60.f, 200.f});
    Frames(1);
    ASSERT_TRUE(c->bDrag);
    ui().ShopOpen();  // as the next stage opens it
    Frames(1);
    ASSERT_FALSE(c->node().activeSelf());
    engine.input().PointerUp(spot + Vec2{60.f, 200.f});
    Frames(1);

    ASSERT_TRUE(PressButton("Close"));
    engine.input().PointerMove({250.f, 400.f});
    Frames(2);
    EXPECT_FALSE(c->bDrag);
    EXPECT_FALSE(ge().MovingCard);
    EXPECT_FALSE(ui().txt_SellPrice->node().activeSelf());
    EXPECT_TRUE(state().OnMergeGrid(*c));
    EXPECT_TRUE(c->node().activeInHierarchy());
    EXPECT_EQ(c->node().WorldPosition(), spot);
}

}  // namespace
}  // namespace hd
