// The combination list: one row per hand from the pair to the straight flush, each with
// the rank badge its combined card wears, its text, an example that the evaluator rates
// as that hand, and the gold its combination costs; opened by "?" and closed again.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "match/match_fixture.h"
#include "match_ui/suit_inks.h"
#include "match_ui/combine_list_popup.h"
#include "rules/hand_evaluation.h"
#include "services/text_id.h"

namespace hd {
namespace {

class CombineListTest : public MatchFixture {
protected:
    Node& List() { return *ui().CombineList; }
};

TEST_F(CombineListTest, EveryHandHasARowWithItsTextExampleAndCost) {
    ASSERT_TRUE(PressButton("btn_Book"));
    ASSERT_TRUE(List().activeSelf());
    Frames(1);
    auto* popup = List().GetComponent<CombineListPopup>();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->txt_Title->text(), context.Text(TextId::HandRankingsTitle));
    ASSERT_EQ(popup->txt_Names.size(), 8u);
    for (int rank = 2; rank <= 9; ++rank) {
        const std::size_t i = static_cast<std::size_t>(rank - 2);
        Node* row = List().FindPath("Row_" + std::to_string(rank));
        ASSERT_NE(row, nullptr) << rank;
        EXPECT_EQ(popup->txt_Names[i]->text(), context.Text(static_cast<std::size_t>(TextId::HandRankingPair) + i));
        EXPECT_EQ(row->FindPath("Rank")->GetComponent<Sprite>()->spriteName(), std::to_string(rank));
        // The example is that hand: the evaluator says so.
        std::vector<rules::CardValue> cards;
        for (int c = 0; Node* card = row->FindPath("Card_" + std::to_string(c)); ++c) {
            const std::string number = card->FindPath("number")->GetComponent<Sprite>()->spriteName();
            const std::string suit = card->FindPath("suit")->GetComponent<Sprite>()->spriteName();
            static const std::vector<std::string> kSuits{"Dia", "Heart", "Clover", "Spade"};
            const int s = static_cast<int>(std::find(kSuits.begin(), kSuits.end(), suit) - kSuits.begin());
            const int n = std::stoi(number.substr(2));
            cards.push_back(rules::CardValue{n, static_cast<Suit>(s), Hand{1, n}, false});
        }
        EXPECT_EQ(rules::EvaluateHand(cards, {}).hand.rank, rank) << "row " << rank;
        const std::string cost = row->FindPath("txt_Cost")->GetComponent<Label>()->text();
        EXPECT_EQ(cost.substr(0, cost.find('-')), std::to_string(rank)) << "a combination costs its rank";
    }
    EXPECT_EQ(List().FindPath("txt_Footer")->GetComponent<Label>()->text(), context.Text(TextId::HandRankingsFooter));

    ASSERT_TRUE(PressButton("btn_PopupClose"));
    EXPECT_FALSE(List().activeSelf());
    EXPECT_TRUE(context.openPopups.empty());
}

// The example cards are drawn in the player's suit colours: red and black, or each suit
// in its own ink.
class CombineListColoursTest : public CombineListTest, public ::testing::WithParamInterface<SuitColours> {
protected:
    void PrepareProfile(PlayerData&) override { context.suitColours = GetParam(); }
};

TEST_P(CombineListColoursTest, ExampleCardsAreInTheSuitColoursChosen) {
    static const std::vector<std::string> kSuits{"Dia", "Heart", "Clover", "Spade"};
    const Color red{0.83f, 0.11f, 0.17f, 1.f}, black{0.09f, 0.09f, 0.11f, 1.f};
    int seen = 0;
    for (int rank = 2; rank <= 9; ++rank)
        for (int c = 0; Node* card = List().FindPath("Row_" + std::to_string(rank) + "/Card_" + std::to_string(c)); ++c) {
            const auto* suit = card->FindPath("suit")->GetComponent<Sprite>();
            const int s = static_cast<int>(std::find(kSuits.begin(), kSuits.end(), suit->spriteName()) - kSuits.begin());
            const Color ink = GetParam() == SuitColours::Four ? FourColourInk(static_cast<Suit>(s)) : s <= 1 ? red : black;
            EXPECT_EQ(suit->color, ink) << "row " << rank << " card " << c;
            EXPECT_EQ(card->FindPath("number")->GetComponent<Sprite>()->color, ink) << "row " << rank << " card " << c;
            ++seen;
        }
    EXPECT_GT(seen, 30);
}

INSTANTIATE_TEST_SUITE_P(Colours, CombineListColoursTest, ::testing::Values(SuitColours::Two, SuitColours::Four),
                         [](const auto& info) { return info.param == SuitColours::Four ? "Four" : "Two"; });

}  // namespace
}  // namespace hd
