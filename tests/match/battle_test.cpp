// Battles through the real game scene: the exchange and its display, unearned wins, the
// stage result and the attacks on the hit points, damage totals, the end of the match,
// and the camera shake of a hit.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "match_fixture.h"
#include "opponent/collective_deck.h"
#include "platform/camera_shake.h"

namespace hd {
namespace {

// A match at stage 2 whose opponent line-up is exactly what the test sets: statistics of
// zeros upgrade nothing and add no hand.
class BattleTest : public MatchFixture {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        auto deck = std::make_shared<CollectiveDeck>();
        deck->Stage.resize(40);
        context.collectiveStatistics = deck;
        state().stage = 2;
    }

    // A card of the player standing in hand slot `i` (opened if needed).
    Card* PlayerCard(int i, Hand h) {
        Slot& slot = *ge().hand_player[static_cast<std::size_t>(i)];
        slot.SetActive(true);
        Card* c = NewPlayerCard(h, 3);
        PutInSlot(*c, slot, Placement::HandSlot);
        c->node().localScale = {c->Battle_Scale, c->Battle_Scale};
        return c;
    }

    // Ends the preparation phase and runs until the opponent is dealt and battles begin.
    void ToBattle() {
        state().time = 0.f;
        ASSERT_TRUE(RunUntil([&] { return state().phase == MatchPhase::Battle && ge().opponent_ready; }, 3.f));
    }

    bool RunUntil(const std::function<bool()>& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt) + 1; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    Card* OpponentCard(int i) { return ge().hand_opponent[static_cast<std::size_t>(i)]->card.get(); }
};

// ---- one exchange ---------------------------------------------------------------------------------

// The result the other card of the same battle gets.
BattleResult OtherSide(BattleResult r) {
    if (r == BattleResult::Won) return BattleResult::Lost;
    if (r == BattleResult::Lost) return BattleResult::Won;
    return r;
}

struct ExchangeCase {
    Hand mine;
    Hand theirs;
    BattleResult result;   // of the player's card
    float displaySeconds;  // from the decision to the result
};

class ExchangeTest : public BattleTest, public ::testing::WithParamInterface<ExchangeCase> {};

TEST_P(ExchangeTest, DecidesShowsAndStrikes) {
    const ExchangeCase& k = GetParam();
    Card* mine = PlayerCard(0, k.mine);
    state().opponent_hands = {k.theirs};
    ToBattle();
    Card* theirs = OpponentCard(0);
    ASSERT_NE(theirs, nullptr);
    const int hp = state().HP;
    const int hpOpp = state().HP_Opponent;

    // The decision comes when the 5 s clock runs out; the player chose nothing.
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(state().player->original); }, 6.f));
    EXPECT_EQ(state().player->original.get(), mine);
    EXPECT_EQ(state().opponent->original.get(), theirs);
    const double decided = engine.time();
    if (k.mine.rank >= 2 && k.theirs.rank >= 2) {
        Run(0.85f);
        EXPECT_EQ(ui().txt_CardNumPlayer->text(), std::to_string(k.mine.rank) + " - " + std::to_string(k.mine.high));
        EXPECT_TRUE(ui().txt_CardNumOpponent->node().activeSelf());
        Run(0.5f);
        EXPECT_EQ(ui().txt_CardNumPlayer->text(),
                  "[FFFF00]" + std::to_string(k.mine.rank) + "[-][294785] - " + std::to_string(k.mine.high) + "[-]");
    }
    ASSERT_TRUE(RunUntil([&] { return mine->battle_result != BattleResult::NotFought; }, 3.f));
    EXPECT_NEAR(engine.time() - decided, k.displaySeconds, 2.5 * kDt);
    EXPECT_FALSE(ui().txt_CardNumPlayer->node().activeSelf());

    EXPECT_EQ(mine->battle_result, k.result);
    EXPECT_EQ(theirs->battle_result, OtherSide(k.result));
    EXPECT_EQ(mine->node().activeSelf(), k.result == BattleResult::Won);
    EXPECT_EQ(theirs->node().activeSelf(), k.result == BattleResult::Lost);
    EXPECT_EQ(ge().player_wins, k.result == BattleResult::Won ? 1 : 0);
    EXPECT_EQ(ge().opponent_wins, k.result == BattleResult::Lost ? 1 : 0);
    EXPECT_EQ(ui().txt_Player_1_BattleStatus->text(), std::to_string(ge().player_wins) + "W");
    auto* homeSprite = ge().hand_player[0]->node().GetComponent<Sprite>();
    if (homeSprite && k.result != BattleResult::Won) {
        EXPECT_FLOAT_EQ(homeSprite->alpha(), 0.3f);  // the slot of a beaten card dims
    }

    // The stage: the winner's card strikes for its high number, then the next stage.
    const int streak = state().winstreak;
    ASSERT_TRUE(RunUntil([&] { return state().stage == 3; }, 12.f));
    EXPECT_EQ(state().HP_Opponent, k.result == BattleResult::Won ? hpOpp - k.mine.high : hpOpp);
    EXPECT_EQ(state().HP, k.result == BattleResult::Lost ? hp - k.theirs.high : hp);
    EXPECT_EQ(state().winstreak, k.result == BattleResult::Won ? streak + 1 : k.result == BattleResult::Lost ? 0 : streak);
    EXPECT_EQ(ui().txt_HP_Opponent->text(), std::to_string(state().HP_Opponent) + " / " + std::to_string(ge().HP_Opponent_Max));
    EXPECT_FLOAT_EQ(ui().HP_Bar_Mine->fillAmount, static_cast<float>(state().HP) / static_cast<float>(ge().HP_Max));
    EXPECT_FALSE(ge().bResulting);
}

INSTANTIATE_TEST_SUITE_P(Battle, ExchangeTest,
                         ::testing::Values(ExchangeCase{{2, 9}, {1, 14}, BattleResult::Won, 1.3f},   // pair of 9s beats an ace
                                           ExchangeCase{{1, 14}, {2, 9}, BattleResult::Lost, 1.3f},
                                           ExchangeCase{{3, 5}, {2, 13}, BattleResult::Won, 1.8f},   // ranks decide
                                           ExchangeCase{{2, 9}, {2, 9}, BattleResult::Drawn, 2.3f},    // equal ranks: highs
                                           ExchangeCase{{2, 11}, {2, 9}, BattleResult::Won, 2.3f},
                                           ExchangeCase{{1, 5}, {1, 5}, BattleResult::Drawn, 1.3f}));

// ---- unearned wins, attacks ------------------------------------------------------------------------

TEST_F(BattleTest, CardsWithoutOpponentWinUnearnedAndAllStandingCardsAttack) {
    Card* fighter = PlayerCard(0, {2, 9});
    PlayerCard(1, {1, 5});
    PlayerCard(2, {1, 7});
    state().opponent_hands = {{1, 3}};
    ToBattle();
    EXPECT_EQ(ge().battle_limit, 1);
    EXPECT_EQ(ge().player_unearned_wins, 2);
    EXPECT_EQ(ge().opponent_unearned_wins, 0);
    // The player picks the first card for the only battle.
    ASSERT_TRUE(RunUntil([&] { return state().bSelectCard; }, 1.f));
    ASSERT_TRUE(fighter->SelectCardToPlay());
    EXPECT_TRUE(ge().Player_ActiveIndicator == nullptr || ge().Player_ActiveIndicator->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return ge().bResulting; }, 10.f));
    EXPECT_EQ(ge().player_wins, 2);  // the battle and the first award at once
    Run(0.15f);  // the second award 0.1 s later
    EXPECT_EQ(ge().player_wins, 3);
    EXPECT_EQ(ge().player_unearned_wins, 0);
    EXPECT_EQ(ui().txt_Player_1_BattleStatus->text(), "3W");

    // All three stand and fly at the opponent's bar, right of it and slightly below.
    const int hpOpp = state().HP_Opponent;
    ASSERT_TRUE(RunUntil([&] { return ge().player_attack_remain > 0; }, 3.f));
    EXPECT_EQ(ge().player_attack_remain, 3);
    const Vec2 bar = ui().HP_Bar_Opponent->node().WorldPosition();  // before a hit shakes the HUD
    Run(0.3f);
    for (int i = 0; i < 3; ++i) {
        Card* c = ge().hand_player[static_cast<std::size_t>(i)]->card.get();
        EXPECT_TRUE(c->bAttacking);
        EXPECT_GE(c->AttackTarget.x - bar.x, 120.f - 1e-3f);
        EXPECT_LE(c->AttackTarget.x - bar.x, 200.f + 1e-3f);
        EXPECT_GE(c->AttackTarget.y - bar.y, -20.f - 1e-3f);
        EXPECT_LE(c->AttackTarget.y - bar.y, 1e-3f);
    }
    ASSERT_TRUE(RunUntil([&] { return state().stage == 3; }, 10.f));
    EXPECT_EQ(state().HP_Opponent, std::max(0, hpOpp - (9 + 5 + 7)));
    // Every card is home again.
    for (int i = 0; i < 3; ++i) {
        Card* c = ge().hand_player[static_cast<std::size_t>(i)]->card.get();
        EXPECT_FALSE(c->bAttacking);
        EXPECT_EQ(c->node().WorldPosition(), ge().hand_player[static_cast<std::size_t>(i)]->node().WorldPosition());
    }
}

TEST_F(BattleTest, ThePlayerMayChangeTheChoiceUntilTheDecisionButNotPickAFoughtCard) {
    Card* first = PlayerCard(0, {1, 4});
    Card* second = PlayerCard(1, {2, 6});
    state().opponent_hands = {{1, 3}, {1, 2}};
    ToBattle();
    ASSERT_TRUE(RunUntil([&] { return state().bSelectCard; }, 1.f));
    ASSERT_TRUE(first->SelectCardToPlay());
    WeakRef<Card> firstCopy = state().player->card;
    ASSERT_TRUE(firstCopy);
    ASSERT_TRUE(second->SelectCardToPlay());
    Card* copy = state().player->card.get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, firstCopy.get());
    EXPECT_TRUE(firstCopy->Gone());
    EXPECT_EQ(state().player->original.get(), second);
    EXPECT_EQ(copy->hand, second->hand);
    EXPECT_FALSE(copy->Front->activeSelf());  // shown back up
    EXPECT_TRUE(copy->Back->activeSelf());
    EXPECT_FLOAT_EQ(copy->node().localScale.x, copy->BattlePlace_Scale);
    if (Node* marker = ge().Player_ActiveIndicator) {
        EXPECT_TRUE(marker->activeSelf());
        EXPECT_EQ(marker->WorldPosition(), ge().hand_player[1]->node().WorldPosition());
    }
    // Decided: the chosen card fought and cannot be chosen again.
    ASSERT_TRUE(RunUntil([&] { return second->battle_result != BattleResult::NotFought; }, 8.f));
    EXPECT_EQ(second->battle_result, BattleResult::Won);
    EXPECT_FALSE(second->SelectCardToPlay());
    EXPECT_EQ(first->battle_result, BattleResult::NotFought);
}

// The copies standing in the battle slots are pictures of the fighting cards: a click on
// either of them buys nothing, moves nothing and leaves the stage to run to its end.
TEST_F(BattleTest, BattleCopiesTakeNoInput) {
    Card* mine = PlayerCard(0, {1, 9});
    state().opponent_hands = {{1, 3}};
    ToBattle();
    ASSERT_TRUE(RunUntil([&] { return state().bSelectCard; }, 1.f));
    Click(mine->node());  // the player picks the hand card
    Card* myCopy = state().player->card.get();
    ASSERT_NE(myCopy, nullptr);
    ASSERT_EQ(state().player->original.get(), mine);

    const int gold = state().gold;
    const int bought = ge().cards_obtained;
    auto heldInPool = [&] {
        int n = 0;
        for (const DrawCard& e : state().cardpool) n += e.activeCount;
        return n;
    };
    const int pool = heldInPool();
    auto unchanged = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(state().gold, gold);
        EXPECT_EQ(ge().cards_obtained, bought);
        EXPECT_EQ(heldInPool(), pool);
        EXPECT_EQ(ge().Draw_GetEmptySlot(), state().grid_draw[0].get()) << "nothing arrived on the bench";
        EXPECT_TRUE(ge().Cards_Panel->activeSelf());
    };
    Click(myCopy->node());
    unchanged("own copy clicked");
    EXPECT_EQ(state().player->card.get(), myCopy);
    EXPECT_FALSE(myCopy->Gone());

    // After the decision the opponent's copy stands too; neither reacts.
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(state().opponent->card); }, 6.f));
    Card* theirCopy = state().opponent->card.get();
    for (Card* copy : {theirCopy, myCopy}) {
        ASSERT_FALSE(copy->Gone());
        const Vec2 at = copy->node().WorldPosition();
        engine.input().PointerDown(at);
        Frames(1);
        engine.input().PointerMove(at + Vec2{0.f, -200.f});
        Frames(1);
        engine.input().PointerUp(at + Vec2{0.f, -200.f});
        Frames(1);
        Click(copy->node());
        unchanged(copy == myCopy ? "own copy pressed and dragged" : "opponent's copy pressed and dragged");
        EXPECT_FALSE(copy->bDrag);
    }
    ASSERT_TRUE(RunUntil([&] { return state().stage == 3; }, 12.f)) << "the stage ends";
}

TEST_F(BattleTest, DrawnStageMakesNoAttackAndKeepsStreaks) {
    // Whatever the pairing, each side wins one battle.
    PlayerCard(0, {2, 9});
    PlayerCard(1, {1, 2});
    state().opponent_hands = {{2, 5}, {1, 3}};
    state().winstreak = 2;
    ToBattle();
    const int hp = state().HP, hpOpp = state().HP_Opponent;
    ASSERT_TRUE(RunUntil([&] { return ge().bResulting; }, 20.f));
    EXPECT_EQ(ge().player_wins, 1);
    EXPECT_EQ(ge().opponent_wins, 1);
    // Reveal 0.6 s, then the next stage 1 s after the draw.
    Run(1.4f);
    EXPECT_EQ(state().stage, 2);
    Run(0.4f);
    EXPECT_EQ(state().stage, 3);
    EXPECT_EQ(state().HP, hp);
    EXPECT_EQ(state().HP_Opponent, hpOpp);
    EXPECT_EQ(state().winstreak, 2);
    EXPECT_EQ(state().losestreak, 0);
}

TEST_F(BattleTest, HitPointsStopAtZeroAndTheMatchIsLostAtTheNextTurn) {
    PlayerCard(0, {1, 3});
    state().opponent_hands = {{1, 12}};
    state().HP = 5;
    ToBattle();
    ASSERT_TRUE(RunUntil([&] { return !state().bGameStart; }, 20.f));
    EXPECT_EQ(state().HP, 0);
    EXPECT_FLOAT_EQ(ui().HP_Bar_Mine->fillAmount, 0.f);
    EXPECT_EQ(ui().txt_HP_Mine->text(), "0 / " + std::to_string(ge().HP_Max));
    ASSERT_TRUE(ge().outcome.has_value());
    EXPECT_FALSE(ge().outcome->won);
    EXPECT_EQ(ge().outcome->winner_hit_points, state().HP_Opponent);
    EXPECT_EQ(ge().outcome->winner_attack, 12);
    EXPECT_EQ(context.profile->losses, 1);
    EXPECT_FALSE(context.profile->match_in_progress);
}

TEST_F(BattleTest, UnearnedScanEndsWhenTooFewCardsAreFaceUp) {
    Card* c = PlayerCard(0, {1, 9});
    ASSERT_TRUE(c->Front && c->Front->activeSelf());
    state().phase = MatchPhase::Battle;
    ge().player_unearned_wins = 3;  // more than the one face-up card
    ge().StartSequence(ge().CheckUnEarnedWin());
    Run(0.5f);
    EXPECT_EQ(ge().player_wins, 1);
    EXPECT_TRUE(engine.log().Contains("unearned wins left without a face-up card: 2"));
    // The stage goes on to its result: won 1 to 0, the card attacks.
    ASSERT_TRUE(RunUntil([&] { return ge().player_attack_remain == 1; }, 3.f));
}

// ---- damage totals, end of the match -------------------------------------------------------------------

TEST_F(BattleTest, DamageTotalCountsStandingCardsUnlessReset) {
    const BattleResult results[] = {BattleResult::NotFought, BattleResult::Won, BattleResult::Lost,
                                    BattleResult::Drawn};
    const int highs[] = {2, 3, 5, 7};
    for (int i = 0; i < 4; ++i) PlayerCard(i, {1, highs[i]})->battle_result = results[i];
    EXPECT_EQ(ge().CalcTotalDamage(state().hand_player, false), 5);
    EXPECT_EQ(ge().CalcTotalDamage(state().hand_player, true), 17);
}

struct EndCase {
    bool won;
    int stage;
    int bet_level;
    int exp;
};

class EndGameTest : public BattleTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndGameTest, ReportsOnceWithTheWinnersFigures) {
    const EndCase& k = GetParam();
    context.betLevel = k.bet_level;
    state().stage = k.stage;
    state().player_card_score = 4;
    state().opponent_card_score = 9;
    PlayerCard(0, {1, 6});
    Node* popup = ui().ExitPopup;
    if (popup) context.OpenPopup(*popup);
    ge().EndGame(k.won);
    ASSERT_TRUE(ge().outcome.has_value());
    EXPECT_EQ(ge().outcome->experience, k.exp);
    EXPECT_EQ(ge().outcome->winner_card_score, k.won ? 4 : 9);
    EXPECT_EQ(ge().outcome->winner_attack, k.won ? 6 : 0);
    EXPECT_EQ(ge().outcome->winner_hit_points, k.won ? state().HP : state().HP_Opponent);
    EXPECT_FALSE(state().bGameStart);
    if (popup) {
        EXPECT_FALSE(popup->activeSelf());
    }
    if (ui().ResultPanel) {
        ASSERT_FALSE(context.openPopups.empty());
        EXPECT_EQ(context.openPopups.back().get(), ui().ResultPanel);
    }
    EXPECT_EQ(context.profile->matches, 1);
    ge().EndGame(k.won);  // a second report changes nothing
    EXPECT_EQ(context.profile->matches, 1);
}

INSTANTIATE_TEST_SUITE_P(Battle, EndGameTest,
                         ::testing::Values(EndCase{true, 10, 5, 12}, EndCase{false, 10, 5, 6},
                                           EndCase{true, 7, 3, 7}, EndCase{false, 7, 0, 3}));

// ---- forfeit --------------------------------------------------------------------------------------------

enum class ForfeitMoment { Preparation, Dealing, Battle, Resolving, Attacking, StuckAttack };

class ForfeitTest : public BattleTest, public ::testing::WithParamInterface<ForfeitMoment> {};

// Giving up ends the match as a loss at once, whatever runs, and the stage that was under
// way reports nothing more when it finishes.
TEST_P(ForfeitTest, EndsTheMatchAsALossOnce) {
    Card* mine = PlayerCard(0, {2, 9});
    state().opponent_hands = {{1, 3}};
    switch (GetParam()) {
        case ForfeitMoment::Preparation: break;
        case ForfeitMoment::Dealing:
            state().time = 0.f;
            Frames(1);
            ASSERT_FALSE(ge().opponent_ready);
            break;
        case ForfeitMoment::Battle: ToBattle(); break;
        case ForfeitMoment::Resolving:
            ToBattle();
            ASSERT_TRUE(RunUntil([&] { return ge().bResulting; }, 20.f));
            break;
        case ForfeitMoment::Attacking:
        case ForfeitMoment::StuckAttack:
            ToBattle();
            ASSERT_TRUE(RunUntil([&] { return mine->bAttacking; }, 25.f));
            // A card that never comes back would hold the stage for good.
            if (GetParam() == ForfeitMoment::StuckAttack) mine->node().SetActive(false);
            break;
    }
    const int stage = state().stage;
    ge().ExitGame();
    EXPECT_EQ(state().HP, 0);
    EXPECT_FALSE(state().bGameStart);
    ASSERT_TRUE(ge().outcome.has_value());
    EXPECT_FALSE(ge().outcome->won);
    EXPECT_EQ(context.profile->losses, 1);
    EXPECT_EQ(context.profile->matches, 1);
    ASSERT_FALSE(context.openPopups.empty());
    EXPECT_EQ(context.openPopups.back().get(), ui().ResultPanel);

    ge().ExitGame();
    mine->node().SetActive(true);
    Run(15.f);  // whatever was under way runs out
    EXPECT_EQ(state().stage, stage) << "no next stage after the end";
    EXPECT_EQ(context.profile->losses, 1);
    EXPECT_EQ(context.profile->matches, 1);
    EXPECT_FALSE(ge().outcome->won);
    EXPECT_EQ(context.openPopups.back().get(), ui().ResultPanel);
}

INSTANTIATE_TEST_SUITE_P(Moments, ForfeitTest,
                         ::testing::Values(ForfeitMoment::Preparation, ForfeitMoment::Dealing, ForfeitMoment::Battle,
                                           ForfeitMoment::Resolving, ForfeitMoment::Attacking,
                                           ForfeitMoment::StuckAttack));

// ---- camera shake ----------------------------------------------------------------------------------------------

TEST(BattleCameraShake, ShakesWithinTwiceTheDamageThenRestsExactly) {
    Engine engine;
    Node& cam = engine.sceneRoot().AddChild("Camera");
    cam.localPosition = {10.f, 20.f};
    auto& shake = cam.AddComponent<CameraShake>();
    engine.Frame(1.f / 60.f);
    EXPECT_FLOAT_EQ(shake._duration, 0.3f);

    shake.ShakeCamera(10);
    float farthest = 0.f;
    for (int i = 0; i < 30; ++i) {
        farthest = std::max(farthest, (cam.localPosition - Vec2{10.f, 20.f}).Length());
        engine.Frame(1.f / 60.f);
    }
    EXPECT_GT(farthest, 0.f);
    EXPECT_LE(farthest, 20.f + 1e-3f);
    EXPECT_EQ(cam.localPosition, (Vec2{10.f, 20.f}));

    shake.ShakeCamera(1);  // below 2: amplitude 0
    for (int i = 0; i < 10; ++i) {
        engine.Frame(1.f / 60.f);
        EXPECT_EQ(cam.localPosition, (Vec2{10.f, 20.f}));
    }
}

}  // namespace
}  // namespace hd
