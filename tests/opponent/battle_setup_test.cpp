// Between preparation and battle: the player's empty hand slots filled from the
// leftovers, the battle counters, the merge grid cleared, the opponent's board cleared.
#include <gtest/gtest.h>

#include "../match/match_fixture.h"

namespace hd {
namespace {

class BattleSetupTest : public MatchFixture {
protected:
    // Every card made here is worth 2, the amount the sale test counts on.
    Card* Make(Hand h) {
        Card* c = NewPlayerCard(h, 2);
        c->value = 2;
        return c;
    }
    Card* InSlot(Slot& s, Hand h, Placement placement) {
        Card* c = Make(h);
        PutInSlot(*c, s, placement);
        return c;
    }
    // The card enters the merge grid by ActivateHand at the first bound of the combine area, or at
    // the origin if the scene has none.
    Card* OnGrid(Hand h) {
        Card* c = Make(h);
        c->ActivateHand(ui().CombineBound[0] ? ui().CombineBound[0]->WorldPosition() : Vec2{});
        return c;
    }
    Slot& Draw(int i) { return *ge().hand_grid[static_cast<std::size_t>(i)]; }
    Slot& Mine(int i) { return *ge().hand_player[static_cast<std::size_t>(i)]; }
};

TEST_F(BattleSetupTest, EmptyHandSlotsTakeTheBestLeftoversAndTheCountersFollow) {
    // Opens a third hand slot, so that slots 0 and 2 are empty on either side of the kept card.
    Mine(2).SetActive(true);
    Card* kept = InSlot(Mine(1), {1, 5}, Placement::HandSlot);
    kept->battle_result = BattleResult::Lost;  // from the last stage
    Card* grid = OnGrid({1, 3});
    Card* pair = InSlot(Draw(0), {2, 8}, Placement::DrawSlot);
    Card* joker = InSlot(Draw(1), {1, 14}, Placement::DrawSlot);
    // The number and the hand are both set to 15 after the card is made; this is the joker that
    // must stay on the bench although 15 beats the nine.
    joker->number = 15;
    joker->hand = {1, 15};
    Card* nine = InSlot(Draw(2), {1, 9}, Placement::DrawSlot);
    Card* opp = InSlot(*ge().hand_opponent[0], {1, 4}, Placement::HandSlot);
    opp->side = Side::Opponent;

    opponent().SetBattleParameters();
    EXPECT_EQ(state().phase, MatchPhase::Battle);
    EXPECT_EQ(Mine(0).card.get(), pair);  // the Pair first
    EXPECT_EQ(Mine(1).card.get(), kept);
    EXPECT_EQ(Mine(2).card.get(), nine);  // the joker is no leftover
    EXPECT_EQ(Draw(1).card.get(), joker);
    EXPECT_TRUE(state().OnMergeGrid(*grid));
    EXPECT_EQ(state().player_hands, (std::vector<Hand>{{2, 8}, {1, 5}, {1, 9}}));
    EXPECT_EQ(kept->battle_result, BattleResult::NotFought);
    ASSERT_EQ(ge().opponent_deck.size(), 1u);
    EXPECT_EQ(ge().opponent_deck[0].get(), opp);
    // Three player hands meet one opponent hand: one battle is fought, and the 3 - 1 = 2 hands
    // without an opponent count as wins for the player.
    EXPECT_EQ(ge().battle_limit, 1);
    EXPECT_EQ(ge().player_unearned_wins, 2);
    EXPECT_EQ(ge().opponent_unearned_wins, 0);
    EXPECT_TRUE(ui().ToggleAuto->activeSelf());
    EXPECT_FALSE(ui().Button_Skip->activeSelf());

    // The line-up goes to the statistics strongest first.
    opponent().SaveDeck();
    // Before this call the hands stood in slot order. At equal rank the higher number goes first,
    // so the 9 now precedes the 5.
    EXPECT_EQ(state().player_hands, (std::vector<Hand>{{2, 8}, {1, 9}, {1, 5}}));
    EXPECT_EQ(ge().save_deck_calls, 1);
}

TEST_F(BattleSetupTest, MergeGridGoesBackToTheBenchStrongestFirstAndTheRestIsSold) {
    // Slots 1 to 7 are filled and slot 0 stays free, so just one of the three grid cards can
    // return.
    for (int i = 1; i < 8; ++i) InSlot(Draw(i), {1, 2}, Placement::DrawSlot);  // one free draw slot
    Card* weak = OnGrid({1, 3});
    Card* strong = OnGrid({2, 4});
    Card* middle = OnGrid({1, 6});
    // The sold cards are destroyed, so they are watched through weak references; the plain
    // pointers must not be used after the sale.
    WeakRef<Card> weakRef = weak, middleRef = middle;
    const int gold = state().gold;
    opponent().SellUnusedCards();
    EXPECT_TRUE(state().grid_merge.empty());
    EXPECT_EQ(Draw(0).card.get(), strong);
    EXPECT_EQ(strong->placement, Placement::DrawSlot);
    EXPECT_EQ(strong->Parent_Slot.get(), &Draw(0));
    EXPECT_EQ(strong->node().WorldPosition(), Draw(0).node().WorldPosition());
    EXPECT_EQ(state().gold, gold + 4);  // two cards sold for 2 each
    // The references are checked after a frame has passed, when the destruction has taken effect.
    Frames(1);
    EXPECT_FALSE(weakRef);
    EXPECT_FALSE(middleRef);
}

TEST_F(BattleSetupTest, ClearOpponentHandEmptiesTheOpponentRowAndWhitensMyCards) {
    Card* opp = InSlot(*ge().hand_opponent[3], {2, 5}, Placement::HandSlot);
    WeakRef<Card> oppRef = opp;
    Card* mine = InSlot(Mine(0), {1, 7}, Placement::HandSlot);
    ASSERT_NE(mine->background, nullptr);
    // The tint has half alpha, so the check for white also covers the opacity.
    mine->background->color = Color{1.f, 0.f, 0.f, 0.5f};
    state().opponent_hands = {{2, 5}};
    opponent().ClearOpponentHand();
    EXPECT_FALSE(ge().hand_opponent[3]->card);
    EXPECT_EQ(mine->background->color, (Color{1.f, 1.f, 1.f, 1.f}));
    EXPECT_EQ(state().opponent_hands.size(), 1u);  // the line-up itself stays
    Frames(1);
    EXPECT_FALSE(oppRef);
}

}  // namespace
}  // namespace hd
