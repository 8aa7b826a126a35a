// The player's profile: rating and rank, match record, gold and gems, account level,
// the hit-point upgrade, statistics, the name, and the snapshot that lets a match cut
// off by a restart be settled later.
//
// The fields hold what they say. The stored record is one JSON object under the settings
// key "player", one member per field in declaration order, under keys that often do not
// describe their contents; the encoding table in player_data.cpp alone knows them and
// maps each field to its key, e.g. `gold` "playtime" and `gems` "elo" (both stored
// negated), `play_ticks` "total_gold", `match_in_progress` "bPlaying",
// `running_opponent_hit_points` "nPlaying_oppHP", `name` "AccountName".
//
// Saves go to the store of the profile's outlets (set by its owner); without one the
// profile lives in memory only and Save() writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/lobby.h"
#include "rules/player_name.h"
#include "rules/result_figures.h"

namespace hd {

struct DecodedProfile;
class Log;
class SettingsStore;

// What a currency operation changed (told to ProfileOutlets::changed).
enum class ProfileChange { Gold, Gems };

// Where a profile reports to: the store its saves go to, the log, the leaderboard of
// a new best payout, and whoever shows the balances. Set by the profile's owner (PlayerData::Bind). They are no part of
// the record: a copy of a profile starts without them (a record in memory only, which
// can never reach a store that is gone), a record assigned to a bound profile keeps that
// profile's outlets, and two profiles compare equal whatever their outlets.
struct ProfileOutlets {
    SettingsStore* store = nullptr;  // not owned; null: saves write nothing
    Log* log = nullptr;              // not owned; null: nothing is logged
    // Submits a score to a leaderboard of the game services (score, board index);
    // unset: nothing is sent.
    std::function<void(std::int64_t, int)> sendLeaderBoardScore;
    // Told after each currency operation, once the new balance is saved, so that a
    // screen showing it can follow; unset: nobody is told.
    std::function<void(ProfileChange)> changed;

    ProfileOutlets() = default;
    ProfileOutlets(SettingsStore* s, Log* l, std::function<void(std::int64_t, int)> leaderboard = {})
        : store(s), log(l), sendLeaderBoardScore(std::move(leaderboard)) {}
    ProfileOutlets(const ProfileOutlets&) {}
    ProfileOutlets& operator=(const ProfileOutlets&) { return *this; }
    ProfileOutlets(ProfileOutlets&&) = default;
    ProfileOutlets& operator=(ProfileOutlets&&) = default;
    friend bool operator==(const ProfileOutlets&, const ProfileOutlets&) { return true; }
};

class PlayerData {
public:
    // ---- the record, in key order --------------------------------------------------------
    int reserved_rank = 0;                // unused
    int rank = 1;                         // max(1, mmr / 80 + 1) after every recorded match
    int mmr = 0;                          // match rating; may be negative
    int matches = 0;
    int wins = 0;
    int losses = 0;                       // abandoned matches included
    int max_rank = 1;
    int placement_matches = 0;            // placement matches played, 0 to 5; unranked below 5
    std::int64_t gold = 2000;             // never negative once loaded
    std::int64_t best_payout = 0;         // best gold payout of a single won match
    std::int64_t reserved_money = 10000;  // unused
    std::int64_t reserved_yenom = 10000;  // unused
    std::int64_t gems = 0;
    int level = 1;                        // account level, 1 to 15
    int exp = 0;                          // experience toward the next level; 0 at level 15
    bool match_in_progress = false;       // a match runs and its result is not recorded yet
    // The running match as last saved, which settles it if it is cut off.
    int running_gold_earned = 0;          // gold earned so far
    int running_opponent_card_score = 0;
    int running_opponent_card_attack = 0; // the opponent's total hand damage
    int running_opponent_hit_points = 0;
    int running_channel = 0;
    std::int64_t play_ticks = 0;          // total play time, 100-ns ticks
    int highest_stage = 0;
    int highest_hand_rank = 0;            // highest hand rank ever combined
    std::string name;                     // the player's name
    bool tutorial_complete = false;
    int hit_point_level = 0;              // hit-point upgrade level: hit_point_level * 10 + 50 hit points
    std::int64_t free_gems_wait = 0;      // wait before the free gems, 100-ns ticks; 0 or less: available
    std::int64_t offline_since = 0;       // local wall-clock ticks of the last save or focus loss

    // Not stored; see ProfileOutlets.
    ProfileOutlets outlets;
    void Bind(ProfileOutlets o) { outlets = std::move(o); }

    friend bool operator==(const PlayerData&, const PlayerData&) = default;

    // ---- constants -----------------------------------------------------------------------------
    static constexpr const char* kStoreKey = "player";
    static constexpr int kMaxLevel = rules::kMaxAccountLevel;
    static constexpr int kPlacementMatches = rules::kPlacementMatches;
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    // Bounds of the stored numbers: far beyond any real profile, small enough that no
    // arithmetic on them overflows.
    static constexpr std::int64_t kMaxGold = 1'000'000'000'000'000;   // also the payout bound
    static constexpr std::int64_t kMaxGems = 1'000'000'000'000;
    static constexpr int kMaxRating = 10'000'000;                      // |mmr|
    static constexpr int kMaxCount = 1'000'000'000;                    // matches, wins, stages, …
    static constexpr int kMaxSnapshot = 1'000'000;                     // the running_ figures
    static constexpr int kMaxExp = 1'000'000;
    static constexpr int kMaxHpLevel = kMaxLevel;
    static constexpr std::int64_t kMaxPlayTicks = 100LL * 366 * 24 * 3600 * kTicksPerSecond;
    static constexpr std::int64_t kFreeGemWaitTicks = 18'000'000'000;  // 30 minutes
    static constexpr std::size_t kMaxNameLength = rules::kMaxPlayerNameLength;  // characters (code points)

    // ---- currencies (each saves, then tells outlets.changed) -----------------------------------------------------------------
    std::int64_t Gold() const { return gold; }
    std::int64_t Gems() const { return gems; }
    void GainGold(std::int64_t amount);
    // Gold never falls below 0.
    void SpendGold(std::int64_t amount);
    void GainGems(std::int64_t amount);
    // No floor: callers check the gem balance first.
    void SpendGems(std::int64_t amount);

    // ---- rank and match results --------------------------------------------------------------------
    // 1 for ranks up to 5, then one range per five ranks, 6 from rank 26 on.
    int GetRankRange() const;
    // Placement, wins or losses, matches, rating, rank and best rank after a match against
    // an opponent of rating `opponent_mmr`; does not save.
    void RecordMatch(int opponent_mmr, bool won);

    // What a match result paid or cost, with the figures the result screen shows.
    struct Payout {
        std::int64_t amount = 0;
        int score = 0;   // card score, at least 1
        int attack = 0;  // card attack, at least 1
    };
    // Pays (won) or charges (lost) the match payout, from the winner's hit points, the
    // opponent's card attack and score, the gold earned in the match and its channel; a win
    // above the best payout so far becomes the new best and is sent to the leaderboard
    // (outlets.sendLeaderBoardScore).
    Payout SettleMatchGold(bool won, int hit_points, int opponent_card_attack, int opponent_card_score, int gold_earned,
                           int channel);

    // ---- experience -------------------------------------------------------------------------------
    // Adds experience and applies level-ups; level 15 gathers none. Returns the gems paid
    // for the levels gained.
    std::int64_t GainExperience(int amount);
    // Experience needed to leave the current level.
    int ExperienceToNextLevel() const;
    // Converts surplus experience into levels and gem rewards; returns the gems paid.
    std::int64_t CheckLevelUp();

    // ---- abandoned match -------------------------------------------------------------------------
    // A match still marked as playing was cut off: record it as a loss against an opponent
    // of rating 0 (the opponent's rating is not kept in the snapshot) and charge it by the
    // last snapshot, then save. Returns whether there was one to settle.
    bool SettleAbandonedMatch();

    // ---- time --------------------------------------------------------------------------------------
    // Local wall-clock time as 100-ns ticks since midnight of 1 January of year 1
    // (proleptic Gregorian calendar), the form of `offline_since`: the system clock's UTC
    // time plus the local zone's offset from UTC at this moment (daylight saving included).
    static std::int64_t NowTicks();
    // Credits the time since `offline_since` to the free-gem wait and stamps `now`. A clock
    // that went backwards changes only `offline_since`.
    void CreditOfflineTime(std::int64_t now);

    // ---- storage -----------------------------------------------------------------------------------
    // Stamps `offline_since`, writes the record under "player" and flushes the store.
    void Save();
    // The record: one JSON object, keys in field order, no whitespace.
    std::string Encode() const;

    // Members are matched by key; unknown keys are ignored; a missing or unreadable
    // member keeps its new-profile value (and is listed in badMembers when unreadable).
    // Invalid UTF-8, lone surrogate escapes and raw control characters in strings are
    // replaced by U+FFFD; every field is brought into the range the game gives it, alone
    // and against the others (no fewer matches than wins and losses, the experience
    // below the level's need, no negative gems, no more upgrades than levels), and the
    // name is cleaned as a typed name is (rules::CleanPlayerName); each change is listed
    // in `clamped`.
    static DecodedProfile Decode(std::string_view text);

    // What loading found wrong with the stored record; empty `problem` when nothing.
    struct LoadReport {
        std::string problem;    // one line for the log
        std::string keptUnder;  // the key holding the record as it was stored
    };
    // Start-up: reads "player" from `outlets.store` into a profile bound to `outlets`
    // (returned in `profile`). A missing or empty value makes a new
    // profile and saves it; a stored one is decoded, a negative `gold` cleared and the
    // offline time credited. A value that is no record, or a record that had to be
    // repaired (unreadable members, bad characters, numbers out of range, no known member
    // at all), is kept as stored under a key of its own ("player.corrupt", …), logged and
    // reported, and the repaired profile is saved; no record at all gives a new profile.
    static LoadReport LoadOrCreate(ProfileOutlets outlets, std::unique_ptr<PlayerData>& profile);

private:
    void Changed(ProfileChange what) const {
        // A copy: the listener may rebind the profile while it is being told.
        if (auto listener = outlets.changed) listener(what);
    }
};

// What PlayerData::Decode read from a stored record.
struct DecodedProfile {
    std::optional<PlayerData> data;       // none: not a record (not a JSON object)
    std::string error;                    // why there is no record
    std::vector<std::string> badMembers;  // keys whose values could not be read
    std::vector<std::string> clamped;     // keys whose values were brought into range
    bool textRepaired = false;            // bad characters were replaced
    bool noKnownMembers = false;          // a JSON object without one key of the record
};

}  // namespace hd
