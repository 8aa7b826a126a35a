// The shared list of player names: "NameData/RankRange_1" holds {"Names": [name, …]},
// oldest first, at most 100. Every player adds its own name; the match draws the
// opponent's name from the list.
//
// What is read from the database is outside input: entries that are no text, too long,
// or empty once cleaned (rules::CleanPlayerName) are dropped, and only the newest
// kMaxNames are kept; each is described in `problems` for the log.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace hd {

class AppContext;

namespace names {

inline constexpr const char* kNamesPath = "NameData/RankRange_1";
inline constexpr std::size_t kMaxNames = 100;

// The names of a read node, cleaned, oldest first.
std::vector<std::string> ReadNameList(const std::optional<nlohmann::json>& node, std::vector<std::string>& problems);

// The transaction of a registration: `name` (cleaned) appended to the node's list unless
// it is there already, the oldest dropped first when the list is full. Returns the list
// the node then holds. A node that is no object becomes {"Names": [name]}.
std::vector<std::string> AddName(std::optional<nlohmann::json>& node, const std::string& name,
                                 std::vector<std::string>& problems);

}  // namespace names

// Adds the profile's name to the shared list and, once written, makes the list the names
// the opponents go by (the context's texts.enemyNames). Nothing without a name or a
// cloud client; a write that fails leaves the names as they were (logged). Called after
// start-up's check of the cloud client and whenever the player confirms a new name.
void RegisterName(AppContext& context);

}  // namespace hd
