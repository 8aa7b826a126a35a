// Start-up of the application on a data directory: the profile is made and stored on a
// first start, the sound switch is read, the start-up scene opens the first match or the
// lobby, and a match an earlier run left unfinished is settled once when the lobby opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <string>
#include <utility>

#include "app/app_fixture.h"
#include "app/application.h"
#include "services/app_context.h"
#include "app/match_start.h"
#include "app/profile_in_use_scene.h"
#include "app/lobby_scene.h"
#include "app/preload_scene.h"
#include "match_ui/tutorials.h"
#include "match_ui/game_engine.h"
#include "match_ui/ui_manager.h"
#include "match_ui/game_scene.h"
#include "platform/data_dir_lock.h"
#include "platform/settings_store.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "services/sound_manager.h"
#include "services/text_id.h"

namespace hd {
namespace {

constexpr float kDt = 1.f / 60.f;

using ApplicationTest = AppTest;

// Runs frames until `scene` is the active scene; false when it does not open within
// ten seconds of game time.
bool RunUntilScene(Application& app, std::string_view scene) {
    for (int i = 0; i < 600 && app.engine().sceneName() != scene; ++i) {
        app.engine().Frame(kDt);
        if (app.context().cloud) app.context().cloud->WaitForWorker();
    }
    return app.engine().sceneName() == scene;
}

// A new installation: the profile is stored at once, and the start-up scene opens the
// tutorial match straight away, in channel 0 against an opponent of rank 1, without the
// lobby.
TEST_F(ApplicationTest, FirstStartStoresANewProfileAndOpensTheTutorialMatch) {
    {
        Application app(Config());
        ASSERT_TRUE(app.Start()) << app.error();
        EXPECT_EQ(app.engine().sceneName(), kPreloadScene);
        ASSERT_NE(app.context().profile, nullptr);
        EXPECT_FALSE(app.context().profile->tutorial_complete);
        EXPECT_FALSE(app.context().soundOff);
        EXPECT_EQ(app.engine().targetFrameRate, 60);
        EXPECT_TRUE(app.engine().screenNeverSleeps);
        app.settings().WaitIdle();
        {
            SettingsStore stored(dir / "settings.sqlite3");
            EXPECT_FALSE(stored.GetString(PlayerData::kStoreKey).empty());
        }

        bool lobbySeen = false;
        for (int i = 0; i < 600 && app.engine().sceneName() != kGameScene; ++i) {
            app.engine().Frame(kDt);
            app.context().cloud->WaitForWorker();
            lobbySeen = lobbySeen || app.engine().sceneName() == kLobbyScene;
        }
        ASSERT_EQ(app.engine().sceneName(), kGameScene);
        EXPECT_FALSE(lobbySeen);
        EXPECT_EQ(app.context().betLevel, 0);
        EXPECT_EQ(app.context().opponentRank, 1);
        app.engine().Frame(kDt);
        ASSERT_NE(GameEngine::Running(app.engine()), nullptr);
        EXPECT_NE(RunningTutorial(GameEngine::Running(app.engine())), nullptr);
    }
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

// However the cloud client's dependency check ends (available, failed, or no answer at
// all), the start goes on to the lobby; a failure is logged as an error, and an answer
// that comes after the time limit changes nothing. The real client, on a store it can
// open and on one it cannot, answers through the same path.
TEST_F(ApplicationTest, StartUpGoesOnWhateverTheCloudCheckAnswers) {
    enum class Check { Client, Available, Failed, Silent };
    struct Case {
        const char* what;
        Check check;
        std::string cloudLocation;  // empty: the default store in the data directory
        bool errorLogged;
    };
    const Case cases[] = {
        {"the client, its default store", Check::Client, "", false},
        {"the client, a store it cannot open", Check::Client, "sqlite:/nonexistent/dir/cloud.sqlite", true},
        {"available", Check::Available, "", false},
        {"failed", Check::Failed, "", true},
        {"no answer", Check::Silent, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        AppConfig config = Config();
        config.cloudLocation = c.cloudLocation;
        Application app(config);
        ASSERT_TRUE(app.Start()) << app.error();
        app.context().profile->tutorial_complete = true;
        Preload* preload = app.engine().sceneRoot().GetComponentInChildren<Preload>();
        ASSERT_NE(preload, nullptr);
        double now = 0.0;  // the player's wait, one frame time a frame
        preload->clock = [&] { return now; };
        Preload::DependenciesChecked late;
        if (c.check != Check::Client)
            preload->checkDependencies = [&](Preload::DependenciesChecked done) {
                if (c.check == Check::Silent)
                    late = std::move(done);  // kept, and called after the scene is gone
                else
                    done(c.check == Check::Available, c.check == Check::Available ? "" : "the test's backend is missing");
            };
        for (int i = 0; i < 600 && app.engine().sceneName() != kLobbyScene; ++i) {
            app.engine().Frame(kDt);
            app.context().cloud->WaitForWorker();
            now += kDt;
        }
        ASSERT_EQ(app.engine().sceneName(), kLobbyScene);
        if (c.check == Check::Silent)
            EXPECT_GE(now, Preload::kDependencyCheckSeconds);
        else
            EXPECT_LT(now, 0.1);
        EXPECT_EQ(app.engine().log().errors() > 0, c.errorLogged);
        bool named = false;
        for (const auto& line : app.engine().log().Lines())
            named = named || line.find("not all dependencies of the cloud database client") != std::string::npos;
        EXPECT_EQ(named, c.errorLogged);
        if (late) late(true, "");
        for (int i = 0; i < 10; ++i) app.engine().Frame(kDt);
        EXPECT_EQ(app.engine().sceneName(), kLobbyScene);
    }
}

// A returning player who finished the tutorial goes from the start-up scene straight to
// the lobby, with no press.
TEST_F(ApplicationTest, ReturningPlayerGoesStraightToTheLobby) {
    {
        Application app(Config());
        ASSERT_TRUE(app.Start()) << app.error();
        app.context().profile->tutorial_complete = true;
    }
    Application app(Config());
    ASSERT_TRUE(app.Start()) << app.error();
    EXPECT_EQ(app.engine().sceneName(), kPreloadScene);
    bool matchSeen = false;
    for (int i = 0; i < 600 && app.engine().sceneName() != kLobbyScene; ++i) {
        app.engine().Frame(kDt);
        app.context().cloud->WaitForWorker();
        matchSeen = matchSeen || app.engine().sceneName() == kGameScene;
    }
    EXPECT_EQ(app.engine().sceneName(), kLobbyScene);
    EXPECT_FALSE(matchSeen);
    EXPECT_LE(app.engine().frameCount(), 3u);
}

// A scene asked for before the start-up scene has switched (by a test or a tool) opens
// instead of the lobby.
TEST_F(ApplicationTest, ASceneAskedForDuringStartUpOpensInsteadOfTheLobby) {
    Application app(Config());
    ASSERT_TRUE(app.Start()) << app.error();
    app.context().profile->tutorial_complete = true;
    StartMatch(app.engine(), 3);
    for (int i = 0; i < 5; ++i) app.engine().Frame(kDt);
    EXPECT_EQ(app.engine().sceneName(), kGameScene);
    EXPECT_EQ(app.context().betLevel, 3);
    EXPECT_NE(GameEngine::Running(app.engine()), nullptr);
}

// A match cut off by closing the window, or by a kill that leaves the store as the
// match's start saved it, is charged as a loss when the next lobby opens, and only then:
// later lobbies and start-ups leave the record alone.
TEST_F(ApplicationTest, MatchLeftMidWayIsSettledOnceAtTheNextLobbyStart) {
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "closed");
        Fresh();
        std::string storedAtKill;
        std::int64_t goldBefore = 0;
        {
            Application app(Config());
            ASSERT_TRUE(app.Start()) << app.error();
            app.context().profile->tutorial_complete = true;
            ASSERT_TRUE(RunUntilScene(app, kLobbyScene));
            goldBefore = app.context().profile->Gold();
            StartMatch(app.engine(), 0);
            ASSERT_TRUE(RunUntilScene(app, kGameScene));
            for (int i = 0; i < 120; ++i) app.engine().Frame(kDt);
            ASSERT_TRUE(app.context().profile->match_in_progress);
            app.settings().WaitIdle();
            storedAtKill = app.settings().GetString(PlayerData::kStoreKey);
        }  // closed mid-match: the application saves on its way out
        if (killed) {
            // A kill saves nothing more: the store holds what the match's start wrote.
            SettingsStore store(dir / "settings.sqlite3");
            store.SetString(PlayerData::kStoreKey, storedAtKill);
            store.Flush();
            store.WaitIdle();
        }
        std::int64_t goldAfterSettling = 0;
        {
            Application app(Config());
            ASSERT_TRUE(app.Start()) << app.error();
            // Not at application start: the lobby settles it.
            EXPECT_TRUE(app.context().profile->match_in_progress);
            EXPECT_EQ(app.context().profile->losses, 0);
            ASSERT_TRUE(RunUntilScene(app, kLobbyScene));
            app.engine().Frame(kDt);
            const PlayerData& p = *app.context().profile;
            EXPECT_FALSE(p.match_in_progress);
            EXPECT_EQ(p.losses, 1);
            EXPECT_EQ(p.matches, 1);
            EXPECT_LT(p.Gold(), goldBefore);
            goldAfterSettling = p.Gold();
            // The lobby shows the settled profile.
            EXPECT_EQ(app.engine().sceneRoot().FindPath("Camera/StatusPanel/txt_Gold")->GetComponent<Label>()->text(),
                      FormatText("{0:N0}", {static_cast<long long>(goldAfterSettling)}));
            // A second lobby of the same run charges nothing.
            app.engine().LoadSceneNow(kLobbyScene);
            app.engine().Frame(kDt);
            EXPECT_EQ(p.losses, 1);
            EXPECT_EQ(p.Gold(), goldAfterSettling);
            int settledLines = 0;
            for (const auto& line : app.engine().log().Lines())
                settledLines += line.find("abandoned match settled") != std::string::npos;
            EXPECT_EQ(settledLines, 1);
        }
        {
            Application app(Config());
            ASSERT_TRUE(app.Start()) << app.error();
            ASSERT_TRUE(RunUntilScene(app, kLobbyScene));
            app.engine().Frame(kDt);
            EXPECT_EQ(app.context().profile->losses, 1);
            EXPECT_EQ(app.context().profile->matches, 1);
            EXPECT_EQ(app.context().profile->Gold(), goldAfterSettling);
        }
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

    a.profile->name = "First";
    a.profile->tutorial_complete = true;
    a.profile->GainGold(500);
    b.profile->name = "Second";
    b.profile->tutorial_complete = true;
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            first.engine().Frame(1.f / 60.f);
            second.engine().Frame(1.f / 60.f);
            first.context().cloud->WaitForWorker();
            second.context().cloud->WaitForWorker();
        }
    };
    frames(3);
    StartMatch(first.engine(), 0);
    frames(10);

    // The first plays a match; the second stays in its lobby, in its language.
    ASSERT_EQ(first.engine().sceneName(), kGameScene);
    EXPECT_EQ(second.engine().sceneName(), kLobbyScene);
    ASSERT_NE(GameEngine::Running(first.engine()), nullptr);
    EXPECT_NE(UIManager::Running(first.engine()), nullptr);
    EXPECT_EQ(GameEngine::Running(second.engine()), nullptr);
    EXPECT_EQ(UIManager::Running(second.engine()), nullptr);
    EXPECT_EQ(a.mode, AppContext::Mode::Game);
    EXPECT_EQ(b.mode, AppContext::Mode::Lobby);
    const Node* tab = second.engine().sceneRoot().FindPath("Camera/MainButtons/btn_Menu/Pivot/Menu_Text");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetComponent<Label>()->text(), b.Text(TextId::MainTab));
    EXPECT_NE(a.Text(TextId::MainTab), b.Text(TextId::MainTab));

    // Profiles apart.
    EXPECT_EQ(a.profile->Gold(), 2500);
    EXPECT_EQ(b.profile->Gold(), 2000);
    EXPECT_TRUE(a.profile->match_in_progress);
    EXPECT_FALSE(b.profile->match_in_progress);

    // Each one's sound player, in its own engine.
    ASSERT_NE(a.soundManager.get(), nullptr);
    ASSERT_NE(b.soundManager.get(), nullptr);
    EXPECT_EQ(a.soundManager->node().engine(), &first.engine());
    EXPECT_EQ(b.soundManager->node().engine(), &second.engine());

    // The back key in each opens its own scene's exit popup: the match's, the lobby's.
    first.engine().input().SetBackKey(true);
    second.engine().input().SetBackKey(true);
    frames(1);
    first.engine().input().SetBackKey(false);
    second.engine().input().SetBackKey(false);
    ASSERT_EQ(a.openPopups.size(), 1u);
    ASSERT_EQ(b.openPopups.size(), 1u);
    EXPECT_EQ(a.openPopups[0]->name, "ExitPopup");
    EXPECT_EQ(b.openPopups[0]->name, "QuitPopup");
    EXPECT_EQ(a.openPopups[0]->engine(), &first.engine());
    EXPECT_EQ(b.openPopups[0]->engine(), &second.engine());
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
        EXPECT_EQ(profile->name, name);
    }
}

}  // namespace
}  // namespace hd
