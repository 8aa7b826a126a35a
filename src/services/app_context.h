// The application context: everything of one application that outlives a scene (texts,
// language, open popups and notices, the back key). One per application, owned by it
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

#include "platform/engine.h"
#include "platform/node.h"
#include "platform/resources.h"
#include "platform/text_format.h"
#include "services/language.h"
#include "services/localization_text.h"
#include "services/text_id.h"

namespace hd {

class PlayerData;
struct CollectiveDeck;

// The localised texts of one language.
struct GameTexts {
    std::vector<LocalizationText> strings;
    std::vector<LocalizationText> tutorials;
    std::vector<LocalizationText> shop;
    std::vector<std::string> enemyNames;
};

// Entries of the Strings document the screens use (indices 0 to kStringsCount - 1).
inline constexpr std::size_t kStringsCount = 114;
static_assert(static_cast<std::size_t>(TextId::FindingOpponent) + 1 == kStringsCount);

// Loads the Strings, Tutorials and Shop documents in `language`, in this order. Throws
// TextDocumentError naming the document when one is missing or malformed, or when
// Strings has fewer than kStringsCount entries.
GameTexts ReadGameTexts(const ResourceStore& resources, Language language);

// Composite formatting of `text` with `args` ("{0}", "{0:N0}", …).
std::string FormatText(std::string_view text, std::initializer_list<FormatArg> args);

class AppContext : public EngineContext {
public:
    AppContext() = default;
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;
    // Detaches from its engine.
    ~AppContext() override;

    // Binds this context and `engine` to each other (the engine does not own it).
    void Attach(Engine& engine);
    // The context attached to `engine` (or to the engine of `b` / `n`); aborts when none
    // is, since game code runs only inside an application's engine.
    static AppContext& Of(Engine& engine);
    static AppContext& Of(const Behaviour& b) { return Of(b.engine()); }
    // The context of `engine`, null when none (or no engine).
    static AppContext* Find(const Engine* engine);

    // The engine this context is attached to; null before Attach.
    Engine* engine() const { return engine_; }

    // ---- language and texts -------------------------------------------------------------
    Language language = Language::English;  // chosen once at start-up
    GameTexts texts;
    // Reads the texts in `language` (ReadGameTexts); on an error they stay as they were.
    void ReadTexts(const ResourceStore& resources) { texts = ReadGameTexts(resources, language); }
    void ReadTexts() { ReadTexts(engine_->resources()); }  // from the engine's resources
    // Entry `index` of texts.strings (empty, logged, when out of range).
    const std::string& Text(std::size_t index) const;
    const std::string& Text(TextId id) const { return Text(static_cast<std::size_t>(id)); }

    // ---- popups, notices, back key ---------------------------------------------------------
    std::vector<WeakRef<Node>> openPopups;  // oldest first
    std::vector<WeakRef<Node>> noticePool;  // notice objects for reuse
    void OpenPopup(Node& popup);
    void ClosePopup(Node& popup);
    // Shows a short notice ("Prefabs/Alarm") with `text` under the camera, pushing the
    // ones still showing up.
    void ShowNotice(const std::string& text);
    // Forgets the popups and notices of a scene that is being replaced.
    void ForgetSceneObjects() {
        openPopups.clear();
        noticePool.clear();
    }
    // Per frame: a new press of the back key closes the newest popup (except the result
    // screen) or, in a match, opens the exit popup. Only after the tutorial.
    void HandleBackKey();

private:
    Engine* engine_ = nullptr;
    Template noticeTemplate_;  // loaded on first use
    bool backKeyHeld_ = false;
};

// What is not yet part of the application context: process-wide.
class Global {
public:
    Global() = delete;

    enum class Mode { Lobby = 0, Game = 1 };

    // ---- state ------------------------------------------------------------------------
    static std::unique_ptr<PlayerData> pData;           // the profile; null until start-up loads it
    static std::string player_dataref;                   // statistics node written by this match
    static std::string opponent_dataref;                 // statistics node read for the opponent
    static std::shared_ptr<const CollectiveDeck> cDeck;  // statistics for the next match
    static int enemy_mmr;
    static int enemy_rank;
    static int bet_level;
    static Mode mode;
    static bool bSoundOff;

    // Channel tables: per channel {stake multiplier, entry gold}, {multiplier text,
    // entry caption} and the channel title.
    static constexpr int kChannels = 12;
    static const std::array<std::array<int, 2>, kChannels> value;
    static const std::array<std::array<const char*, 2>, kChannels> value_string;
    static const std::array<const char*, kChannels> tier_string;

    // ---- environment (set by the application at start-up) ------------------------------
    static Engine* engine;      // the running engine; not owned
    // Opens the match's exit popup when the back key is pressed in a match.
    static std::function<void()> openExitPopup;
    // Submits a score to a leaderboard of the game services (score, board index);
    // unset: nothing is sent.
    static std::function<void(std::int64_t, int)> sendLeaderBoardScore;

    // Credits the time spent outside the application to the free-gem wait of pData.
    static void CheckOfflineTime();

    // Back to the values of a fresh process (tests, a restarted application).
    static void Reset();
};

}  // namespace hd
