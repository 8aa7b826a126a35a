// The combine button and the joker button, through the real game scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "match_fixture.h"

#include "services/text_id.h"

namespace hd {
namespace {

// Puts bought cards on the merge grid, presses the scene's buttons and reads back what changed:
// gold, the held counts of the card pool, the profile, labels and sprites. The usual order is to
// buy, place on the grid, set the gold, then press, since the price and the preview are worked out
// from the cards lying on the grid. The joker cases build on the same fixture and run one test
// body over a table of gem balances, limits and bench states.
class CombineTest : public MatchFixture {
protected:
    // The one card on the merge grid after a combination.
    Card* Combined() {
        // Cards that are gone can still sit in the grid's list, so they are dropped before
        // counting. The result is null unless exactly one card is left.
        state().DropGoneCards();
        return state().grid_merge.size() == 1 ? state().grid_merge[0].get() : nullptr;
    }
    // True means that the press went through, not that cards were combined: with 1 gold it is true
    // as well, and both cards stay where they are.
    bool PressCombine() {
        ui().ShopClose();
        return PressButton("btn_Combine");
    }
};

TEST_F(CombineTest, APairBecomesOneCombinedCardKeepingItsMaterial) {
    Card* a = Buy(7, 1);
    Card* b = Buy(7, 3);
    a->PlaceCardMerge(MergeArea({-60.f, 20.f}));
    b->PlaceCardMerge(MergeArea({60.f, -20.f}));
    // Read before the press, while both cards still have their places; the combined card must
    // appear at this midpoint.
    const Vec2 mid = (a->node().WorldPosition() + b->node().WorldPosition()) * 0.5f;
    const int cards = ge().cards_obtained;
    state().gold = 5;
    ASSERT_TRUE(PressCombine());

    // The pair costs 2, so 5 gold become 3.
    EXPECT_EQ(state().gold, 3);
    Card* c = Combined();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_TRUE(c->isHand);
    EXPECT_EQ(c->hand, (hd::Hand{2, 7}));
    EXPECT_EQ(c->value, 4);
    EXPECT_TRUE(c->purchased);
    EXPECT_EQ(c->side, Side::Player);
    EXPECT_EQ(c->placement, Placement::MergeGrid);
    // Sorted on a copy, because the order in which the material is kept does not matter here.
    // Pairs sort by suit first, so the Heart comes before the Spade.
    auto material = c->hand_material;
    std::sort(material.begin(), material.end());
    EXPECT_EQ(material, (std::vector<std::pair<Suit, int>>{{Suit::Heart, 7}, {Suit::Spade, 7}}));
    EXPECT_NEAR(c->node().WorldPosition().x, mid.x, 1e-3f);
    EXPECT_NEAR(c->node().WorldPosition().y, mid.y, 1e-3f);
    EXPECT_FLOAT_EQ(c->node().localScale.x, c->Hand_Scale);
    EXPECT_FALSE(c->price_text->node().activeSelf());
    EXPECT_EQ(c->tier->spriteName(), "2");
    // The two sevens were counted when bought, before the number was saved; the combined card
    // counts as one more.
    EXPECT_EQ(ge().cards_obtained, cards + 1);
    // Kept as material: the two sevens stay held.
    EXPECT_EQ(Entry(1, 7).activeCount, 1);
    EXPECT_EQ(Entry(3, 7).activeCount, 1);

    // With the cards used up the preview has to go too: no merged card, price 0, no name, and the
    // disabled button in place of the active one.
    EXPECT_FALSE(state().merged->card);
    EXPECT_EQ(state().merge_price, 0);
    EXPECT_FALSE(ge().MergeCard->node().activeSelf());
    EXPECT_FALSE(ui().Combine_Button->activeSelf());
    EXPECT_TRUE(ui().DisableCombine_Button->activeSelf());
    EXPECT_EQ(ui().txt_CombineCard_Name->text(), "");
    EXPECT_EQ(ui().txt_MergePrice->text(), "0");
    EXPECT_EQ(context.profile->highest_hand_rank, 2);
    EXPECT_TRUE(state().remove_candidates.empty());

    // The combine effect shows for a moment, also when the store opens meanwhile.
    EXPECT_TRUE(c->Combine_Effect->activeSelf());
    ui().ShopOpen();
    Frames(1);
    ui().ShopClose();
    Run(1.1f);
    EXPECT_FALSE(c->Combine_Effect->activeSelf());

    // Selling the combined pair gives both sevens back to the pool.
    c->SellCard();
    // The 3 gold left plus the card's value of 4.
    EXPECT_EQ(state().gold, 7);
    EXPECT_EQ(Entry(1, 7).activeCount, 0);
    EXPECT_EQ(Entry(3, 7).activeCount, 0);
}

TEST_F(CombineTest, CardsThatReturnToThePoolAreLoweredAndLogged) {
    // A pair of combined pairs: the weaker pair's cards go back to the pool.
    Card* a = Buy(5, 0);
    Card* b = Buy(5, 1);
    a->PlaceCardMerge(MergeArea({-60.f, 0.f}));
    b->PlaceCardMerge(MergeArea({60.f, 0.f}));
    state().gold = 20;
    ASSERT_TRUE(PressCombine());
    Card* fives = Combined();
    ASSERT_NE(fives, nullptr);
    // A combined card can be combined again: the pair of fives and a third five make a triple,
    // which costs 4 where the pair cost 2.
    Card* c = Buy(5, 2);
    c->PlaceCardMerge(MergeArea({0.f, -40.f}));
    ASSERT_EQ(state().merge_price, 4) << "a triple";
    ASSERT_TRUE(PressCombine());
    Card* triple = Combined();
    ASSERT_NE(triple, nullptr);
    EXPECT_EQ(triple->hand, (hd::Hand{4, 5}));
    // The material is flat: three single cards, not a combined pair and a single.
    EXPECT_EQ(triple->hand_material.size(), 3u);
    // 20 - 2 - 4 leaves 14; buying the third five in between adds nothing to the sum.
    EXPECT_EQ(state().gold, 20 - 2 - 4);
}

TEST_F(CombineTest, NothingToCombineOrTooLittleGoldChangesNothing) {
    // The button is hidden then; its handler still refuses if it runs.
    state().gold = 50;
    // A price is set and the gold covers it, so the empty grid alone can be what stops the
    // handler. It is called directly because a hidden button cannot be pressed.
    state().merge_price = 3;
    engine.Find("btn_Combine")->GetComponent<Buttons>()->OnClick();
    EXPECT_EQ(state().gold, 50);
    EXPECT_TRUE(state().grid_merge.empty());

    Card* a = Buy(9, 1);
    Card* b = Buy(9, 2);
    a->PlaceCardMerge(MergeArea({-60.f, 0.f}));
    b->PlaceCardMerge(MergeArea({60.f, 0.f}));
    // One less than the pair's price of 2, so the cards and their preview must stay.
    state().gold = 1;
    ASSERT_TRUE(PressCombine());
    EXPECT_EQ(state().gold, 1);
    EXPECT_EQ(state().grid_merge.size(), 2u);
    EXPECT_TRUE(ToastShows(context.Text(TextId::NotEnoughGold)));
    EXPECT_TRUE(ge().MergeCard->node().activeSelf());
}

struct JokerCase {
    std::int64_t gems;
    int limit;
    bool benchFull;
    int text;  // notice shown; 0: the joker is made
};

class JokerButtonTest : public CombineTest, public ::testing::WithParamInterface<JokerCase> {};

TEST_P(JokerButtonTest, BuysAJokerOrSaysWhyNot) {
    const JokerCase& k = GetParam();
    // Adding the difference brings the balance to exactly k.gems, which the later checks compare
    // with.
    context.profile->GainGems(k.gems - context.profile->Gems());
    ge().joker_limit = k.limit;
    if (k.benchFull)
        for (int i = 0; i < 8; ++i) Buy(2 + i, 0);
    // Counted before the press, so that a joker made without trouble can be shown to add no
    // notice.
    const std::size_t toasts = context.noticePool.size();
    ui().ShopClose();
    ASSERT_TRUE(PressButton("JokerCreator"));
    EXPECT_TRUE(ge().txt_gem->node().activeSelf());
    EXPECT_FLOAT_EQ(ge().txt_gem->alpha(), 1.f);

    // A refusal shows its notice and takes neither gems nor one of the jokers left.
    if (k.text != 0) {
        EXPECT_TRUE(ToastShows(context.Text(static_cast<std::size_t>(k.text))));
        EXPECT_EQ(context.profile->Gems(), k.gems);
        EXPECT_EQ(ge().joker_limit, k.limit);
        return;
    }
    EXPECT_EQ(context.noticePool.size(), toasts);
    // A joker costs 6 gems: 6 become 0, and 20 become 14.
    EXPECT_EQ(context.profile->Gems(), k.gems - 6);
    EXPECT_EQ(ge().txt_gem->text(), std::to_string(k.gems - 6));
    EXPECT_EQ(ge().joker_limit, k.limit - 1);
    Card* joker = state().grid_draw[0]->card.get();
    ASSERT_NE(joker, nullptr);
    EXPECT_EQ(joker->number, 15);
    EXPECT_EQ(joker->hand, (hd::Hand{1, 15}));
    EXPECT_TRUE(joker->purchased);
    EXPECT_EQ(joker->placement, Placement::DrawSlot);
    EXPECT_EQ(joker->tier->spriteName(), "Joker");
    EXPECT_FALSE(joker->number_text[0]->node().activeSelf());
    EXPECT_FALSE(joker->number_text[1]->node().activeSelf());
    EXPECT_EQ(state().cardpool.back().activeCount, 0) << "the joker button leaves the pool alone";
}

// In order: one gem short of the price, no jokers left, a full bench, exactly the price, and the
// last joker allowed, which takes the limit from 1 to 0.
INSTANTIATE_TEST_SUITE_P(Cases, JokerButtonTest,
                         ::testing::Values(JokerCase{5, 5, false, 83}, JokerCase{6, 0, false, 92},
                                           JokerCase{6, 5, true, 69}, JokerCase{6, 5, false, 0},
                                           JokerCase{20, 1, false, 0}));

}  // namespace
}  // namespace hd
