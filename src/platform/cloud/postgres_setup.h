// Laying out a PostgreSQL cloud store, once, by its owner (`handduel cloud-setup URL`):
// the node table, the functions the game calls, and the role "handduel_game" that may call
// only those. The game's role cannot write a table: every change it makes is a
// SECURITY DEFINER function that checks its input in the database and takes the node's
// row lock for the whole read-change-write, so merges are neither lost nor forged:
//   handduel_apply('merge_lineup', 'DeckData/RankRange_R/Stages/k', '{"hands": [[r, h], …]}')
//   handduel_apply('register_name', 'NameData/RankRange_1', '{"name": …}')
//   handduel_apply('submit_score', 'Leaderboards/<id>', '{"player": …, "name": …, "score": …}')
//   handduel_read_tree(path), handduel_layout_version()
// The limits the functions enforce are the game's own (StoreRules); the functions do what
// the game's C++ changes do on the SQLite store, and the tests hold the two to the same
// results.
//
// Who runs it needs CREATE on the database's schema "public" and CREATEROLE (or an
// existing role "handduel_game"); the game then logs in as a role that is a member of
// "handduel_game" (docs/DEPLOY.md).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace hd::cloud {

inline constexpr int kPostgresLayoutVersion = 2;
inline constexpr const char* kGameRole = "handduel_game";

struct StoreRules {
    // maxRank[s][i]: the highest rank a hand at position i can have at stage s + 1; -1: no
    // hand can be there yet. Stages past the last row use the last row.
    std::vector<std::array<float, 7>> maxRank;
    float maxHigh = 15.f;
    int maxCount = 5000;       // the stored count stops here
    int maxMergeWeight = 100;  // the weight the stored means carry against a new line-up
    int maxStages = 500;
    std::int64_t maxScore = 0;  // the most a match can pay
    int maxNameCharacters = 32;
    int maxNames = 100;
    int leaderboardSize = 100;
};

// The SQL that lays out (or brings up to date) a store; idempotent.
std::string PostgresSetupSql(const StoreRules& rules);

// Runs PostgresSetupSql on the server of `location` in one transaction. Throws
// BackendError naming the location without its credentials.
void SetUpPostgresStore(const std::string& location, const StoreRules& rules);

}  // namespace hd::cloud
