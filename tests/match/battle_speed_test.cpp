// Battle speed through the real game scene: the HUD button steps 1x, 2x, 4x and stores the
// choice; battles play faster, while the preparation countdown and the time to pick a card
// keep real time; the choice survives a restart.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "match/battle_speed.h"
#include "platform/hover.h"
#include "match_fixture.h"
#include "platform/settings_store.h"
#include "../platform/scratch_folder.h"

namespace hd {
namespace {

class BattleSpeedTest : public MatchFixture {
protected:
    SettingsStore store;  // in memory

    void PrepareProfile(PlayerData&) override { engine.SetSettings(&store); }
    void TearDown() override { engine.SetSettings(nullptr); }

    std::string Caption() { return ge().txt_BattleSpeed ? ge().txt_BattleSpeed->text() : std::string(); }
    // Presses the speed button until the match runs at `speed`.
    void ChooseSpeed(int speed) {
        for (int i = 0; i < 3 && ge().battle_speed != speed; ++i) ASSERT_TRUE(PressButton("btn_BattleSpeed"));
        ASSERT_EQ(ge().battle_speed, speed);
    }
    bool RunUntil(const std::function<bool()>& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    // Frames from the end of the preparation, with a card in the first hand slot, until the
    // next stage's preparation begins.
    int FramesOfOneStage() {
        Buy(9, 0)->PlaceCardHand(*state().hand_player[0].get());
        const int stage = state().stage;
        state().time = 0.01f;
        int frames = 0;
        while (frames < 60 * 120 && !(state().stage > stage && state().phase == MatchPhase::Preparation)) {
            Frames(1);
            ++frames;
        }
        EXPECT_GT(state().stage, stage);
        return frames;
    }
};

TEST_F(BattleSpeedTest, ButtonStepsThroughTheSpeedsAndStoresEach) {
    EXPECT_EQ(ge().battle_speed, 1);
    EXPECT_EQ(Caption(), "1x");
    const struct {
        int speed;
        const char* caption;
    } steps[] = {{2, "2x"}, {4, "4x"}, {1, "1x"}, {2, "2x"}};
    for (const auto& step : steps) {
        ASSERT_TRUE(PressButton("btn_BattleSpeed"));
        EXPECT_EQ(ge().battle_speed, step.speed);
        EXPECT_EQ(Caption(), step.caption);
        EXPECT_EQ(store.GetInt(std::string(kBattleSpeedKey)), step.speed);
    }
}

TEST_F(BattleSpeedTest, CaptionComesFromTheTextDocumentsInBothLanguages) {
    context.language = Language::Korean;
    context.ReadTexts();
    ge().SetStrings();
    EXPECT_EQ(Caption(), "1배속");
}

// The caption reads as well as the other HUD buttons' and fits its button at every speed.
TEST_F(BattleSpeedTest, CaptionIsLargeEnoughToReadAndFitsItsButton) {
    const Node& button = *FindActive("btn_BattleSpeed");
    for (const Language language : {Language::English, Language::Korean}) {
        SCOPED_TRACE(language == Language::English ? "English" : "Korean");
        context.language = language;
        context.ReadTexts();
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(PressButton("btn_BattleSpeed"));
            const Label& caption = *ge().txt_BattleSpeed;
            SCOPED_TRACE(caption.text());
            EXPECT_GE(caption.fontSize, 20);
            EXPECT_LE(EstimateTextSize(caption.text(), caption.fontSize, 1e6f).x, button.collider->size.x - 8.f);
        }
    }
}

TEST_F(BattleSpeedTest, PreparationCountdownKeepsRealTimeAtEverySpeed) {
    for (int speed : {1, 2, 4}) {
        SCOPED_TRACE(speed);
        ChooseSpeed(speed);
        state().time = 20.f;
        Frames(180);  // three seconds of real time
        EXPECT_EQ(state().phase, MatchPhase::Preparation);
        EXPECT_NEAR(state().time, 17.f, 0.05f);
        EXPECT_EQ(engine.timeScale, 1.f);
    }
}

TEST_F(BattleSpeedTest, TimeScaleAppliesOnlyWhileTheBattleIsDecided) {
    ChooseSpeed(4);
    const struct {
        MatchPhase phase;
        bool battleStart;
        float time;
        bool autoBattle;
        float expected;
    } cases[] = {
        {MatchPhase::Preparation, false, 10.f, false, 1.f},
        {MatchPhase::Preparation, false, -1.f, false, 1.f},  // waiting for the battle set-up
        {MatchPhase::Battle, true, 3.f, false, 1.f},         // the player picks a card
        {MatchPhase::Battle, true, 3.f, true, 4.f},          // automatic battle picks at once
        {MatchPhase::Battle, true, -1.f, false, 4.f},        // decided, attacking
        {MatchPhase::Battle, false, -3.f, false, 4.f},       // between battles, stage result
    };
    for (const auto& c : cases) {
        state().phase = c.phase;
        state().bBattleStart = c.battleStart;
        state().time = c.time;
        ge().autoBattle = c.autoBattle;
        EXPECT_EQ(ge().BattleTimeScale(), c.expected) << static_cast<int>(c.phase) << " " << c.time;
    }
    ge().bGamePause = true;
    EXPECT_EQ(ge().BattleTimeScale(), 1.f);
}

TEST_F(BattleSpeedTest, StagePlaysOutInFewerFramesAtFourTimes) {
    const int atOne = FramesOfOneStage();
    // The same first stage again, at 4x.
    engine.random().Seed(7);
    engine.LoadSceneNow(kGameScene);
    Frames(1);
    ChooseSpeed(4);
    const int atFour = FramesOfOneStage();
    EXPECT_LT(atFour * 2, atOne) << atOne << " frames at 1x, " << atFour << " at 4x";
    // The next preparation runs at normal speed again.
    EXPECT_EQ(engine.timeScale, 1.f);
}

TEST_F(BattleSpeedTest, LeavingTheMatchRestoresNormalSpeed) {
    ChooseSpeed(4);
    engine.timeScale = 4.f;  // as in the middle of a battle
    engine.LoadSceneNow(kLobbyScene);
    EXPECT_EQ(engine.timeScale, 1.f);
}

TEST(BattleSpeedStore, OnlySpeedsAreTakenFromTheStore) {
    SettingsStore store;
    EXPECT_EQ(StoredBattleSpeed(nullptr), 1);
    EXPECT_EQ(StoredBattleSpeed(&store), 1);
    const struct {
        int stored;
        int read;
    } cases[] = {{1, 1}, {2, 2}, {4, 4}, {0, 1}, {3, 1}, {8, 1}, {-4, 1}};
    for (const auto& c : cases) {
        store.SetInt(std::string(kBattleSpeedKey), c.stored);
        EXPECT_EQ(StoredBattleSpeed(&store), c.read) << c.stored;
    }
    store.SetString(std::string(kBattleSpeedKey), "fast");
    EXPECT_EQ(StoredBattleSpeed(&store), 1);
}

// A run chooses 4x and ends; the next run's match starts at 4x.
class BattleSpeedRestartTest : public MatchFixture {
protected:
    test::ScratchFolder folder;
    std::unique_ptr<SettingsStore> store;

    void PrepareProfile(PlayerData&) override {
        store = std::make_unique<SettingsStore>(folder.path() / "settings.sqlite3");
        engine.SetSettings(store.get());
    }
    void TearDown() override { engine.SetSettings(nullptr); }
};

TEST_F(BattleSpeedRestartTest, ChosenSpeedSurvivesARestart) {
    ASSERT_TRUE(store->ok()) << store->error();
    ASSERT_TRUE(PressButton("btn_BattleSpeed"));
    ASSERT_TRUE(PressButton("btn_BattleSpeed"));
    ASSERT_EQ(ge().battle_speed, 4);
    engine.LoadSceneNow(kLobbyScene);
    engine.SetSettings(nullptr);
    store.reset();  // the run ends: everything flushed is written

    store = std::make_unique<SettingsStore>(folder.path() / "settings.sqlite3");
    ASSERT_TRUE(store->ok()) << store->error();
    engine.SetSettings(store.get());
    engine.LoadSceneNow(kGameScene);
    Frames(1);
    ASSERT_NE(GameEngine::Running(engine), nullptr);
    EXPECT_EQ(ge().battle_speed, 4);
    EXPECT_EQ(ge().txt_BattleSpeed->text(), "4x");
}

}  // namespace
}  // namespace hd
