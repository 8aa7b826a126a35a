// The process-wide holder: everything that outlives a scene. All members are static;
// the holder is never instantiated.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/language.h"
#include "app/localization_text.h"
#include "platform/node.h"
#include "platform/resources.h"
#include "platform/text_format.h"

namespace hd {

class Engine;
class PlayerData;
struct CollectiveDeck;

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
    static std::vector<WeakRef<Node>> Popup_list;       // open popups, oldest first
    static std::vector<WeakRef<Node>> ToastAlarm_Pool;  // notice objects
    static Template Alarm;                              // notice template, loaded on first use
    static std::string sb;                              // shared by Text_Append
    static std::vector<LocalizationText> Strings;
    static std::vector<LocalizationText> Tutorial_Text;
    static std::vector<LocalizationText> ShopText;
    static std::vector<std::string> EnemyName;
    static bool bSoundOff;
    static bool bBackPressed;

    // Channel tables: per channel {stake multiplier, entry gold}, {multiplier text,
    // entry caption} and the channel title.
    static constexpr int kChannels = 12;
    static const std::array<std::array<int, 2>, kChannels> value;
    static const std::array<std::array<const char*, 2>, kChannels> value_string;
    static const std::array<const char*, kChannels> tier_string;

    // ---- environment (set by the application at start-up) ------------------------------
    static Engine* engine;      // the running engine; not owned
    static Language language;   // chosen once at start-up
    // Opens the match's exit popup when the back key is pressed in a match.
    static std::function<void()> openExitPopup;
    // Submits a score to a leaderboard of the game services (score, board index);
    // unset: nothing is sent.
    static std::function<void(std::int64_t, int)> sendLeaderBoardScore;

    // ---- texts --------------------------------------------------------------------------
    // Entries of Strings the screens use (indices 0 to kStringsCount - 1).
    static constexpr std::size_t kStringsCount = 96;
    // Loads Strings, Tutorial_Text and ShopText, in this order. Throws
    // TextDocumentError naming the document when one is missing or malformed, or when
    // Strings has fewer than kStringsCount entries; the lists then stay as they were.
    static void ReadStrings(const ResourceStore& resources);
    static void ReadStrings();  // from the engine's resources
    // Composite formatting of `text` with `args` ("{0}", "{0:N0}", …) through `sb`.
    static std::string Text_Append(std::string_view text, std::initializer_list<FormatArg> args);
    // Entry `index` of Strings (empty, logged, when out of range).
    static const std::string& Text(std::size_t index);

    // ---- popups, notices, back key ---------------------------------------------------------
    static void OpenPopup(Node& popup);
    static void ClosePopup(Node& popup);
    static void ToastAlram(std::vector<WeakRef<Node>>& list, const std::string& str);
    static void Backbutton();
    // Credits the time spent outside the application to the free-gem wait of pData.
    static void CheckOfflineTime();

    // Back to the values of a fresh process (tests, a restarted application).
    static void Reset();
};

}  // namespace hd
