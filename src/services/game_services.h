// The game services: sign-in (which succeeds once the player has a name) and a
// leaderboard of best match payouts kept in the cloud database, one node per leaderboard
// ("Leaderboards/<id>": {"Scores": [{"Id": …, "Name": …, "Score": …}, …]}), holding the
// best score of each player, the top kLeaderboardSize, highest first. A player is its
// random id, kept in the settings store ("PlayerId"), so the shown name follows renames
// and a name cannot take over another player's row. Scores are 64-bit, at most what a
// match can pay. The node is outside input: it is validated whenever it is read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cloud/cloud_backend.h"
#include "profile/player_data.h"

namespace hd {

class AppContext;
class SettingsStore;

inline constexpr std::size_t kLeaderboardSize = 100;

struct LeaderboardEntry {
    std::string name;
    std::int64_t score = 0;
    friend bool operator==(const LeaderboardEntry&, const LeaderboardEntry&) = default;
};

namespace leaderboard {

// The most a match pays (the payout's own bound): a higher score is refused.
inline constexpr std::int64_t kMaxScore = PlayerData::kMaxGold;
inline constexpr const char* kPlayerIdKey = "PlayerId";

struct StoredEntry {
    std::string id;
    std::string name;
    std::int64_t score = 0;
};

// 32 lower-case hexadecimal digits: 128 random bits.
bool IsPlayerId(std::string_view id);
std::string NewPlayerId();
// The player's id from `store`, made and flushed there first when it holds none.
std::string PlayerId(SettingsStore& store);

// The cloud path of leaderboard `id`; empty when `id` cannot be one path segment.
std::string NodePath(const std::string& id);
// The valid entries of a stored node, highest first, at most kLeaderboardSize, one per
// player (its best). Entries without a player id, with a name that is not clean, or a
// score that is not in 1 … kMaxScore are left out, each counted in `dropped`.
std::vector<LeaderboardEntry> ReadEntries(const std::optional<nlohmann::json>& node, std::size_t* dropped = nullptr);
// Puts `score` for `playerId` into the node when it beats that player's stored best, and
// the player's row shows `name` from now on; the node is rewritten from its valid entries.
// False when nothing changes, or for an id, name or score that is not valid.
bool MergeScore(std::optional<nlohmann::json>& node, const std::string& playerId, const std::string& name,
                std::int64_t score);
// The store change of a submission: "submit_score" on a store that runs it, MergeScore
// otherwise.
cloud::Change ScoreChange(const std::string& playerId, const std::string& name, std::int64_t score);

}  // namespace leaderboard

class GameServices {
public:
    explicit GameServices(AppContext& context) : context_(context) {}

    // Signs in when the player has a name, then sends the profile's best payout; true once
    // signed in.
    bool Login();
    bool isLogin() const { return isLogin_; }
    // Reports a new best payout; dropped while not signed in.
    void SendLeaderBoardScore(std::int64_t score, int type);
    // Reads the leaderboard; `done` receives its entries (ok = false: the store failed).
    // Runs in a later frame, and not at all when the cloud client is gone first.
    void ReadLeaderBoard(std::function<void(bool ok, std::vector<LeaderboardEntry>)> done);

private:
    AppContext& context_;
    bool isLogin_ = false;
};

}  // namespace hd
