// The hint: the strongest bot's next move of the preparation, shown by the H key or the
// button and never made; what it shows is what that bot then does. Off in the tutorial
// and outside the preparation.
#include <gtest/gtest.h>

#include "match/match_fixture.h"
#include "match_ui/tutorials.h"
#include "match_ui/bot_player.h"
#include "match_ui/match_hint.h"
#include "platform/widgets.h"

namespace hd {
namespace {

class MatchHintTest : public MatchFixture {
protected:
    MatchHint& hint() { return *engine.Find("MatchHint")->GetComponent<MatchHint>(); }
    // Where each of the player's cards stands, and the gold: what a move would change.
    std::vector<std::pair<const Card*, Vec2>> Board() {
        std::vector<std::pair<const Card*, Vec2>> cards;
        for (const auto& r : state().grid_draw)
            if (Slot* s = r.get(); s && s->card) cards.emplace_back(s->card.get(), s->card->node().WorldPosition());
        for (const auto& r : state().grid_merge)
            if (const Card* c = r.get()) cards.emplace_back(c, c->node().WorldPosition());
        return cards;
    }
    Card* CardAt(Vec2 p) {
        for (const auto& r : state().grid_draw)
            if (Slot* s = r.get(); s && s->card && s->card->node().WorldPosition() == p) return s->card.get();
        return nullptr;
    }
};

TEST_F(MatchHintTest, TheKeyShowsTheStrongestBotsNextMoveWithoutMakingIt) {
    // Facing two Pairs, three 9s on the bench are best combined into a Triple.
    state().opponent_hands = {Hand{hands::kPair, 5}, Hand{hands::kPair, 9}};
    for (int suit : {0, 1, 3}) ASSERT_NE(Buy(9, suit), nullptr);
    state().gold = 5;
    PressButton("Close");  // the store closed: the next move is on the board
    Frames(2);
    ASSERT_TRUE(hint().button->activeInHierarchy());
    const auto before = Board();
    engine.input().PressShortcutKey('h');
    Frames(1);
    ASSERT_TRUE(hint().shown().has_value());
    const BotPlayer::Advice advice = *hint().shown();
    EXPECT_TRUE(advice.drag);
    Card* moved = CardAt(advice.from);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->number, 9);
    EXPECT_TRUE(hint().fromFrame->node().activeInHierarchy());
    EXPECT_TRUE(hint().toFrame->node().activeInHierarchy());
    EXPECT_EQ(hint().fromFrame->node().WorldPosition(), advice.from) << "the frame marks the card";
    EXPECT_EQ(Board(), before) << "a hint makes no move";
    EXPECT_EQ(state().gold, 5);

    // The bot of that level makes exactly that move next: the card goes onto the grid.
    engine.sceneRoot().AddChild("Bot").AddComponent<BotPlayer>(BotPlayer::kMaxLevel);
    for (int i = 0; i < 30 && !state().OnMergeGrid(*moved); ++i) Frames(1);
    EXPECT_TRUE(state().OnMergeGrid(*moved));

    // The hint goes after its time.
    Run(MatchHint::kShowSeconds + 0.5f);
    EXPECT_FALSE(hint().fromFrame->node().activeInHierarchy());
}

TEST_F(MatchHintTest, NoHintOutsideThePreparation) {
    Buy(9, 0)->PlaceCardHand(*state().hand_player[0].get());
    PressButton("Skip");
    for (int i = 0; i < 120 && state().phase != MatchPhase::Battle; ++i) Frames(1);
    ASSERT_EQ(state().phase, MatchPhase::Battle);
    Frames(1);
    EXPECT_FALSE(hint().button->activeInHierarchy());
    EXPECT_FALSE(hint().ShowHint());
    EXPECT_FALSE(hint().shown().has_value());
}

class MatchHintTutorialTest : public MatchHintTest {
protected:
    void PrepareProfile(PlayerData& p) override { p.tutorial_complete = false; }
};

TEST_F(MatchHintTutorialTest, OffInTheTutorialMatch) {
    Frames(2);
    ASSERT_NE(RunningTutorial(&ge()), nullptr);
    EXPECT_FALSE(hint().button->activeInHierarchy());
    engine.input().PressShortcutKey('h');
    Frames(1);
    EXPECT_FALSE(hint().ShowHint());
    EXPECT_FALSE(hint().shown().has_value());
}

}  // namespace
}  // namespace hd
