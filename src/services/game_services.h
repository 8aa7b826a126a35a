// The game services: sign-in (which succeeds once the player has a name) and a
// leaderboard of best match payouts kept in the cloud database, one node per leaderboard
// ("Leaderboards/<id>": {"Scores": [{"Name": …, "Score": …}, …]}), holding the best
// score of each player, the top kLeaderboardSize, highest first. Scores are 64-bit.
// The node is outside input: it is validated whenever it is read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hd {

class AppContext;

inline constexpr std::size_t kLeaderboardSize = 100;

struct LeaderboardEntry {
    std::string name;
    std::int64_t score = 0;
    friend bool operator==(const LeaderboardEntry&, const LeaderboardEntry&) = default;
};

namespace leaderboard {

// The cloud path of leaderboard `id`; empty when `id` cannot be one path segment.
std::string NodePath(const std::string& id);
// The valid entries of a stored node, highest first, at most kLeaderboardSize, one per
// name (its best). Entries without a usable name or with a score that is not a positive
// 64-bit integer are left out, each counted in `dropped`.
std::vector<LeaderboardEntry> ReadEntries(const std::optional<nlohmann::json>& node, std::size_t* dropped = nullptr);
// Puts `score` for `name` into the node when it beats that name's stored best; the node
// is rewritten from its valid entries. False when the score changes nothing.
bool MergeScore(std::optional<nlohmann::json>& node, const std::string& name, std::int64_t score);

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
