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

// The settings key of the names this profile had before its current one (a JSON list of
// cleaned names, oldest first, at most kMaxNames): the opponents never go by them.
inline constexpr const char* kFormerNamesKey = "FormerNames";

// The names of a read node, cleaned, oldest first.
std::vector<std::string> ReadNameList(const std::optional<nlohmann::json>& node, std::vector<std::string>& problems);

// The transaction of a registration: `name` (cleaned) appended to the node's list unless
// it is there already, the oldest dropped first when the list is full. Returns the list
// the node then holds. A node that is no object becomes {"Names": [name]}.
std::vector<std::string> AddName(std::optional<nlohmann::json>& node, const std::string& name,
                                 std::vector<std::string>& problems);

// The names an opponent may go by: `list` without any of `own` (the profile's current
// and former names, compared cleaned), in list order.
std::vector<std::string> OpponentNames(std::vector<std::string> list, const std::vector<std::string>& own);

}  // namespace names

// The profile's former names as stored (`kFormerNamesKey`); none without a store or
// with a stored value that is no list (entries that are no names are left out).
std::vector<std::string> FormerNames(const AppContext& context);
// Remembers `name` (cleaned; nothing when empty) among the former names; written with the
// store's next flush.
void RememberFormerName(AppContext& context, const std::string& name);

// Adds the profile's name to the shared list and, once written, makes the list without
// the profile's own names, current and former, the names the opponents go by (the
// context's texts.opponentNames). Nothing without a name or a
// cloud client; a write that fails leaves the names as they were (logged). Called after
// start-up's check of the cloud client and whenever the player confirms a new name.
void RegisterName(AppContext& context);

}  // namespace hd
