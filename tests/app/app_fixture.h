// Shared set-up of the tests that start the real application: a data directory of the
// test's own (named after the process and the test, so parallel runs never contend for
// its lock), removed before and after, and a configuration
// that reads the built assets. `SceneTest` adds the application under test and the scene
// driver (tests/support/scene_driver.h) bound to its engine.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "app/lobby_scene.h"
#include "app/match_preparation.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "support/scene_driver.h"

namespace hd {

class AppTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("hd_" + std::to_string(getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override { Fresh(); }
    void TearDown() override { Fresh(); }

    // Forgets the data directory, as a new install would start.
    void Fresh() { std::filesystem::remove_all(dir); }

    // Runs the start-up screen to the scene it opens, and that scene's first frame. The
    // screen waits for the cloud client's worker, which the test waits for too.
    static void FinishStartUp(Application& app) {
        app.FinishStartUp(1.f / 60.f);
        app.engine().Frame(1.f / 60.f);
    }

    AppConfig Config(std::uint64_t seed = 1) const { return test::HeadlessConfig(dir, Language::English, seed); }
};

// A test of scenes of one application (`app`, made by `StartApp`), driven like a player.
class SceneTest : public AppTest {
protected:
    std::unique_ptr<Application> app;

    // The application ends first: its settings writes and its cloud client's worker
    // (a match preparation's read of the cloud file, say) stop before the data directory
    // is removed, so they never race the removal.
    void TearDown() override {
        app.reset();
        AppTest::TearDown();
    }

    // Makes and starts the application on `config`: `ASSERT_TRUE(StartApp(config))`.
    [[nodiscard]] ::testing::AssertionResult StartApp(const AppConfig& config) {
        app = std::make_unique<Application>(config);
        if (app->Start()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "start failed: " << app->error();
    }

    Engine& engine() { return app->engine(); }
    AppContext& context() { return app->context(); }
    PlayerData& profile() { return *context().profile; }
    // The running lobby; without one the test stops with an error naming the scene.
    LobbyManager& lobby() {
        auto* l = engine().sceneRoot().GetComponentInChildren<LobbyManager>();
        if (!l) throw std::runtime_error("no lobby in scene " + engine().sceneName());
        return *l;
    }

    void Frames(int n) { test::Frames(engine(), n); }
    void Tap(Vec2 p) { test::Tap(engine(), p); }
    void Tap(const Node& n) { test::Tap(engine(), n); }
    void BackKey() { test::BackKey(engine()); }
    Node& Find(std::string_view path) { return test::Find(engine(), path); }
    static std::string TextOf(const Node& n) { return test::TextOf(n); }
    std::string TextOf(std::string_view path) { return test::TextOf(Find(path)); }
    std::vector<std::string> Notices() { return test::Notices(context()); }
    // A channel was chosen: the frame that starts the preparation, the statistics read on
    // the cloud client's worker, then the preparation's pause and a few frames, by which
    // the game scene shows.
    void UntilMatchOpens() {
        Frames(1);
        if (context().cloud) context().cloud->WaitForWorker();
        Frames(static_cast<int>(kMatchOpenDelay / test::kFrameSeconds) + 4);
    }
    bool Noticed(const std::string& text) { return test::Noticed(context(), text); }

    // The profile as stored on disk, read after the application has ended (`app` is
    // destroyed first, so everything it saved is written).
    DecodedProfile StoredProfile() {
        app.reset();
        SettingsStore stored(dir / "settings.sqlite3");
        return PlayerData::Decode(stored.GetString(PlayerData::kStoreKey));
    }
};

}  // namespace hd
