// An idle frame allocates nothing: once a screen has settled, frames of the lobby's pages,
// of a match's preparation and of their popups run without one heap allocation (counted
// by the replaced global operator new of bench/allocation_count.cpp, which this test
// binary links alone).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "app/app_fixture.h"
#include "app/match_start.h"
#include "match_ui/card.h"
#include "match_ui/game_engine.h"
#include "match_ui/game_scene.h"
#include "match_ui/slot.h"
#include "match_ui/ui_manager.h"
#include "../support/scene_driver.h"

namespace hd {
namespace {

class IdleFrameTest : public SceneTest {
protected:
    void OpenLobby() {
        AppConfig config = Config();
        config.houseServices = true;  // as the game runs: house adverts and leaderboard
        ASSERT_TRUE(StartApp(config));
        profile().tutorial_complete = true;
        profile().name = "Tester";
        FinishStartUp(*app);
        ASSERT_EQ(engine().sceneName(), kLobbyScene);
    }
    // Allocations over `frames` frames after `settle` frames with nothing done.
    long long AllocationsOfIdleFrames(int settle, int frames) {
        Frames(settle);
        const long long before = bench::AllocationCount();
        Frames(frames);
        return bench::AllocationCount() - before;
    }
};

TEST_F(IdleFrameTest, LobbyPagesAndPopupsAllocateNothingOnceSettled) {
    struct Case {
        const char* what;
        std::vector<const char*> taps;  // objects tapped in turn, from the main page
        const char* shows;               // a popup then open, or null
    };
    const Case cases[] = {
        {"main page", {}, nullptr},
        {"shop page", {"Camera/MainButtons/btn_Shop"}, nullptr},
        {"settings page", {"Camera/MainButtons/btn_Setting"}, nullptr},
        {"status popup", {"Camera/MainButtons/btn_Setting", "Camera/Main_Panel/Setting/btn_Status"}, "Status"},
        {"rename popup", {"Camera/MainButtons/btn_Setting", "Camera/Main_Panel/Setting/btn_Rename"}, "RenamePopup"},
        {"leaderboard", {"Camera/MainButtons/btn_Setting", "Camera/Main_Panel/Setting/btn_Leaderboard"},
         "LeaderboardPopup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenLobby();
        for (const char* path : c.taps) {
            Tap(Find(path));
            Frames(2);
            context().cloud->WaitForWorker();  // the leaderboard shows once read
            Frames(2);
        }
        if (c.shows) {
            const Node* popup = engine().Find(c.shows);
            ASSERT_TRUE(popup && popup->activeInHierarchy());
        }
        // Ten seconds to settle (tweens, notices, the first answers of the cloud), then
        // ten seconds idle: the free-gem wait and the caret blink still tick.
        EXPECT_EQ(AllocationsOfIdleFrames(600, 600), 0);
        app.reset();
        Fresh();
    }
}

TEST_F(IdleFrameTest, MatchAndItsPopupsAllocateNothingOnceSettled) {
    struct Case {
        const char* what;
        std::function<void()> open;  // in the preparation, with nothing else open
        const char* shows;           // a popup then open, or null
    };
    auto tapActive = [this](const char* name) {
        Node* n = test::FindActive(engine(), name);
        ASSERT_NE(n, nullptr) << name;
        Tap(*n);
        Frames(2);
    };
    const Case cases[] = {
        {"preparation", [] {}, nullptr},
        {"exit popup", [this] { BackKey(); Frames(2); }, "ExitPopup"},
        {"combination list", [&] { tapActive("btn_Book"); }, "CombineList"},
        {"battle log", [&] { tapActive("btn_BattleLog"); }, "BattleLog"},
        {"joker editor",
         [&, this] {
             tapActive("JokerCreator");
             Card* joker = GameEngine::Running(engine())->state->grid_draw[0]->card.get();
             ASSERT_NE(joker, nullptr);
             Tap(joker->node());
             Frames(2);
         },
         "Joker_Popup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenLobby();
        profile().GainGems(60);  // a joker to edit
        StartMatch(engine(), 0);
        UntilMatchOpens();
        ASSERT_EQ(engine().sceneName(), kGameScene);
        if (Node* close = test::FindActive(engine(), "Close")) Tap(*close);  // the stage's opening notice
        Frames(2);
        c.open();
        if (c.shows) {
            const Node* popup = engine().Find(c.shows);
            ASSERT_TRUE(popup && popup->activeInHierarchy());
        }
        // Five seconds to settle, then ten idle, within the preparation's thirty: its
        // countdown, the caret and the free-gem wait still tick.
        EXPECT_EQ(AllocationsOfIdleFrames(300, 600), 0);
        app.reset();
        Fresh();
    }
}

}  // namespace
}  // namespace hd
