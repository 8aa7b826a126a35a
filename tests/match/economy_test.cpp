// Gold, income, experience and sell mode of a match, through the real game scene.
#include <gtest/gtest.h>

#include "match_fixture.h"

#include "services/text_id.h"

namespace hd {
namespace {

// Each test sets the match state directly or presses a HUD button, lets the game controller act,
// then reads back both the state and the labels drawn from it. State, controller and HUD belong to
// one scene, so a call made early in a test shapes what later checks see. The match opens with 5
// gold, which several expected sums build on.
class EconomyTest : public MatchFixture {
protected:
};

struct StreakCase {
    int win;
    int lose;
    int bonus;    // paid with the income
    int preview;  // shown in the income preview
};

class StreakTest : public EconomyTest, public ::testing::WithParamInterface<StreakCase> {};

// The bonus is for the streak as it stands, while the preview matches the bonus of a streak one
// longer: three wins pay 1 and preview 2, the amount four wins pay.
TEST_P(StreakTest, BonusAndPreviewFollowTheirTables) {
    state().winstreak = GetParam().win;
    state().losestreak = GetParam().lose;
    EXPECT_EQ(ge().StreakBonus(), GetParam().bonus);
    ge().SetIncomeGoldText();
    EXPECT_EQ(ui().txt_streakgold->text(), std::to_string(GetParam().preview));
}

// The two sides part at the long end. A fifth loss still pays 3 but previews 0, because a sixth
// pays nothing, whereas a winning streak stays at 3.
INSTANTIATE_TEST_SUITE_P(Streaks, StreakTest,
                         ::testing::Values(StreakCase{0, 0, 0, 0}, StreakCase{2, 0, 0, 1}, StreakCase{0, 2, 0, 1},
                                           StreakCase{3, 0, 1, 2}, StreakCase{0, 3, 1, 2}, StreakCase{4, 0, 2, 3},
                                           StreakCase{0, 4, 2, 3}, StreakCase{0, 5, 3, 0}, StreakCase{0, 6, 0, 0},
                                           StreakCase{5, 0, 3, 3}, StreakCase{6, 0, 3, 3}));

TEST_F(EconomyTest, GainingGoldCountsTowardTheTotalAndShowsTheIncome) {
    // A price of 9 lies between the two gold amounts tested, 12 and 3, so the label has to show
    // both its affordable and its unaffordable colour.
    state().merge_price = 9;
    ge().GainGold(7);
    EXPECT_EQ(state().gold, 12);
    EXPECT_EQ(state().total_earned, 12);
    EXPECT_EQ(ui().txt_gold->text(), "12");
    EXPECT_EQ(ui().txt_TurnGetGold->text(), "+7");
    EXPECT_TRUE(ui().TurnGetGold->activeSelf());
    EXPECT_EQ(ui().txt_MergePrice->color, (Color{1.f, 1.f, 0.5f, 1.f}));

    // A sale adds gold but not to the total earned; the merge price turns red when unaffordable.
    state().gold = 0;
    ge().Sell(3);
    EXPECT_EQ(state().gold, 3);
    EXPECT_EQ(state().total_earned, 12);
    EXPECT_EQ(ui().txt_gold->text(), "3");
    EXPECT_EQ(ui().txt_MergePrice->color, (Color{1.f, 0.f, 0.f, 1.f}));
}

// Interest and base income have labels of their own: 57 gold previews 5 interest, and the base of
// 7 is shown unchanged.
TEST_F(EconomyTest, IncomePreviewShowsInterestAndBase) {
    state().gold = 57;
    state().base_income = 7;
    ge().SetIncomeGoldText();
    EXPECT_EQ(ui().txt_Interestgold->text(), "5");
    EXPECT_EQ(ui().txt_basegold->text(), "7");
}

// One gold short is refused with a toast and nothing is deducted; a price equal to the gold held
// is accepted and leaves 0.
TEST_F(EconomyTest, PaymentNeedsTheWholePrice) {
    ASSERT_EQ(state().gold, 5);
    EXPECT_FALSE(ge().Purchase(6));
    EXPECT_EQ(state().gold, 5);
    EXPECT_TRUE(ToastShows(context.Text(TextId::NotEnoughGold)));
    EXPECT_TRUE(ge().Purchase(5));
    EXPECT_EQ(state().gold, 0);
    EXPECT_EQ(ui().txt_gold->text(), "0");
}

TEST_F(EconomyTest, BuyingExperienceRaisesTheLevelAndOpensAHandSlot) {
    ASSERT_TRUE(PressButton("Close"));
    ASSERT_TRUE(PressButton("GainExp"));
    EXPECT_EQ(state().gold, 0);
    // The level label runs one below the stored level, so level 3 reads "Lv.2". Experience beyond
    // what completed the last level carries over, here 2 of the 4 needed, which fills half the
    // gauge.
    EXPECT_EQ(state().level, 3);
    EXPECT_EQ(ui().txt_level->text(), "Lv.2");
    EXPECT_EQ(ui().txt_exp->text(), "2 / 4");
    EXPECT_FLOAT_EQ(ui().experienceGauge->fillAmount, 0.5f);
    // Slots count from 0, so level 3 opens the third slot, index 2, and index 3 stays shut.
    EXPECT_TRUE(state().hand_player[2]->active);
    EXPECT_TRUE(ge().Slot_Levelup[2]->activeSelf());
    EXPECT_FALSE(state().hand_player[3]->active);
}

TEST_F(EconomyTest, TheTopLevelTakesNoMoreExperience) {
    // Level 6 with 61 of the 62 points that complete it.
    ge().GainExp(61);
    ASSERT_EQ(state().level, 6);
    EXPECT_EQ(ui().txt_exp->text(), "31 / 32");
    ge().GainExp(1);
    EXPECT_EQ(state().level, 7);
    EXPECT_EQ(ui().txt_level->text(), "Lv.6");
    EXPECT_EQ(ui().txt_exp->text(), "MAX");
    EXPECT_FLOAT_EQ(ui().experienceGauge->fillAmount, 1.f);
    EXPECT_TRUE(state().hand_player[6]->active);
    const int exp = state().exp;
    ge().GainExp(10);
    EXPECT_EQ(state().exp, exp);

    // The button refuses at the top level without charging.
    state().gold = 20;
    ASSERT_TRUE(PressButton("Close"));
    ASSERT_TRUE(PressButton("GainExp"));
    EXPECT_EQ(state().gold, 20);
}

TEST_F(EconomyTest, SellModeShowsThePricesOfSellableCards) {
    Card* drawn = Buy(7, 1);
    Card* hand = Buy(8, 2);
    // Moving this card out of the draw slots gives one sellable card in each place, which the
    // battle phase later tells apart.
    hand->PlaceCardHand(*state().hand_player[0].get());
    Card* joker = Buy(9, 3);
    joker->number = 15;

    ge().SetSellText(true);
    EXPECT_TRUE(state().bSell);
    EXPECT_TRUE(ui().SellToggle->activeSelf());
    EXPECT_TRUE(drawn->sellprice->activeSelf());
    EXPECT_TRUE(hand->sellprice->activeSelf());
    EXPECT_FALSE(joker->sellprice->activeSelf());  // an unedited joker does not sell
    EXPECT_EQ(drawn->sellprice->GetComponentInChildren<Label>()->text(), "2");

    ge().SetSellText(false);
    EXPECT_FALSE(ui().SellToggle->activeSelf());
    EXPECT_FALSE(drawn->sellprice->activeSelf());
    EXPECT_FALSE(hand->sellprice->activeSelf());

    // In the battle phase only the draw-slot cards can be sold, so only they show a price.
    state().phase = MatchPhase::Battle;
    ge().SetSellText(true);
    EXPECT_TRUE(drawn->sellprice->activeSelf());
    EXPECT_FALSE(hand->sellprice->activeSelf());
}

}  // namespace
}  // namespace hd
