// The tutorial inside a real match on a profile that has not finished it: steps that find
// nothing to point at pass on instead of holding the player, the marked cards and the
// restrictions, clicks only after a step has appeared, the combination list, and the end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "match/match_fixture.h"
#include "match_ui/tutorials.h"
#include "match_ui/bot_player.h"
#include "match_ui/tutorial_template.h"
#include "rules/card_numbers.h"

namespace hd {
namespace {

class TutorialTest : public MatchFixture {
protected:
    void PrepareProfile(PlayerData& p) override { p.tutorial_complete = false; }

    Tutorials& tutorial() {
        Tutorials* t = RunningTutorial(GameEngine::Running(engine));
        if (!t) ADD_FAILURE() << "no tutorial runs";
        return *t;
    }
    // Shows `step` as if the steps before it had been passed.
    void ShowStep(TutorialStep step) {
        Tutorials& t = tutorial();
        t.ProgressObject[static_cast<std::size_t>(t.step)]->SetActive(false);
        t.step = static_cast<TutorialStep>(static_cast<int>(step) - 1);
        t.NextProgress();
    }
    // Puts cards of these numbers (0: a joker) on the bench, in slot order.
    std::vector<Card*> Bench(const std::vector<int>& numbers) {
        std::vector<Card*> cards;
        int suit = 0;
        for (int n : numbers) {
            Card* c = n == 0 ? nullptr : Buy(n, suit++ % 4);
            if (n == 0) {
                Slot* slot = ge().Draw_GetEmptySlot();
                c = ge().NewCard(*ge().Cards_Panel);
                c->SetJoker(*slot);
            }
            cards.push_back(c);
        }
        return cards;
    }
    Node& Step(TutorialStep step) { return *tutorial().ProgressObject[static_cast<std::size_t>(step)]; }
    // The world rectangle of an indicator's arrow at the current step.
    Rect ArrowRect(int indicator) {
        const Node& arrow = *Step(tutorial().step).FindPath("Indicator_" + std::to_string(indicator) + "/Arrow");
        return WorldRect(arrow, arrow.GetComponent<Sprite>()->size);
    }
    // Where the arrow's tip is: the middle of its edge nearest the point it was put at.
    Vec2 ArrowTip(int indicator) {
        const Node& n = *Step(tutorial().step).FindPath("Indicator_" + std::to_string(indicator));
        const Transform2D world = n.WorldTransform();
        return world.Apply({0.f, 50.f - 28.f});
    }
    static Rect WorldRect(const Node& n, Vec2 size) {
        const Transform2D world = n.WorldTransform();
        const Vec2 a = world.Apply(size * -0.5f);
        const Vec2 b = world.Apply(size * 0.5f);
        return Rect{(a + b) * 0.5f, {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}};
    }
    static bool Overlap(const Rect& a, const Rect& b) {
        return a.Left() < b.Right() && b.Left() < a.Right() && a.Bottom() < b.Top() && b.Bottom() < a.Top();
    }
    Vec2 GridPoint(float dx) {
        Node* grid = FindActive("MergeCollider");
        if (!grid) ADD_FAILURE() << "the merge grid is hidden";
        return (grid ? grid->WorldPosition() : Vec2{}) + Vec2{dx, 0.f};
    }
};

TEST_F(TutorialTest, StartsAtTheFirstStepWithTheMatchPaused) {
    Tutorials& t = tutorial();
    EXPECT_EQ(t.step, TutorialStep::Welcome);
    EXPECT_EQ(t.steps(), kTutorialSteps);
    EXPECT_TRUE(Step(TutorialStep::Welcome).activeSelf());
    EXPECT_EQ(t.txt_TutorialText[0]->text(), context.texts.tutorials[0].text);
    EXPECT_TRUE(ge().bGamePause);
    const float time = state().time;
    Run(1.f);
    EXPECT_EQ(state().time, time);
    EXPECT_EQ(state().HP, 50);
    EXPECT_EQ(state().HP_Opponent, 10);
}

TEST_F(TutorialTest, AStepIsClickedAwayOnlyOnceItHasAppeared) {
    Tutorials& t = tutorial();
    ClickAt({0.f, 0.f});
    EXPECT_EQ(t.step, TutorialStep::Welcome);
    Run(0.5f);
    ClickAt({0.f, 0.f});
    EXPECT_EQ(t.step, TutorialStep::PreparationTime);
    EXPECT_FALSE(Step(TutorialStep::Welcome).activeSelf());
    EXPECT_TRUE(Step(TutorialStep::PreparationTime).activeSelf());
    ClickAt({0.f, 0.f});  // step 1 is still appearing
    EXPECT_EQ(t.step, TutorialStep::PreparationTime);
}

// Steps that point at cards or at a combination the board may not have: each either marks
// what is there or passes on, so that no step waits for an action the player cannot do.
TEST_F(TutorialTest, StepsThatFindNothingToMarkPassOn) {
    struct Case {
        const char* what;
        std::vector<int> bench;  // 0: a joker
        TutorialStep step;
        TutorialStep expected;   // the step shown afterwards
    };
    const Case cases[] = {
        {"pair step without a pair", {2, 3, 4, 5}, TutorialStep::PairOnGrid, TutorialStep::SellMode},
        {"pair step with a pair", {2, 3, 4, 3}, TutorialStep::PairOnGrid, TutorialStep::PairOnGrid},
        {"pair step with a joker and no pair", {0, 3, 4, 2}, TutorialStep::PairOnGrid, TutorialStep::SellMode},
        {"combine step with nothing to combine", {2, 2, 4}, TutorialStep::Combine, TutorialStep::SellMode},
        {"sell step with no card at all", {}, TutorialStep::SellCard, TutorialStep::CombineAgain},
        {"sell step with only high cards", {10, 13}, TutorialStep::SellCard, TutorialStep::SellCard},
        {"sell step with only a joker, which does not sell", {0}, TutorialStep::SellCard, TutorialStep::CombineAgain},
        {"place step with no card for a hand slot", {0}, TutorialStep::FillHand, TutorialStep::WaitForBattle},
        {"place step with one card", {0, 5}, TutorialStep::FillHand, TutorialStep::FillHand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Bench(c.bench);
        ShowStep(c.step);
        EXPECT_EQ(tutorial().step, c.expected);
        EXPECT_TRUE(Step(c.expected).activeSelf());
        for (int s = 0; s < tutorial().steps(); ++s) {
            if (s == static_cast<int>(c.expected)) continue;
            EXPECT_FALSE(Step(static_cast<TutorialStep>(s)).activeSelf()) << "step " << s;
        }
    }
}

TEST_F(TutorialTest, MarkedPairIsTheOnlyCardToMoveAndCombinesEvenWhenGoldIsShort) {
    std::vector<Card*> cards = Bench({2, 4, 3, 4});
    ui().ShopClose();  // as at the step before
    ShowStep(TutorialStep::PairOnGrid);
    Tutorials& t = tutorial();
    ASSERT_EQ(t.combine_1.get(), cards[1]);
    ASSERT_EQ(t.combine_2.get(), cards[3]);
    const WeakRef<Card> first = cards[1], second = cards[3];
    // An unmarked card cannot be picked up: the panel covers it, and a press is refused.
    cards[0]->OnPress(true);
    EXPECT_FALSE(cards[0]->bDrag);
    // The marked pair goes onto the grid; the pair forms and the combine step shows.
    state().gold = 1;  // four cards bought at one gold each leave one
    Drag(cards[1]->node().WorldPosition(), GridPoint(-60.f));
    EXPECT_EQ(t.step, TutorialStep::PairOnGrid);
    Drag(cards[3]->node().WorldPosition(), GridPoint(60.f));
    ASSERT_EQ(t.step, TutorialStep::Combine);
    EXPECT_GE(state().gold, state().merge_price);
    ASSERT_TRUE(PressButton("btn_Combine"));
    EXPECT_EQ(t.step, TutorialStep::SellMode);
    EXPECT_EQ(state().gold, 0);
    Frames(2);
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), nullptr);
}

// The bot at the sell step with a joker first on the bench and no low card: it sells
// the card that does sell, and the tutorial goes on.
TEST_F(TutorialTest, TheBotSellsPastAJokerAtTheSellStep) {
    std::vector<Card*> cards = Bench({0, 12});
    const WeakRef<Card> joker = cards[0];
    ShowStep(TutorialStep::SellMode);
    engine.sceneRoot().AddChild("Bot").AddComponent<BotPlayer>().editsJokers = false;
    for (int i = 0; i < 600 && tutorial().step <= TutorialStep::SellCard; ++i) Frames(1);
    EXPECT_GT(tutorial().step, TutorialStep::SellCard);
    EXPECT_TRUE(joker && !joker->Gone());
}

TEST_F(TutorialTest, WithoutALowCardAnyCardSellsAndSellModeEndsWithTheSale) {
    std::vector<Card*> cards = Bench({12, 10});
    ShowStep(TutorialStep::SellMode);
    ASSERT_TRUE(PressButton("Sell"));
    ASSERT_EQ(tutorial().step, TutorialStep::SellCard);
    EXPECT_EQ(tutorial().sell_target.get(), nullptr);
    EXPECT_TRUE(state().bSell);
    const WeakRef<Card> sold = cards[1];
    Click(cards[1]->node());
    EXPECT_EQ(tutorial().step, TutorialStep::CombineAgain);
    EXPECT_FALSE(state().bSell);
    Frames(1);
    EXPECT_EQ(sold.get(), nullptr);
    EXPECT_FALSE(cards[0]->Gone());
}

TEST_F(TutorialTest, TheLowestLowCardIsMarkedForSale) {
    std::vector<Card*> cards = Bench({9, 4, 12, 4});
    ShowStep(TutorialStep::SellMode);
    ASSERT_TRUE(PressButton("Sell"));
    ASSERT_EQ(tutorial().sell_target.get(), cards[1]);
    // The panel leaves only the marked card open.
    Click(cards[0]->node());
    EXPECT_FALSE(cards[0]->Gone());
    EXPECT_EQ(tutorial().step, TutorialStep::SellCard);
    Click(cards[1]->node());
    EXPECT_EQ(tutorial().step, TutorialStep::CombineAgain);
}

TEST_F(TutorialTest, TheCardMarkedForSaleIsTheLowestSingleCard) {
    // The pair combined a step before stands on the bench with the lowest number of all.
    struct Case {
        const char* what;
        std::vector<int> singles;
        int marked;  // index into singles; -1: none marked
    };
    const Case cases[] = {
        {"low singles beside the pair", {9, 4, 12}, 1},
        {"only high singles beside the pair", {12, 11}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        Card* pair = NewPlayerCard({2, 2}, 0);
        PutInSlot(*pair, DrawSlot(0), Placement::DrawSlot);
        const std::vector<Card*> singles = Bench(c.singles);
        ShowStep(TutorialStep::SellMode);
        ASSERT_TRUE(PressButton("Sell"));
        ASSERT_EQ(tutorial().step, TutorialStep::SellCard);
        Card* expected = c.marked < 0 ? nullptr : singles[static_cast<std::size_t>(c.marked)];
        EXPECT_EQ(tutorial().sell_target.get(), expected);
        if (expected) {
            EXPECT_LT((ArrowTip(0) - At(*expected)).Length(), 100.f);
            // The panel keeps the pair out of reach.
            Click(pair->node());
            EXPECT_FALSE(pair->Gone());
            EXPECT_EQ(tutorial().step, TutorialStep::SellCard);
        }
    }
}

TEST_F(TutorialTest, TheBuyingStepPointsAtAnOfferStillOnShow) {
    ShowStep(TutorialStep::BuyCards);
    state().gold = 50;
    auto offerUnderArrow = [&]() -> Node* {
        for (Node* offer : ge().PurchaseCards)
            if (std::fabs(offer->WorldPosition().x - ArrowTip(0).x) < 1.f) return offer;
        return nullptr;
    };
    // Three purchases, each of the offer pointed at: the arrow moves on to one still shown.
    for (int bought = 0; bought < 3; ++bought) {
        SCOPED_TRACE(bought);
        Node* offer = offerUnderArrow();
        ASSERT_NE(offer, nullptr);
        ASSERT_TRUE(offer->activeSelf()) << "the arrow points at an emptied place";
        Click(*offer);
        ASSERT_FALSE(offer->activeSelf());
        ASSERT_EQ(tutorial().step, TutorialStep::BuyCards);
    }
    Node* offer = offerUnderArrow();
    ASSERT_NE(offer, nullptr);
    EXPECT_TRUE(offer->activeSelf());
}

TEST_F(TutorialTest, TheIncomeStepPointsAtTheIncomeBox) {
    ShowStep(TutorialStep::Income);
    // The income box: its six labels' boxes together.
    const Node& income = *engine.Find("Income");
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    for (const auto& child : income.children()) {
        const Label* l = child->GetComponent<Label>();
        if (!l) continue;  // the anchor
        const Rect r = WorldRect(*child, l->size);
        left = std::min(left, r.Left());
        right = std::max(right, r.Right());
        bottom = std::min(bottom, r.Bottom());
        top = std::max(top, r.Top());
    }
    const Rect box{{(left + right) / 2.f, (bottom + top) / 2.f}, {right - left, top - bottom}};
    const Vec2 tip = ArrowTip(0);
    EXPECT_TRUE(tip.x > box.Left() && tip.x < box.Right() + 20.f && tip.y > box.Bottom() && tip.y < box.Top())
        << tip.x << "," << tip.y;
    // Its arrows cover neither the stage wins above it nor a hand slot, and stay on screen.
    std::vector<Rect> keepClear{WorldRect(ui().txt_Player_2_BattleStatus->node(), {60.f, 30.f})};
    for (const auto& slot : state().hand_player) keepClear.push_back(WorldRect(slot->node(), slot->node().collider->size));
    for (int i = 0; i < 3; ++i) {
        if (!Step(TutorialStep::Income).FindPath("Indicator_" + std::to_string(i))->activeSelf()) continue;
        SCOPED_TRACE(i);
        const Rect arrow = ArrowRect(i);
        for (const Rect& r : keepClear) EXPECT_FALSE(Overlap(arrow, r));
        EXPECT_LE(arrow.Right(), Engine::kCanvasWidth / 2.f);
    }
}

TEST_F(TutorialTest, HandSlotsOpenAtThePlacingStepAndOneCardIsEnoughWhenItIsTheLast) {
    std::vector<Card*> cards = Bench({0, 5});
    Slot& slot = *ge().hand_player[0];
    ShowStep(TutorialStep::HandList);
    cards[1]->PlaceCardHand(slot);
    EXPECT_EQ(cards[1]->placement, Placement::DrawSlot);
    EXPECT_EQ(slot.card.get(), nullptr);
    ShowStep(TutorialStep::FillHand);
    Drag(cards[1]->node().WorldPosition(), slot.node().WorldPosition());
    EXPECT_EQ(slot.card.get(), cards[1]);
    EXPECT_EQ(tutorial().step, TutorialStep::WaitForBattle);
    EXPECT_FALSE(ge().bGamePause);
}

TEST_F(TutorialTest, CombinationListHidesTheStepAndAdvancesOnlyAtItsStep) {
    for (TutorialStep step : {TutorialStep::CombineAgain, TutorialStep::HandList}) {
        SCOPED_TRACE(static_cast<int>(step));
        TearDown();
        SetUp();
        Bench({5, 7});  // cards for the placing step that follows
        ShowStep(step);
        ui().OpenCombineList();
        EXPECT_FALSE(Step(step).activeSelf());
        Node* close = ui().CombineList->FindPath("btn_PopupClose");
        ASSERT_NE(close, nullptr);
        Click(*close);
        const TutorialStep expected = step == TutorialStep::HandList ? TutorialStep::FillHand : step;
        EXPECT_EQ(tutorial().step, expected);
        EXPECT_TRUE(Step(expected).activeSelf());
    }
}

// A player without a hand card has no battle to wait for: the stage ends and the tutorial
// goes on.
TEST_F(TutorialTest, BattleStepWithoutAHandCardDoesNotHoldTheBattle) {
    ShowStep(TutorialStep::PickBattleCard);
    EXPECT_FALSE(ge().bGamePause);
    Run(30.f);
    EXPECT_GE(tutorial().step, TutorialStep::StageOver);
}

TEST_F(TutorialTest, BattleStepWaitsForTheChosenCard) {
    std::vector<Card*> cards = Bench({5, 7});
    ShowStep(TutorialStep::FillHand);
    cards[0]->PlaceCardHand(*ge().hand_player[0]);
    cards[1]->PlaceCardHand(*ge().hand_player[1]);
    ASSERT_EQ(tutorial().step, TutorialStep::WaitForBattle);
    Run(40.f);
    ASSERT_EQ(tutorial().step, TutorialStep::PickBattleCard);
    ASSERT_EQ(state().phase, MatchPhase::Battle);
    EXPECT_TRUE(ge().bGamePause);
    const int stage = state().stage;
    Run(10.f);
    EXPECT_EQ(state().stage, stage);  // held
    Card* hand = ge().hand_player[0]->card.get();
    ASSERT_NE(hand, nullptr);
    Click(hand->node());
    EXPECT_FALSE(ge().bGamePause);
    EXPECT_FALSE(Step(TutorialStep::PickBattleCard).activeSelf());
}

TEST_F(TutorialTest, PassingTheLastStepCompletesAndSavesTheTutorial) {
    ShowStep(TutorialStep::BuyExperience);
    const WeakRef<Node> object = &tutorial().node();
    Run(0.5f);
    ClickAt({0.f, 0.f});
    EXPECT_EQ(RunningTutorial(GameEngine::Running(engine)), nullptr);
    EXPECT_TRUE(context.profile->tutorial_complete);
    EXPECT_FALSE(ge().bGamePause);
    Frames(1);
    EXPECT_EQ(object.get(), nullptr);
    // The match runs on.
    const float time = state().time;
    Run(1.f);
    EXPECT_LT(state().time, time);
}

TEST_F(TutorialTest, MatchThatEndsFirstCompletesTheTutorial) {
    ge().ExitGame();
    EXPECT_EQ(RunningTutorial(GameEngine::Running(engine)), nullptr);
    EXPECT_TRUE(context.profile->tutorial_complete);
}

TEST_F(TutorialTest, SkipButtonShowsFromTheBuyingStepAndEndsTheTutorial) {
    EXPECT_FALSE(tutorial().btn_Skip->activeInHierarchy());
    ShowStep(TutorialStep::BuyCards);
    ASSERT_TRUE(tutorial().btn_Skip->activeInHierarchy());
    Click(*tutorial().btn_Skip);
    EXPECT_EQ(RunningTutorial(GameEngine::Running(engine)), nullptr);
    EXPECT_TRUE(context.profile->tutorial_complete);
}

}  // namespace
}  // namespace hd
