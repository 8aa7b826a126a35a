// Start-up of the application on a data directory: the profile is made and stored on a
// first start, the sound switch is read, and the first scene opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "app/app_fixture.h"
#include "app/application.h"
#include "services/app_context.h"
#include "app/match_start.h"
#include "app/profile_in_use_scene.h"
#include "app/title_scene.h"
#include "match/game_engine.h"
#include "match/ui_manager.h"
#include "match_ui/game_scene.h"
#include "platform/data_dir_lock.h"
#include "platform/settings_store.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "services/sound_manager.h"
#include "services/text_id.h"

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

// The application's cloud client: the embedded file in the data directory by default, or
// the configured location, which is never logged with its credentials; either way its
// continuations arrive in the engine's frame.
TEST_F(ApplicationTest, CloudClientUsesTheConfiguredStoreAndNeverLogsCredentials) {
    struct Case {
        const char* what;
        std::string location;  // empty: the default
        bool reachable;
    };
    const Case cases[] = {
        {"default", "", true},
        // Port 9 (discard) refuses at once: the store fails, with no password in the error.
        {"password in user info and query", "postgresql://game:hunter2@127.0.0.1:9/hand?password=hunter2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        AppConfig config = Config();
        config.cloudLocation = c.location;
        Application app(config);
        ASSERT_TRUE(app.Start()) << app.error();
        ASSERT_NE(app.context().cloud, nullptr);
        std::optional<cloud::TransactionReport> written;
        std::optional<cloud::ReadResult> read;
        app.context().cloud->Transact("NameData/RankRange_1", [](std::optional<nlohmann::json>& v) {
            v = nlohmann::json{{"Names", {"Ann"}}};
            return true;
        }, [&](cloud::TransactionReport r) { written = std::move(r); });
        app.context().cloud->Read("NameData", [&](cloud::ReadResult r) { read = std::move(r); });
        app.context().cloud->WaitForWorker();
        EXPECT_FALSE(read.has_value()) << "delivered in the frame, not before";
        app.engine().Frame(1.f / 60);
        ASSERT_TRUE(written.has_value() && read.has_value());
        EXPECT_EQ(written->committed, c.reachable) << written->error;
        EXPECT_EQ(read->ok, c.reachable) << read->error;
        if (c.reachable) {
            EXPECT_EQ(read->value, (nlohmann::json{{"RankRange_1", {{"Names", {"Ann"}}}}}));
            EXPECT_TRUE(std::filesystem::exists(dir / "cloud.sqlite"));
            EXPECT_TRUE(app.engine().log().Contains("cloud database: sqlite:" + (dir / "cloud.sqlite").string()));
        } else {
            EXPECT_TRUE(app.engine().log().Contains("cloud database: postgresql://***@127.0.0.1:9/hand?***"));
        }
        for (const std::string& line : app.engine().log().Lines()) EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
        EXPECT_EQ(read->error.find("hunter2"), std::string::npos) << read->error;
        EXPECT_EQ(written->error.find("hunter2"), std::string::npos) << written->error;
    }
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

// Two applications in one process, on data directories of their own and with their
// frames interleaved on one thread, share nothing: each keeps its own profile, texts,
// running match and HUD, popups, notices and sound player, and saves to its own store.
TEST_F(ApplicationTest, TwoApplicationsInOneProcessShareNothing) {
    AppConfig config = Config(1);
    AppConfig otherConfig = Config(2);
    otherConfig.dataDir = dir / "other";
    otherConfig.language = Language::Korean;
    Application first(config);
    Application second(otherConfig);
    ASSERT_TRUE(first.Start()) << first.error();
    ASSERT_TRUE(second.Start()) << second.error();
    AppContext& a = first.context();
    AppContext& b = second.context();
    EXPECT_EQ(&AppContext::Of(first.engine()), &a);
    EXPECT_EQ(&AppContext::Of(second.engine()), &b);

    a.profile->AccountName = "First";
    a.profile->bCompleteTutorial = true;
    a.profile->GainGold(500);
    b.profile->AccountName = "Second";
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            first.engine().Frame(1.f / 60.f);
            second.engine().Frame(1.f / 60.f);
        }
    };
    StartMatch(first.engine(), 0);
    frames(10);

    // The first plays a match; the second stays on its title screen, in its language.
    ASSERT_EQ(first.engine().sceneName(), kGameScene);
    EXPECT_EQ(second.engine().sceneName(), kTitleScene);
    ASSERT_NE(GameEngine::Running(first.engine()), nullptr);
    EXPECT_NE(UIManager::Running(first.engine()), nullptr);
    EXPECT_EQ(GameEngine::Running(second.engine()), nullptr);
    EXPECT_EQ(UIManager::Running(second.engine()), nullptr);
    EXPECT_EQ(a.mode, AppContext::Mode::Game);
    EXPECT_EQ(b.mode, AppContext::Mode::Lobby);
    const Node* start = second.engine().sceneRoot().FindPath("Camera/btn_Start/Label");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetComponent<Label>()->text(), b.Text(TextId::TapToContinue));
    EXPECT_NE(a.Text(TextId::TapToContinue), b.Text(TextId::TapToContinue));

    // Profiles apart.
    EXPECT_EQ(a.profile->Gold(), 2500);
    EXPECT_EQ(b.profile->Gold(), 2000);
    EXPECT_TRUE(a.profile->bPlaying);
    EXPECT_FALSE(b.profile->bPlaying);

    // Each one's sound player, in its own engine.
    ASSERT_NE(a.soundManager.get(), nullptr);
    ASSERT_NE(b.soundManager.get(), nullptr);
    EXPECT_EQ(a.soundManager->node().engine(), &first.engine());
    EXPECT_EQ(b.soundManager->node().engine(), &second.engine());

    // The back key in the first opens its exit popup; the second's lists stay empty.
    first.engine().input().SetBackKey(true);
    second.engine().input().SetBackKey(true);
    frames(1);
    first.engine().input().SetBackKey(false);
    second.engine().input().SetBackKey(false);
    EXPECT_EQ(a.openPopups.size(), 1u);
    EXPECT_TRUE(b.openPopups.empty());
    a.ShowNotice("only in the first");
    EXPECT_EQ(a.noticePool.size(), 1u);
    EXPECT_TRUE(b.noticePool.empty());

    // Each saves to its own store.
    EXPECT_TRUE(first.FinishSaving(nullptr));
    EXPECT_TRUE(second.FinishSaving(nullptr));
    for (auto [where, name] : {std::pair{dir, "First"}, std::pair{dir / "other", "Second"}}) {
        SettingsStore stored(where / "settings.sqlite3");
        const auto profile = PlayerData::Decode(stored.GetString(PlayerData::kStoreKey)).data;
        ASSERT_TRUE(profile) << where;
        EXPECT_EQ(profile->AccountName, name);
    }
}

}  // namespace
}  // namespace hd
