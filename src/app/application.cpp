#include "app/application.h"

#include <chrono>
#include <cstdlib>

#include "app/bot_flow.h"
#include "app/house_adverts.h"
#include "app/leaderboard_popup.h"
#include "app/shop_page.h"
#include "app/lobby_scene.h"
#include "app/preload_scene.h"
#include "app/quit_popup.h"
#include "services/app_context.h"
#include "services/notice.h"
#include "app/profile_in_use_scene.h"
#include "app/store_watch.h"
#include "match_ui/game_scene.h"
#include "match_ui/sprite_catalog.h"
#include "match_ui/tutorial_template.h"
#include "platform/audio.h"
#include "services/sound_id.h"
#include "profile/player_data.h"

namespace hd {

static_assert(kTutorialSteps == kTutorialsCount, "the Tutorials document holds one text per tutorial step");

// An XDG_DATA_HOME that is empty or relative is passed over: with the value "data" the result
// comes from HOME. With neither variable usable, the directory depends on where the program was
// started.
std::filesystem::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "handduel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "handduel";
    return std::filesystem::current_path() / ".handduel";
}

Application::Application(AppConfig config) : config_(std::move(config)) {
    if (config_.dataDir.empty()) config_.dataDir = DefaultDataDir();
    context_.Attach(engine_);
    if (config_.resourceRoot) engine_.resources().SetRoot(*config_.resourceRoot);
    engine_.SetSpriteSizes(NaturalSpriteSize);
    // A configured seed of 0 counts as given, because the optional is tested for presence and not
    // for its value.
    engine_.random().Seed(config_.seed ? *config_.seed
                                       : static_cast<std::uint64_t>(
                                             std::chrono::steady_clock::now().time_since_epoch().count()));
}

Application::~Application() {
    // What the run changed is saved, unless FinishSaving did it.
    if (context_.profile && !finished_) context_.profile->Save();
}

// False before Start as well, when there is no lock object to ask.
bool Application::profileInUse() const {
    return dataDirLock_ && dataDirLock_->state() == DataDirLock::State::InUse;
}

bool Application::Start() {
    dataDirLock_ = std::make_unique<DataDirLock>(config_.dataDir);
    if (!dataDirLock_->held()) {
        error_ = dataDirLock_->error();
        engine_.log().Error(error_);
        if (profileInUse()) {
            // The message scene draws both languages, so it takes the font with Korean glyphs.
            engine_.defaultFont = FontForLanguage(Language::Korean);
            engine_.RegisterScene(kProfileInUseScene, BuildProfileInUseScene);
            engine_.LoadSceneNow(kProfileInUseScene);
        }
        return false;
    }
    // An installation without its sound effects does not start, before anything is written.
    if (const std::size_t clips = engine_.resources().ListFolder("Sound", kAudioClipExtensions).size();
        clips < kSoundCount) {
        error_ = "the resource folder " + (engine_.resources().root() / "Sound").string() + " holds " +
                 std::to_string(clips) + " sound clips; the game needs " + std::to_string(kSoundCount);
        engine_.log().Error(error_);
        return false;
    }
    settings_ = std::make_unique<SettingsStore>(config_.dataDir / "settings.sqlite3");
    if (!settings_->ok()) engine_.log().Error(settings_->error() + " (settings are kept in memory only)");
    engine_.SetSettings(settings_.get());

    // The cloud database opens on the client's worker, at its first request.
    context_.cloud = std::make_unique<cloud::CloudClient>(
        config_.cloudLocation.empty() ? "sqlite:" + (config_.dataDir / "cloud.sqlite").string() : config_.cloudLocation);
    engine_.log().Write("cloud database: " + context_.cloud->redactedLocation());

    context_.language = config_.language ? *config_.language : SystemLanguage();
    context_.developerMode = config_.developerMode;
    context_.services = config_.services;
    for (const auto& line : config_.serviceProblems) engine_.log().Write("outside services: " + line);
    if (config_.openLinks) {
        urlOpener_ = std::make_unique<UrlOpener>();
        context_.openUrl = [this](const std::string& url) {
            std::string why;
            if (urlOpener_->Open(url, &why)) return true;
            engine_.log().Write("cannot open a link: " + why);
            return false;
        };
    }
    gameServices_ = std::make_unique<GameServices>(context_);
    // A player named after start-up signs in with the first best payout.
    context_.sendLeaderBoardScore = [this](std::int64_t score, int type) {
        gameServices_->Login();
        gameServices_->SendLeaderBoardScore(score, type);
    };
    engine_.defaultFont = FontForLanguage(context_.language);

    // What the store found damaged is reported before the profile is read from it.
    for (const auto& line : settings_->damage()) dataLoss_.push_back("settings file: " + line);
    if (!settings_->damagedCopy().empty())
        dataLoss_.push_back("the damaged settings file was copied to " + settings_->damagedCopy().string());
    for (const auto& line : dataLoss_) engine_.log().Error(line);

    RegisterNoticeTemplate(engine_.templates());
    engine_.RegisterScene(kPreloadScene, BuildPreloadScene);
    engine_.RegisterScene(kLobbyScene, BuildLobbyScene);
    engine_.RegisterScene(kGameScene, [](Engine& engine, Node& root) {
        BuildGameScene(engine, root);
        // Closing the window asks first: the match would count as a loss. Above the
        // match's popups, below its result screen.
        if (Node* camera = root.FindPath("Camera")) BuildQuitPopup(*camera, QuitPopup::Kind::LeaveMatch, 100050);
    });
    engine_.onCloseRequested = [this] { HandleCloseRequest(engine_); };
    // The start-up scene reads the sound switch, the texts and the profile as it is made;
    // its frames then open the lobby or the first match.
    engine_.LoadSceneNow(kPreloadScene);
    const Preload* preload = engine_.sceneRoot().GetComponentInChildren<Preload>();
    if (!preload) {
        error_ = "the start-up scene could not be made";
        return false;
    }
    if (!preload->textError.empty()) {
        error_ = preload->textError;
        return false;
    }
    if (!preload->profileProblem.empty()) dataLoss_.push_back(preload->profileProblem);  // logged by the profile
    gameServices_->Login();
    if (config_.houseServices) StartHouseServices();
    // Headless demonstrations: the built-in bot plays every screen.
    if (config_.bot) engine_.persistentRoot().AddChild("Bot").AddComponent<BotFlow>(config_.botLevel);
    auto& watch = engine_.persistentRoot().AddChild("StoreWatch").AddComponent<StoreWatch>();
    watch.startupDamage = dataLoss_;
    return true;
}

void Application::FinishStartUp(float dt) {
    // Ten seconds of game time: the check's answer, then the first match's preparation.
    for (int i = 0; i < 600 && engine_.sceneName() == kPreloadScene; ++i) {
        engine_.Frame(dt);
        if (context_.cloud) context_.cloud->WaitForWorker();
    }
}

void Application::StartHouseServices() {
    HouseAdverts& adverts = CreateHouseAdverts(engine_);
    ads_ = std::make_unique<Ads>(adverts, &adverts, engine_.log(), engine_.random(),
                                 Ads::Outlets{[this](AppContext::AdvertReward r) { GrantAdvertReward(engine_, r); },
                                              [this] { context_.ShowNotice(context_.Text(TextId::NoAdvertAvailable)); }});
    ads_->Start(context_.services);
    context_.showRewardedAdvert = [this](AppContext::AdvertReward r) { ads_->ShowReward(r); };
    context_.showInterstitialAdvert = [this] { ads_->ShowInter(); };
    // The back key closes a house advert as its close button would.
    context_.closeShowingAdvert = [weak = WeakRef<HouseAdverts>(&adverts)] {
        HouseAdverts* a = weak.get();
        if (!a || !a->showing()) return false;
        a->Close();
        return true;
    };
    context_.showLeaderBoard = [this] {
        gameServices_->Login();
        OpenLeaderboardPopup(engine_, *gameServices_);
    };
}

// The order counts: the profile is saved first, then the store is drained, and the failures are
// counted last, so that this final save is among them.
bool Application::FinishSaving(std::string* why) {
    if (!settings_) return true;
    if (context_.profile) context_.profile->Save();
    // Set even if a write turns out to have failed, so the destructor does not save a second time.
    finished_ = true;
    settings_->WaitIdle();
    const int failed = settings_->FailedWrites();
    if (failed == 0) return true;
    if (why) {
        // An empty last error means a later write succeeded. The result is still false, for
        // example with "2 saves failed; the last one worked".
        const std::string last = settings_->LastWriteError();
        *why = std::to_string(failed) + (failed == 1 ? " save" : " saves") + " failed; " +
               (last.empty() ? "the last one worked" : "the last: " + last);
    }
    return false;
}

}  // namespace hd
