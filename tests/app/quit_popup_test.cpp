// Asking before the game ends, through the real application, headless: closing the
// window in a match asks first (a loss, settled at once when confirmed), elsewhere it
// closes at once; the back key in the lobby with nothing open asks whether to quit.
#include <gtest/gtest.h>

#include <string>

#include "app/app_fixture.h"
#include "app/application.h"
#include "app/lobby_scene.h"
#include "app/match_start.h"
#include "app/quit_popup.h"
#include "match_ui/game_engine.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "services/text_id.h"

namespace hd {
namespace {

class QuitPopupTest : public SceneTest {
protected:
    void OpenLobby(Language language = Language::English) {
        AppConfig c = Config();
        c.language = language;
        ASSERT_TRUE(StartApp(c));
        profile().tutorial_complete = true;
        profile().name = "Tester";
        profile().Save();
        engine().LoadSceneNow(kLobbyScene);
        Frames(2);
    }
    void OpenMatch() {
        OpenLobby();
        StartMatch(engine(), 0);
        Frames(3);
        ASSERT_NE(GameEngine::Running(engine()), nullptr);
    }
    void CloseWindow() {
        engine().RequestClose();
        Frames(1);
    }
    Node& LeavePopup() { return Find(kLeaveMatchPopupPath); }
};

TEST_F(QuitPopupTest, ClosingTheWindowInAMatchAsksAndALeaveIsSettledAtOnce) {
    OpenMatch();
    const int losses = profile().losses;
    CloseWindow();
    EXPECT_FALSE(engine().quitRequested);
    ASSERT_TRUE(LeavePopup().activeSelf());
    EXPECT_EQ(TextOf(*LeavePopup().FindPath("txt_Descript")), context().Text(TextId::LeaveMatchDescription));
    // Cancelled, by its button or the back key: the match goes on.
    Tap(*LeavePopup().FindPath("btn_QuitNO"));
    EXPECT_FALSE(LeavePopup().activeSelf());
    CloseWindow();
    BackKey();
    EXPECT_FALSE(LeavePopup().activeSelf());
    EXPECT_FALSE(engine().quitRequested);
    EXPECT_FALSE(GameEngine::Running(engine())->outcome);

    // Confirmed: the loss is recorded and saved now, and the run ends.
    CloseWindow();
    Tap(*LeavePopup().FindPath("btn_QuitOK"));
    EXPECT_TRUE(engine().quitRequested);
    EXPECT_EQ(profile().losses, losses + 1);
    EXPECT_FALSE(profile().match_in_progress);
    const DecodedProfile saved = StoredProfile();
    ASSERT_TRUE(saved.data);
    EXPECT_EQ(saved.data->losses, losses + 1);
    EXPECT_FALSE(saved.data->match_in_progress);
}

TEST_F(QuitPopupTest, ASecondCloseWhileAskingIsTakenAsYes) {
    OpenMatch();
    CloseWindow();
    ASSERT_TRUE(LeavePopup().activeSelf());
    CloseWindow();
    EXPECT_TRUE(engine().quitRequested);
    EXPECT_TRUE(GameEngine::Running(engine())->outcome);
}

TEST_F(QuitPopupTest, WithNoMatchUnderWayTheWindowClosesAtOnce) {
    OpenLobby();
    CloseWindow();
    EXPECT_TRUE(engine().quitRequested);
    // A match already over (its result showing) asks nothing either.
    engine().quitRequested = false;
    StartMatch(engine(), 0);
    Frames(3);
    GameEngine::Running(engine())->ExitGame();
    Frames(1);
    CloseWindow();
    EXPECT_TRUE(engine().quitRequested);
    EXPECT_FALSE(LeavePopup().activeSelf());
}

TEST_F(QuitPopupTest, TheBackKeyInTheLobbyAsksWhetherToQuit) {
    for (Language language : {Language::English, Language::Korean}) {
        Fresh();
        OpenLobby(language);
        Node& popup = Find("Camera/QuitPopup");
        BackKey();
        ASSERT_TRUE(popup.activeSelf());
        EXPECT_EQ(TextOf(*popup.FindPath("txt_Title")), context().Text(TextId::ExitTitle));
        EXPECT_EQ(TextOf(*popup.FindPath("btn_QuitOK/Label")), context().Text(TextId::ExitConfirm));
        BackKey();  // the back key closes it again
        EXPECT_FALSE(popup.activeSelf());
        EXPECT_FALSE(engine().quitRequested);
        // Confirmed: the run ends.
        BackKey();
        Tap(*popup.FindPath("btn_QuitOK"));
        EXPECT_TRUE(engine().quitRequested);
        app.reset();
    }
}

TEST_F(QuitPopupTest, NotWhileAMatchIsBeingPrepared) {
    OpenLobby();
    lobby().GenerateMatch(0);
    ASSERT_TRUE(lobby().bSearchingGame);
    BackKey();
    EXPECT_FALSE(Find("Camera/QuitPopup").activeSelf());
    app.reset();  // the preparation's cloud writes end before the data directory goes
}

}  // namespace
}  // namespace hd
