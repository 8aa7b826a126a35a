// The way into the game through the real application, headless: a new installation goes
// from the start-up screen into the tutorial match, which the built-in bot plays through its
// steps by pointer input to the match's end and the lobby, with the tutorial then stored
// as done; a returning player goes to the lobby and meets a regular match from there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/application.h"
#include "app/match_preparation.h"
#include "app/lobby_scene.h"
#include "app/preload_scene.h"
#include "match_ui/game_engine.h"
#include "match_ui/tutorials.h"
#include "match_ui/bot_player.h"
#include "match_ui/game_scene.h"
#include "match_ui/tutorial_template.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"
#include "services/app_context.h"

namespace hd {
namespace {

class TutorialFlowTest : public SceneTest {
protected:
    void Start(std::uint64_t seed = 1) {
        ASSERT_TRUE(StartApp(Config(seed)));
        ASSERT_EQ(engine().sceneName(), kPreloadScene);
    }
    // The start-up screen opens the first scene by itself.
    void OpenFirstScene() { FinishStartUp(*app); }
    bool StoredTutorialDone() {
        const DecodedProfile saved = StoredProfile();
        return saved.data && saved.data->tutorial_complete;
    }
};

// Several seeds: the store's offers differ, so some runs have a pair to combine and
// others pass over it; every run must reach the end without a stall.
TEST_F(TutorialFlowTest, NewInstallationPlaysTheTutorialToItsEndAndLandsInTheLobby) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Fresh();
        Start(seed);
        OpenFirstScene();
        ASSERT_EQ(engine().sceneName(), kGameScene);
        GameEngine* ge = GameEngine::Running(engine());
        ASSERT_NE(ge, nullptr);
        Tutorials* tutorial = RunningTutorial(ge);
        ASSERT_NE(tutorial, nullptr);
        EXPECT_EQ(tutorial->step, TutorialStep::Welcome);
        EXPECT_TRUE(ge->bGamePause);
        EXPECT_EQ(ge->opponentName, "Tutorial Bot");

        engine().sceneRoot().AddChild("Bot").AddComponent<BotPlayer>();
        // Steps seen, in order; the tutorial ends at its last step or with the match.
        std::vector<TutorialStep> seen{TutorialStep::Welcome};
        int frames = 0;
        constexpr int kFrameBound = 60 * 60 * 10;  // ten minutes of game time
        while (RunningTutorial(GameEngine::Running(engine())) && frames < kFrameBound) {
            Frames(1);
            ++frames;
            if (Tutorials* t = RunningTutorial(GameEngine::Running(engine())); t && t->step != seen.back()) seen.push_back(t->step);
        }
        ASSERT_EQ(RunningTutorial(GameEngine::Running(engine())), nullptr) << "stalled at step " << static_cast<int>(seen.back());
        for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
        EXPECT_TRUE(app->context().profile->tutorial_complete);
        EXPECT_FALSE(ge->bGamePause);

        // The match plays on to its result; its exit leads to the lobby.
        while (GameEngine::Running(engine()) && !GameEngine::Running(engine())->outcome && frames < kFrameBound) {
            Frames(1);
            ++frames;
        }
        ASSERT_TRUE(GameEngine::Running(engine()) && GameEngine::Running(engine())->outcome);
        Node* exit = engine().sceneRoot().Find("btn_ResultExit");
        ASSERT_NE(exit, nullptr);
        // One finger at a time: a gesture the bot began before the end finishes first.
        Frames(BotPlayer::kActionInterval * 3);
        Tap(*exit);
        Frames(2);
        EXPECT_EQ(engine().sceneName(), kLobbyScene);
        EXPECT_TRUE(StoredTutorialDone());
    }
}

TEST_F(TutorialFlowTest, ReturningPlayerGoesToTheLobbyAndMeetsARegularMatch) {
    Start();
    app->context().profile->tutorial_complete = true;
    app->context().profile->name = "Tester";
    app->context().profile->Save();
    app.reset();
    Start();
    OpenFirstScene();
    ASSERT_EQ(engine().sceneName(), kLobbyScene);
    LobbyManager* lobby = engine().sceneRoot().GetComponentInChildren<LobbyManager>();
    ASSERT_NE(lobby, nullptr);
    Tap(*lobby->StartButtons[0]);
    UntilMatchOpens();
    ASSERT_EQ(engine().sceneName(), kGameScene);
    ASSERT_NE(GameEngine::Running(engine()), nullptr);
    EXPECT_EQ(RunningTutorial(GameEngine::Running(engine())), nullptr);
    EXPECT_EQ(engine().sceneRoot().FindPath("Camera/Tutorials"), nullptr);
    EXPECT_NE(GameEngine::Running(engine())->opponentName, "Tutorial Bot");
    EXPECT_FALSE(GameEngine::Running(engine())->bGamePause);
}

// Closed before its end, the tutorial starts again from its first step at the next start.
TEST_F(TutorialFlowTest, TutorialLeftMidWayStartsAgainAtTheNextStart) {
    Start();
    OpenFirstScene();
    ASSERT_NE(RunningTutorial(GameEngine::Running(engine())), nullptr);
    EXPECT_FALSE(StoredTutorialDone());
    Start();
    OpenFirstScene();
    ASSERT_EQ(engine().sceneName(), kGameScene);
    Tutorials* t = RunningTutorial(GameEngine::Running(engine()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->step, TutorialStep::Welcome);
}

}  // namespace
}  // namespace hd
