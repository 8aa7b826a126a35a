// Start-up of the application on a data directory: the profile is made and stored on a
// first start, the sound switch is read, and the first scene opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_fixture.h"
#include "app/application.h"
#include "services/app_context.h"
#include "app/match_start.h"
#include "app/profile_in_use_scene.h"
#include "app/title_scene.h"
#include "match_ui/game_scene.h"
#include "platform/data_dir_lock.h"
#include "platform/settings_store.h"
#include "platform/widgets.h"
#include "profile/player_data.h"

namespace hd {
namespace {

using ApplicationTest = AppTest;

TEST_F(ApplicationTest, FirstStartStoresANewProfileAndOpensTheFirstScene) {
    {
        Application app(Config());
        ASSERT_TRUE(app.Start()) << app.error();
        EXPECT_EQ(app.engine().sceneName(), kTitleScene);
        ASSERT_NE(app.context().profile, nullptr);
        EXPECT_FALSE(app.context().profile->bCompleteTutorial);
        EXPECT_FALSE(app.context().soundOff);
    }
    SettingsStore stored(dir / "settings.sqlite3");
    EXPECT_FALSE(stored.GetString(PlayerData::kStoreKey).empty());
}

TEST_F(ApplicationTest, StoredSoundOffStartsMuted) {
    {
        SettingsStore s(dir / "settings.sqlite3");
        s.SetInt("SoundOff", 1);
        s.Flush();
    }
    Application app(Config());
    ASSERT_TRUE(app.Start()) << app.error();
    EXPECT_TRUE(app.context().soundOff);
}

// A match cut off by closing the application is charged as a loss at the next start-up,
// and only there: later start-ups leave the record alone.
TEST_F(ApplicationTest, MatchLeftMidWayIsSettledOnceAtTheNextStartUp) {
    {
        Application app(Config());
        ASSERT_TRUE(app.Start()) << app.error();
        StartMatch(app.engine(), 0);
        for (int i = 0; i < 5; ++i) app.engine().Frame(1.f / 60.f);
        ASSERT_EQ(app.engine().sceneName(), kGameScene);
        ASSERT_TRUE(app.context().profile->bPlaying);
    }  // closed mid-match
    std::int64_t goldAfterSettling = 0;
    {
        Application app(Config());
        ASSERT_TRUE(app.Start()) << app.error();
        EXPECT_FALSE(app.context().profile->bPlaying);
        EXPECT_EQ(app.context().profile->losses, 1);
        EXPECT_EQ(app.context().profile->matches, 1);
        EXPECT_LT(app.context().profile->Gold(), 2000);
        goldAfterSettling = app.context().profile->Gold();
    }
    {
        Application app(Config());
        ASSERT_TRUE(app.Start()) << app.error();
        EXPECT_EQ(app.context().profile->losses, 1);
        EXPECT_EQ(app.context().profile->matches, 1);
        EXPECT_EQ(app.context().profile->Gold(), goldAfterSettling);
    }
}

// A data directory that cannot be made stops start-up with a message naming it; the game
// does not go on with its progress kept nowhere.
TEST_F(ApplicationTest, AnUnusableDataDirectoryStopsStartUp) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "file") << "x";
    AppConfig config = Config();
    config.dataDir = dir / "file" / "data";
    Application app(config);
    EXPECT_FALSE(app.Start());
    EXPECT_FALSE(app.profileInUse());
    EXPECT_NE(app.error().find((dir / "file" / "data").string()), std::string::npos) << app.error();
    EXPECT_EQ(app.context().profile, nullptr);
}

// A second copy on a held directory says so on screen, in both languages, and neither
// reads nor writes the profile.
TEST_F(ApplicationTest, ASecondCopyShowsTheProfileIsInUseAndChangesNothing) {
    {
        Application first(Config());
        ASSERT_TRUE(first.Start()) << first.error();
    }
    const auto store = dir / "settings.sqlite3";
    auto bytes = [&] {
        std::ifstream in(store, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    ASSERT_FALSE(before.empty());

    DataDirLock otherCopy(dir);
    ASSERT_TRUE(otherCopy.held()) << otherCopy.error();
    {
        Application second(Config());
        EXPECT_FALSE(second.Start());
        EXPECT_TRUE(second.profileInUse());
        EXPECT_NE(second.error().find("in use"), std::string::npos) << second.error();
        EXPECT_EQ(second.context().profile, nullptr);
        EXPECT_EQ(second.engine().sceneName(), kProfileInUseScene);
        std::string shown;
        auto collect = [&](auto&& self, const Node& node) -> void {
            if (auto* label = node.GetComponent<Label>()) shown += label->text() + "\n";
            for (const auto& child : node.children()) self(self, *child);
        };
        collect(collect, second.engine().sceneRoot());
        EXPECT_NE(shown.find("in use"), std::string::npos) << shown;
        EXPECT_NE(shown.find("사용 중"), std::string::npos) << shown;
        // Its button closes the window.
        Node* quit = second.engine().Find("btn_Quit");
        ASSERT_NE(quit, nullptr);
        second.engine().input().PointerDown(quit->localPosition);
        second.engine().input().PointerUp(quit->localPosition);
        second.engine().Frame(1.f / 60.f);
        EXPECT_TRUE(second.engine().quitRequested);
    }
    EXPECT_EQ(bytes(), before);
}

}  // namespace
}  // namespace hd
