// The match clock and flow, driven through the real game scene: scene start, the
// preparation phase, skipping, the next stage, the opponent's name, the forfeit.
#include <gtest/gtest.h>

#include "match_fixture.h"
#include "platform/markup.h"
#include "services/text_id.h"

namespace hd {
namespace {

struct HitPointCase {
    int hit_point_level;
    int level;
    int scriptedOpponentLevel;  // the uniform draw of the opponent's level
    int expectPlayer;
    int expectOpponent;
};

class HitPointsTest : public MatchFixture, public ::testing::WithParamInterface<HitPointCase> {
protected:
    void PrepareProfile(PlayerData& p) override {
        p.hit_point_level = GetParam().hit_point_level;
        p.level = GetParam().level;
        engine.random().PushInt(GetParam().scriptedOpponentLevel);
    }
};

TEST_P(HitPointsTest, FollowTheProfile) {
    EXPECT_EQ(ge().HP_Max, GetParam().expectPlayer);
    // A match starts at full health, so the current and the maximum value agree and the label
    // reads for example "70 / 70".
    EXPECT_EQ(state().HP, GetParam().expectPlayer);
    EXPECT_EQ(ge().HP_Opponent_Max, GetParam().expectOpponent);
    EXPECT_EQ(ui().txt_HP_Mine->text(), std::to_string(GetParam().expectPlayer) + " / " +
                                            std::to_string(GetParam().expectPlayer));
}

// Both sides start from 50 and add 10 per step: hplevel 2 gives 70, and a drawn opponent level of
// 13 gives 50 + 130 = 180. The player's own level adds nothing to the player's hit points, as
// level 15 with hplevel 0 stays at 50.
INSTANTIATE_TEST_SUITE_P(Cases, HitPointsTest,
                         ::testing::Values(HitPointCase{2, 1, 0, 70, 50}, HitPointCase{2, 1, 1, 70, 60},
                                           HitPointCase{0, 15, 13, 50, 180}, HitPointCase{0, 15, 15, 50, 200}));

class TutorialStartTest : public MatchFixture {
protected:
    void PrepareProfile(PlayerData& p) override { p.tutorial_complete = false; }
};

TEST_F(TutorialStartTest, FirstMatchAgainstTheTutorialBot) {
    EXPECT_EQ(state().HP, 50);
    EXPECT_EQ(state().HP_Opponent, 10);
    EXPECT_EQ(ge().opponentName, "Tutorial Bot");
    EXPECT_EQ(ge().txt_playername->text(), "Player");
}

using FlowTest = MatchFixture;

TEST_F(FlowTest, SceneStartOpensTheFirstPreparationPhase) {
    EXPECT_TRUE(state().bGameStart);
    EXPECT_EQ(state().phase, MatchPhase::Preparation);
    EXPECT_EQ(context.mode, AppContext::Mode::Game);
    EXPECT_TRUE(context.profile->match_in_progress);
    EXPECT_EQ(context.profile->running_gold_earned, 5);
    EXPECT_TRUE(state().hand_player[0]->active);
    EXPECT_TRUE(state().hand_player[1]->active);
    EXPECT_FALSE(state().hand_player[2]->active);
    EXPECT_EQ(ui().txt_stage->text(), "Stage 1");
    EXPECT_EQ(ui().txt_level->text(), "Lv.1");
    EXPECT_EQ(ui().txt_exp->text(), "0 / 2");
    EXPECT_EQ(ge().txt_Shop->text(), context.Text(TextId::OpenStore));
    EXPECT_TRUE(ui().PurchasePanel->activeSelf());
}

TEST_F(FlowTest, SkipEndsThePreparationOnTheNextFrame) {
    Run(18.f);  // 12 s left
    // Allows a second of slack around the expected 12, and proves the clock was still running
    // before the skip.
    ASSERT_GT(state().time, 11.f);
    ASSERT_TRUE(PressButton("Skip"));
    // The button only runs the clock out; the phase itself ends in the next frame.
    EXPECT_LE(state().time, 0.f);
    Frames(1);
    EXPECT_FALSE(ge().time_warning);
    // The opponent's hand is being dealt, or the battle phase has begun.
    EXPECT_TRUE(!ge().opponent_ready || state().phase == MatchPhase::Battle);
}

TEST_F(FlowTest, LastSecondsTickOncePerSecond) {
    // Drops the sounds of the scene start so that only those of the countdown are counted.
    audio.played.clear();
    Run(27.5f);  // 2.5 s left: one tick so far
    // Leaves 1.5 s on the clock, which adds the second tick.
    Run(1.f);
    int ticks = 0;
    for (const auto& clip : audio.played)
        if (clip.rfind("06_", 0) == 0) ++ticks;
    EXPECT_EQ(ticks, 2);
}

TEST_F(FlowTest, StagesFollowUntilTheMatchEnds) {
    // Switch on automatic battle whenever it is offered and skip every preparation.
    int stageSeen = 1;
    // The cap of 72000 frames ends the loop even if the match does not; the check of bGameStart
    // below then fails.
    for (int i = 0; i < 60 * 60 * 20 && state().bGameStart; ++i) {
        // Skipping brings the clock to zero or below, so the test on time keeps the button from
        // being pressed again in the same preparation.
        if (state().phase == MatchPhase::Preparation && state().time > 0.f && ge().opponent_ready) PressButton("Skip");
        if (ui().ToggleAuto->activeInHierarchy()) PressButton("StartAuto");
        Frames(1);
        // Without a running engine object the state must not be read, so the loop stops here and
        // the assertion after it reports the failure.
        if (GameEngine::Running(engine) == nullptr) break;
        if (state().stage > stageSeen) {
            stageSeen = state().stage;
            EXPECT_EQ(ui().txt_stage->text(), "Stage " + std::to_string(stageSeen));
            EXPECT_EQ(state().phase, MatchPhase::Preparation);
        }
    }
    ASSERT_NE(GameEngine::Running(engine), nullptr);
    EXPECT_FALSE(state().bGameStart);
    EXPECT_GE(stageSeen, 2);
    ASSERT_TRUE(ge().outcome.has_value());
    EXPECT_EQ(ge().outcome->won, state().HP > 0);
    EXPECT_TRUE(state().HP == 0 || state().HP_Opponent == 0);
}

TEST_F(FlowTest, ForfeitLosesOnce) {
    ge().ExitGame();
    EXPECT_EQ(state().HP, 0);
    EXPECT_FALSE(state().bGameStart);
    ASSERT_TRUE(ge().outcome.has_value());
    EXPECT_FALSE(ge().outcome->won);
    // Read after the first forfeit, so the comparison covers the second call alone.
    int losses = context.profile->losses;
    ge().ExitGame();  // a second forfeit changes nothing
    EXPECT_EQ(context.profile->losses, losses);
}

TEST_F(FlowTest, BackKeyOpensTheExitPopupAndConfirmingForfeits) {
    // Held for one frame and released for the next, which makes one complete key press.
    engine.input().SetBackKey(true);
    Frames(1);
    engine.input().SetBackKey(false);
    Frames(1);
    ASSERT_TRUE(ui().ExitPopup->activeSelf());
    ASSERT_TRUE(PressButton("btn_ExitOK"));
    EXPECT_FALSE(ui().ExitPopup->activeSelf());
    EXPECT_FALSE(state().bGameStart);
}

TEST_F(FlowTest, RestartNeedsTwoClicks) {
    Node& restart = engine.sceneRoot().AddChild("Restart");
    auto& b = restart.AddComponent<Buttons>();
    b.command = MatchButton::Restart;
    b.OnClick();
    EXPECT_TRUE(b.restart);
    b.OnClick();
    Frames(1);  // the scene reloads at the end of the frame
    EXPECT_EQ(engine.Find("Restart"), nullptr);
    Frames(1);
    EXPECT_EQ(state().stage, 1);
}

class OpponentNameTest : public MatchFixture {};

TEST_F(OpponentNameTest, DrawsANameOtherThanThePlayersAndAlwaysEnds) {
    context.texts.opponentNames = {};
    EXPECT_EQ(ge().DrawOpponentName(), context.Text(TextId::FallbackOpponentName));
    context.texts.opponentNames = {"Tester", "Tester"};
    EXPECT_EQ(ge().DrawOpponentName(), context.Text(TextId::FallbackOpponentName));
    context.texts.opponentNames = {"Tester", "Kim", "Tester"};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(ge().DrawOpponentName(), "Kim");
}

// Names from outside carry markup as plain text: the HUD, the stage banner and the result
// screen show them as written, in the label's own colour.
class MarkupNameTest : public MatchFixture {
protected:
    static constexpr const char* kPlayer = "[ff0000]me[-]";
    static constexpr const char* kOpponent = "[00ff00]you[-]";
    void PrepareProfile(PlayerData& p) override {
        p.name = kPlayer;
        context.texts.opponentNames = {kOpponent};
    }
    // The label shows `name` literally, with no run in the name's colours.
    static void ShowsAsWritten(const Label* label, const std::string& name) {
        ASSERT_NE(label, nullptr);
        EXPECT_NE(StripMarkup(label->text()).find(name), std::string::npos) << label->text();
        for (const TextRun& run : ParseMarkup(label->text(), Color{}))
            EXPECT_TRUE(run.color != Color::FromRgb24(0xFF0000, 1.f) && run.color != Color::FromRgb24(0x00FF00, 1.f))
                << run.text;
    }
};

TEST_F(MarkupNameTest, NamesShowAsWritten) {
    ASSERT_EQ(ge().opponentName, kOpponent);
    ShowsAsWritten(ge().txt_playername, kPlayer);
    ShowsAsWritten(ge().txt_opponentName, kOpponent);
    struct Case {
        int playerWins, opponentWins;
        const char* winner;
    };
    for (const Case& c : {Case{2, 1, kPlayer}, Case{0, 1, kOpponent}}) {
        ge().player_wins = c.playerWins;
        ge().opponent_wins = c.opponentWins;
        ge().StartSequence(ge().StageResult());
        ShowsAsWritten(ui().txt_Notice, c.winner);
    }
    ge().EndGame(true);
    ASSERT_NE(ui().ResultPanel, nullptr);
    Node* summary = ui().ResultPanel->FindPath("txt_ResultSummary");
    ASSERT_NE(summary, nullptr);
    ShowsAsWritten(summary->GetComponent<Label>(), kPlayer);
}

}  // namespace
}  // namespace hd

namespace hd {
namespace {

// A scene built whole leaves no reference of the controller or the HUD unset; one the
// builder forgets is named by the check the match's start makes.
TEST_F(FlowTest, TheSceneBuilderWiresEveryReferenceAndAForgottenOneIsNamed) {
    EXPECT_EQ(ge().FirstUnwired(), nullptr);
    EXPECT_EQ(ui().FirstUnwired(), nullptr);
    ui().txt_stage = nullptr;
    ASSERT_NE(ui().FirstUnwired(), nullptr);
    EXPECT_STREQ(ui().FirstUnwired(), "txt_stage");
    ge().hand_grid[3] = nullptr;
    ASSERT_NE(ge().FirstUnwired(), nullptr);
    EXPECT_STREQ(ge().FirstUnwired(), "hand_grid");
    ge().txt_gem = nullptr;
    EXPECT_STREQ(ge().FirstUnwired(), "txt_gem");
}

// The controller reaches its HUD through one checked accessor: a match whose HUD is gone
// stops with a message instead of playing on with its gold, timer and notices unshown.
TEST_F(FlowTest, AControllerWithoutItsHudStopsWithAMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            context.matchHud = {};
            ge().GainGold(1);
        },
        "match invariant broken: the match controller runs without its HUD");
}

}  // namespace
}  // namespace hd
