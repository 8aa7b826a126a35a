// The application context: everything of one application that outlives a scene (the
// profile, matchmaking values, texts, language, open popups and notices, the back key,
// the sound switch, the callbacks to the outside). One per application, owned by it
// and attached to its engine; behaviours reach it through their engine
// (AppContext::Of(engine())). Two applications in one process share nothing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/cloud/cloud_client.h"
#include "platform/engine.h"
#include "platform/node.h"
#include "platform/resources.h"
#include "platform/text_format.h"
#include "profile/player_data.h"
#include "services/language.h"
#include "services/localization_text.h"
#include "services/service_config.h"
#include "services/sound_id.h"
#include "services/text_id.h"
#include "services/tooltip_id.h"

namespace hd {

class SettingsStore;
class SoundManager;
struct CollectiveDeck;

// The card colours the player chose: suit marks red and black with the standard rank
// borders, a colour of its own for each suit, or that with rank borders kept apart for
// colour-blind eyes. The values are the stored ones (match_ui/suit_inks.h).
enum class SuitColours { Two = 0, Four = 1, ColourBlindSafe = 2 };

// The localised texts of one language.
struct GameTexts {
    std::vector<LocalizationText> strings;
    std::vector<LocalizationText> tutorials;
    std::vector<LocalizationText> shop;
    std::vector<LocalizationText> tooltips;
    std::vector<std::string> opponentNames;
};

// Entries of the Strings document the screens use (indices 0 to kStringsCount - 1).
inline constexpr std::size_t kStringsCount = 179;
static_assert(static_cast<std::size_t>(TextId::HintNothing) + 1 == kStringsCount);

// Entries of the Tutorials document (one per tutorial step) and of the Shop document
// (the names of the shop's rows) the screens use.
inline constexpr std::size_t kTutorialsCount = 19;
inline constexpr std::size_t kShopCount = 4;

// Loads the Strings, Tutorials, Shop and Tooltips documents in `language`, in this order.
// Throws TextDocumentError naming the document when one is missing or malformed, when it
// has fewer entries than the screens use (kStringsCount, kTutorialsCount, kShopCount,
// kTooltipsCount), or when one of those has no text in `language`.
GameTexts ReadGameTexts(const ResourceStore& resources, Language language);

// Composite formatting of `text` with `args` ("{0}", "{0:N0}", …).
std::string FormatText(std::string_view text, std::initializer_list<FormatArg> args);

class AppContext : public EngineContext {
public:
    AppContext() : EngineContext(&kKind) {}

    // Binds this context and `engine` to each other (the engine does not own it).
    void Attach(Engine& engine) { engine.SetContext(this); }
    // The context attached to `engine` (or to the engine of `b` / `n`); aborts when none
    // is, since game code runs only inside an application's engine.
    static AppContext& Of(Engine& engine);
    static AppContext& Of(const Behaviour& b) { return Of(b.engine()); }
    // The context of `engine`, null when none (or no engine).
    static AppContext* Find(const Engine* engine);

    // The engine's settings store; null without one.
    SettingsStore* settings() const;

    // ---- profile -------------------------------------------------------------------------
    // Null until LoadProfile or SetProfile. Bound to this context's store, log and
    // leaderboard callback.
    std::unique_ptr<PlayerData> profile;
    // Reads the profile from the engine's settings store (PlayerData::LoadOrCreate).
    PlayerData::LoadReport LoadProfile();
    void SetProfile(std::unique_ptr<PlayerData> p);
    // What the profile reports to: the engine's store and log, sendLeaderBoardScore, and
    // the running lobby (lobbyProfileChanged).
    ProfileOutlets Outlets();
    // The lobby that shows the balances while it lives, and what it does when one
    // changes: the profile's `changed` outlet reaches it only while `lobby` exists.
    WeakRef<Behaviour> lobby;
    std::function<void(ProfileChange)> lobbyProfileChanged;
    // Credits the time spent outside the application to the profile's free-gem wait.
    void CreditOfflineTime();

    // ---- matchmaking (the next or running match) --------------------------------------------
    enum class Mode { Lobby = 0, Game = 1 };
    Mode mode = Mode::Lobby;
    std::string playerDataRef;    // statistics node written by this match
    std::string opponentDataRef;  // statistics node read for the opponent
    std::shared_ptr<const CollectiveDeck> collectiveStatistics;  // statistics for the next match
    // Line-ups of this application whose merge into the statistics gave up, and why the
    // last one did.
    int statisticsLost = 0;
    std::string statisticsLossReason;
    int opponentMmr = 0;
    int opponentRank = 0;
    int betLevel = 0;

    // ---- cloud database ------------------------------------------------------------------------
    // The shared statistics and names; null: none (tests, tools). Its continuations run in
    // the engine's frame (FrameTasks). Declared in the context so that it outlives the
    // scene objects whose continuations it holds, and drops them uncalled at its end.
    std::unique_ptr<cloud::CloudClient> cloud;

    // ---- settings and callbacks ----------------------------------------------------------------
    bool soundOff = false;
    // The inks of the suits on card faces (match_ui/suit_inks.h), kept under "FourColourSuits".
    SuitColours suitColours = SuitColours::Two;
    // Developer mode (--dev): screens add buttons for testing, such as the lobby's free gold.
    bool developerMode = false;
    // Opens the running scene's exit popup (the match's, the lobby's) when the back key is
    // pressed with no popup open; set by the scene while it lives.
    std::function<void()> openExitPopup;
    // Closes the advert showing over every screen, as its close button would; false when
    // none shows. The back key tries it first.
    std::function<bool()> closeShowingAdvert;
    // Submits a score to a leaderboard of the game services (score, board index);
    // unset: nothing is sent.
    std::function<void(std::int64_t, int)> sendLeaderBoardScore;

    // ---- outside services --------------------------------------------------------------------
    ServiceConfig services;  // addresses and identifiers of the outside services
    enum class AdvertReward { FreeGold = 0, FreeGems = 1 };
    // Shows a rewarded advert for `reward`; the advert, once watched to its end, grants it
    // (GrantAdvertReward, app/shop_page.h). Unset until the advert clients exist: the
    // shop's free rows then say that no advert is available, and a player out of gold may
    // still enter the lowest channel (rules::MayEnterChannel).
    std::function<void(AdvertReward)> showRewardedAdvert;
    // Offers an interstitial advert when a match is left; unset: none.
    std::function<void()> showInterstitialAdvert;
    // Opens the leaderboard of the game services; unset until they exist.
    std::function<void()> showLeaderBoard;
    // Opens a link (mailto:, http:, https:) with the desktop's handler without waiting for
    // it; false when it cannot be opened. Unset (tests, headless runs): nothing is opened.
    std::function<bool(const std::string&)> openUrl;
    // Opens `url` through openUrl and logs what became of it; nothing else changes.
    bool OpenUrl(const std::string& url);

    // ---- sound ----------------------------------------------------------------------------
    // The kept sound player (the first one created; later ones destroy themselves), its
    // audio source and the effects of the "Sound" folder, set up by the player.
    WeakRef<SoundManager> soundManager;
    WeakRef<AudioSource> soundSource;
    std::vector<AudioClip> soundClips;
    AudioClip lobbyMusic;  // the loop of the "Music" folder; no file: none
    bool soundManagerCreated = false;
    // Plays effect `id` once on the kept player's source, only with sound on and the
    // source enabled; nothing for an id without a clip.
    void PlaySound(SoundId id);

    // ---- the running match ---------------------------------------------------------------
    // Its controller and HUD, set by them while they live (GameEngine::Running and
    // UIManager::Running read them); null outside a match.
    WeakRef<Behaviour> matchController;
    WeakRef<Behaviour> matchHud;
    // What the running match shows when a balance of the profile changes (its gem label);
    // the profile's `changed` outlet reaches it only while `matchController` exists.
    std::function<void(ProfileChange)> matchProfileChanged;

    // ---- language and texts -------------------------------------------------------------
    Language language = Language::English;  // chosen once at start-up
    GameTexts texts;
    // Reads the texts in `language` (ReadGameTexts); on an error they stay as they were.
    void ReadTexts(const ResourceStore& resources) { texts = ReadGameTexts(resources, language); }
    void ReadTexts() { ReadTexts(engine()->resources()); }  // from the engine's resources
    // Entry `index` of texts.strings (empty, logged, when out of range).
    const std::string& Text(std::size_t index) const;
    const std::string& Text(TextId id) const { return Text(static_cast<std::size_t>(id)); }
    // Entry `id` of texts.tooltips (empty, logged, when out of range).
    const std::string& Tooltip(TooltipId id) const;
    // The hand-name label's text for a hand rank (hands:: in rules/hand_encoding.h); empty
    // for ranks without a name.
    std::string_view HandNameText(int rank) const;

    // ---- popups, notices, back key ---------------------------------------------------------
    std::vector<WeakRef<Node>> openPopups;  // oldest first
    std::vector<WeakRef<Node>> noticePool;  // notice objects for reuse
    // Whether the back key may close a popup (one that asks for an answer first may not).
    enum class BackKey { Closes, KeepsOpen };
    void OpenPopup(Node& popup, BackKey backKey = BackKey::Closes);
    void ClosePopup(Node& popup);
    // Shows a short notice ("Prefabs/Alarm") with `text` under the camera, pushing the
    // ones still showing up.
    void ShowNotice(const std::string& text);
    // Forgets the popups and notices of a scene that is being replaced.
    void ForgetSceneObjects() {
        openPopups.clear();
        noticePool.clear();
        keptFromBackKey_.clear();
    }
    // Per frame: each press of the back key in this frame closes the advert showing, or,
    // after the tutorial, the newest popup (except the result screen and popups opened
    // with BackKey::KeepsOpen), or, with none open, opens the scene's exit popup.
    void HandleBackKey();

private:
    static constexpr char kKind = 0;  // the address names the class (EngineContext::kind)

    // The profile's outlets point into the engine (its log and store): they go with it.
    void EngineDetached() override;
    // Delivers the cloud client's completed continuations.
    void FrameTasks() override;

    Template noticeTemplate_;  // loaded on first use
    std::vector<WeakRef<Node>> keptFromBackKey_;  // open popups the back key leaves open
    void HandleBackPress();
};

}  // namespace hd
