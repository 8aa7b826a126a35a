// An idle frame allocates nothing: once a screen has settled, frames of the lobby's pages
// and of its popups run without one heap allocation (counted by the replaced global
// operator new of bench/allocation_count.cpp, which this test binary links alone).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "allocation_count.h"
#include "app/app_fixture.h"

namespace hd {
namespace {

class IdleFrameTest : public SceneTest {
protected:
    void OpenLobby() {
        AppConfig config = Config();
        config.houseServices = true;  // as the game runs: house adverts and leaderboard
        ASSERT_TRUE(StartApp(config));
        profile().bCompleteTutorial = true;
        profile().AccountName = "Tester";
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

}  // namespace
}  // namespace hd
