// The opponent's line-up: the table hand over every draw, upgrades toward the statistics,
// the opening hands, the tutorial script, and the dealing onto the opponent's slots.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "../match/match_fixture.h"
#include "opponent/collective_deck.h"

namespace hd {
namespace {

class OpponentTest : public MatchFixture {
protected:
    Random& rnd() { return engine.random(); }

    // Statistics for `stages` stages, every position with these values.
    static std::shared_ptr<CollectiveDeck> Deck(int stages, float rank, float rate) {
        auto d = std::make_shared<CollectiveDeck>();
        d->Stage.resize(static_cast<std::size_t>(stages));
        for (auto& s : d->Stage)
            for (auto& h : s.Hand) h = {rank, 0.f, rate};
        return d;
    }

    // Runs the turn's generation and waits for the dealing to finish.
    void Prepare() {
        ge().opponent_ready = false;
        opponent().PreparePlayerHands();
        for (int i = 0; i < 120 && !ge().opponent_ready; ++i) Frames(1);
        ASSERT_TRUE(ge().opponent_ready);
    }

    std::vector<Hand> Dealt() {
        std::vector<Hand> out;
        for (const auto& ref : state().hand_opponent)
            if (Card* c = ref->card.get()) {
                EXPECT_EQ(c->side, Side::Opponent);
                EXPECT_EQ(c->Parent_Slot.get(), ref.get());
                out.push_back(c->hand);
            }
        return out;
    }
};

// ---- the table hand ------------------------------------------------------------------------------

struct LevelCase {
    int stage;
    std::map<int, int> ranks;  // rank -> how many of the 100 values of c give it
};

class TableHandTest : public OpponentTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(TableHandTest, RankOverEveryDrawOfTheTable) {
    const LevelCase& k = GetParam();
    state().stage = k.stage;
    std::map<int, int> seen;
    for (int c = 0; c < 100; ++c) {
        state().opponent_hands.clear();
        rnd().PushInt(0);  // a: a combination
        rnd().PushInt(c);
        rnd().PushInt(2);  // high
        SequenceHandle h = ge().StartSequence(opponent().CreateRandomHands(true));
        ASSERT_EQ(state().opponent_hands.size(), 1u);
        seen[state().opponent_hands[0].rank] += 1;
        EXPECT_EQ(state().opponent_hands[0].high, 2);
        ge().StopSequence(h);
        opponent().ClearOpponentHand();
        ASSERT_TRUE(rnd().ScriptEmpty());
    }
    EXPECT_EQ(seen, k.ranks);
}

INSTANTIATE_TEST_SUITE_P(
    Opponent, TableHandTest,
    ::testing::Values(LevelCase{2, {{2, 51}, {3, 49}}}, LevelCase{3, {{2, 31}, {3, 50}, {4, 19}}},
                      LevelCase{5, {{2, 21}, {3, 30}, {4, 30}, {5, 19}}},
                      LevelCase{8, {{2, 11}, {3, 20}, {4, 30}, {5, 20}, {6, 10}, {7, 9}}},
                      LevelCase{12, {{2, 1}, {3, 10}, {4, 20}, {5, 30}, {6, 20}, {7, 10}, {8, 9}}},
                      LevelCase{17, {{2, 1}, {4, 10}, {5, 20}, {6, 30}, {7, 20}, {8, 10}, {9, 7}, {10, 2}}},
                      LevelCase{30, {{2, 1}, {4, 10}, {5, 20}, {6, 30}, {7, 20}, {8, 10}, {9, 7}, {10, 2}}}));

TEST_F(OpponentTest, TableHandIsSingleWhenTheRollMissesAndReplacesOnlyAWeakerHand) {
    state().stage = 2;  // level 2: singles 2 to 4, 30 % combinations
    state().opponent_hands = {{2, 3}, {1, 2}};
    rnd().PushInt(30);  // 15 * 2 > 30 fails: a single card
    rnd().PushInt(2);   // number 4
    SequenceHandle h = ge().StartSequence(opponent().CreateRandomHands(true));
    EXPECT_EQ(state().opponent_hands, (std::vector<Hand>{{1, 4}, {2, 3}}));
    ge().StopSequence(h);
    opponent().ClearOpponentHand();

    state().opponent_hands = {{2, 3}, {1, 4}};
    rnd().PushInt(30);
    rnd().PushInt(0);  // number 2: weaker than every hand, nothing changes
    h = ge().StartSequence(opponent().CreateRandomHands(true));
    EXPECT_EQ(state().opponent_hands, (std::vector<Hand>{{1, 4}, {2, 3}}));
    ge().StopSequence(h);
}

// ---- upgrades ------------------------------------------------------------------------------------------

struct ClosestCase {
    int profileRank;
    int rank, high;
    float target;
    std::vector<int> ints;  // scripted: new high, then tie and overshoot rolls
    bool bUpgrade;
    Hand hand;
};

class ClosestTest : public OpponentTest, public ::testing::WithParamInterface<ClosestCase> {};

TEST_P(ClosestTest, PicksTheNearestCandidate) {
    const ClosestCase& k = GetParam();
    context.profile->rank = k.profileRank;
    for (int v : k.ints) rnd().PushInt(v);
    UpgradeHand u = opponent().GetUpgrade(k.rank, k.high, k.target);
    EXPECT_EQ(u.bUpgrade, k.bUpgrade);
    EXPECT_EQ(u.hand, k.hand);
    EXPECT_TRUE(rnd().ScriptEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Opponent, ClosestTest,
    ::testing::Values(
        // A Pair aiming at 2.4: 2 Pair overshoots; a failed roll keeps a Pair.
        ClosestCase{1, 2, 9, 2.4f, {6, 5}, false, {2, 9}}, ClosestCase{1, 2, 9, 2.4f, {12, 0}, true, {3, 12}},
        // A single card grown to a Pair or a Triple keeps its number.
        ClosestCase{1, 1, 9, 2.0f, {13}, false, {2, 9}}, ClosestCase{1, 1, 9, 4.0f, {13}, false, {4, 9}},
        // Straights and flushes are at least 5 high.
        ClosestCase{1, 0, 0, 5.0f, {3}, false, {5, 5}},
        // Ties: rank 1 keeps the first candidate unless the draw is 0; rank 30 always takes the later one.
        ClosestCase{1, 0, 0, 1.5f, {7, 1}, false, {1, 7}}, ClosestCase{30, 0, 0, 1.5f, {7, 29, 29}, true, {2, 7}},
        // FullHouse and better never change.
        ClosestCase{1, 7, 12, 9.f, {}, true, {7, 12}}, ClosestCase{1, 9, 8, 9.f, {}, true, {9, 8}}));

TEST_F(OpponentTest, StatisticsUpgradeTheLineUpAndPendingHandsTakeDistinctPlaces) {
    context.collectiveStatistics = Deck(3, 4.4f, 0.f);
    state().stage = 2;
    state().opponent_hands = {{2, 5}, {1, 3}};
    // Rank 1: base 3, x = 9 gives offset 2 and target 3.4 for both positions; 2 Pair is
    // nearest and below it, so both wait for a weaker hand to replace.
    rnd().PushFloat(9.f);
    rnd().PushInt(7);  // new high of position 0
    rnd().PushFloat(9.f);
    rnd().PushInt(4);  // new high of position 1
    for (int i = 0; i < 5; ++i) rnd().PushFloat(0.5f);  // new positions: rate 0 never hits
    Prepare();
    EXPECT_EQ(state().opponent_hands, (std::vector<Hand>{{3, 7}, {3, 4}}));
    EXPECT_EQ(Dealt(), (std::vector<Hand>{{3, 7}, {3, 4}}));
    EXPECT_TRUE(engine.log().Contains("UPGRADE : 2,5"));
    EXPECT_TRUE(engine.log().Contains("UPGRADE : 1,3"));
    EXPECT_EQ(ge().save_deck_calls, 1);
}

TEST_F(OpponentTest, NewPositionsFollowTheRateAndHighRanksNeverUpgradeExistingHands) {
    context.profile->rank = 30;  // base 0: no logarithm
    context.collectiveStatistics = Deck(3, 9.f, 0.6f);
    state().stage = 2;
    state().opponent_hands = {{1, 3}};
    rnd().PushFloat(5.f);   // x of position 0, of no use
    rnd().PushFloat(0.59f); // position 1 hits
    rnd().PushInt(6);       // its high
    for (int i = 0; i < 5; ++i) rnd().PushFloat(0.6f);  // the rest miss
    Prepare();
    EXPECT_EQ(state().opponent_hands, (std::vector<Hand>{{1, 3}, {9, 6}}));
    EXPECT_TRUE(engine.log().Contains("Card Rate - 0.6, Roll Rate - 0.59"));
}

// ---- opening hands, no statistics, tutorial ---------------------------------------------------------------

TEST_F(OpponentTest, FirstStageWithStatisticsDealsOneOpeningPair) {
    context.collectiveStatistics = Deck(3, 0.f, 0.f);
    rnd().PushInt(8);  // "1-2_2-4"
    Prepare();
    EXPECT_EQ(Dealt(), (std::vector<Hand>{{1, 2}, {2, 4}}));
    // The player holds no card: both opponent cards win unearned.
    EXPECT_EQ(ge().battle_limit, 0);
    EXPECT_EQ(ge().opponent_unearned_wins, 2);
}

TEST_F(OpponentTest, WithoutStatisticsTheOpeningHandsWaitAndTheTablesGrowThem) {
    context.collectiveStatistics.reset();
    rnd().PushInt(7);  // "1-2_2-3"
    Prepare();
    EXPECT_EQ(state().opponent_hands, (std::vector<Hand>{{1, 2}, {2, 3}}));
    EXPECT_TRUE(Dealt().empty());
    EXPECT_EQ(ge().opponent_unearned_wins, 0);

    opponent().ClearOpponentHand();
    state().stage = 2;
    state().phase = MatchPhase::Preparation;
    rnd().PushInt(99);  // no combination
    rnd().PushInt(2);   // number 4 replaces the single 2
    Prepare();
    EXPECT_EQ(Dealt(), (std::vector<Hand>{{1, 4}, {2, 3}}));
}

TEST_F(OpponentTest, TutorialOpponentIsScriptedByStage) {
    context.profile->tutorial_complete = false;
    context.collectiveStatistics = Deck(5, 9.f, 1.f);  // ignored
    const std::vector<std::vector<Hand>> expect{
        {{1, 2}, {1, 2}}, {{2, 2}, {1, 4}}, {{2, 2}, {2, 4}, {1, 6}}, {{2, 2}, {2, 4}, {1, 6}}};
    for (int stage = 1; stage <= 4; ++stage) {
        state().stage = stage;
        if (stage == 2) context.profile->tutorial_complete = true;  // the script holds for the match
        opponent().ClearOpponentHand();
        Prepare();
        EXPECT_TRUE(ge().bTutorialInProgress);
        EXPECT_EQ(Dealt(), expect[static_cast<std::size_t>(stage - 1)]) << "stage " << stage;
    }
}

}  // namespace
}  // namespace hd
