// The application: one engine, the settings store in the data directory, the
// application context (texts, popups, …) and the scenes. Shared by the window, headless runs and tests.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/language.h"
#include "platform/data_dir_lock.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/url_opener.h"
#include "services/app_context.h"
#include "services/ads.h"
#include "services/game_services.h"

namespace hd {

struct AppConfig {
    std::filesystem::path dataDir;                 // empty: DefaultDataDir()
    std::optional<Language> language;              // empty: the system language
    std::optional<std::filesystem::path> resourceRoot;  // empty: beside the executable
    std::optional<std::uint64_t> seed;             // random seed; empty: from the clock
    bool bot = false;                              // the built-in bot plays every screen
    int botLevel = 1;                              // its strength in a match (BotPlayer)
    bool developerMode = false;                    // developer buttons (AppContext::developerMode)
    // The cloud database (CloudClient location); empty: sqlite:<dataDir>/cloud.sqlite.
    std::string cloudLocation;
    ServiceConfig services;                        // the outside services (AppContext::services)
    std::vector<std::string> serviceProblems;      // what reading them found wrong, logged at start
    bool openLinks = false;                        // links open with the desktop's handler (a window)
    bool houseServices = false;                    // house adverts and the leaderboard screen (off in tests)
};

// --data-dir, else $XDG_DATA_HOME/handduel, else ~/.local/share/handduel.
std::filesystem::path DefaultDataDir();

class Application {
public:
    explicit Application(AppConfig config);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Takes the data directory, opens the store, reads the texts and loads the first
    // scene. Returns false with error() set when the game cannot start: the directory
    // cannot be held, a text document is missing, malformed or short of an entry the
    // screens use, or the sound effects are not all there. When another copy holds
    // the directory, nothing of it is read or written and the engine shows a message
    // scene saying so (profileInUse()).
    bool Start();
    // For headless runs and tests: runs frames of `dt` until the start-up scene has opened
    // the next scene, waiting for the cloud client's worker between them, so that the run
    // begins there whatever the worker's timing. It blocks: never for a window.
    void FinishStartUp(float dt);
    const std::string& error() const { return error_; }
    bool profileInUse() const;

    // Data found damaged at start-up (settings file, profile record), one line each; every
    // line is logged and the player is told once.
    const std::vector<std::string>& dataLoss() const { return dataLoss_; }
    // Saves the profile and waits for the store. False, with the reason in `why`, when
    // any save of this run failed (the run's progress may not be on disk).
    bool FinishSaving(std::string* why);

    Engine& engine() { return engine_; }
    AppContext& context() { return context_; }
    SettingsStore& settings() { return *settings_; }
    const std::filesystem::path& dataDir() const { return config_.dataDir; }

private:
    // The house adverts and the leaderboard screen, and what the screens reach them by.
    void StartHouseServices();

    AppConfig config_;
    // Held for the life of the application, released after the store's last write.
    std::unique_ptr<DataDirLock> dataDirLock_;
    // Declared before the engine so that it outlives the scene objects' destroy steps.
    std::unique_ptr<SettingsStore> settings_;
    // Opens links for the context (openLinks); outlives both.
    std::unique_ptr<UrlOpener> urlOpener_;
    // Sign-in and the leaderboard, reached through the context's callbacks; outlives them.
    std::unique_ptr<GameServices> gameServices_;
    // Attached to the engine; declared before it so that it outlives the scene objects.
    AppContext context_;
    Engine engine_;
    // Drives the house adverts (under the engine's persistent objects).
    std::unique_ptr<Ads> ads_;
    std::string error_;
    std::vector<std::string> dataLoss_;
    bool finished_ = false;
};

}  // namespace hd
