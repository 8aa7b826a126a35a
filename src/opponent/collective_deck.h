// The hand statistics of one rank range as the match reads them: per stage, for each of
// the seven hand positions of a line-up (0 the strongest), the mean rank and high value
// of the hand players held there and the share of line-ups that had a hand there.
//
// Shared layout in the cloud database, one node per rank range R (1 to 6):
//   "DeckData/RankRange_R/Stages/k"  the stage node of stage k + 1:
//       {"count": line-ups merged (1 to 5000),
//        "0" … "6": {"rank": mean, "high": mean, "rate": share in [0, 1]}}
// Values are integers in a node just created and single-precision floats once updated.
// A player writes the node of its own range and reads the range below it.
//
// Everything read from the database or the cached copy is outside input: a node of
// the wrong shape is not used, values out of range are clamped, and each is described
// in `problems` for the log (the merge may run on the cloud client's worker thread,
// which must not log).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "rules/hand_encoding.h"

namespace hd {

class Log;
class SettingsStore;

struct HandData {
    float rank = 0.f;
    float high = 0.f;
    float rate = 0.f;
};

struct StageData {
    std::array<HandData, 7> Hand{};  // positions 0 to 6
    int count = 0;                   // line-ups merged into this stage
};

struct CollectiveDeck {
    std::vector<StageData> Stage;  // index k is stage k + 1
};

namespace statistics {

inline constexpr int kPositions = 7;
inline constexpr int kMaxCount = 5000;       // the count stops here, so later line-ups weigh 1/5001
inline constexpr int kRankRanges = 6;
inline constexpr int kMaxStages = 500;       // stage nodes beyond this are not read
inline constexpr float kMaxRank = 10.f;      // the straight flush to the king
inline constexpr float kMaxHigh = 15.f;      // the joker's number

// "DeckData/RankRange_R": the node of rank range `range` (clamped to 1 … 6).
std::string RangePath(int range);
// The node written for the player's range and the one read for the opponent, the range
// below it (the lowest range plays against itself).
inline int OpponentRange(int playerRange) { return playerRange > 1 ? playerRange - 1 : 1; }
// The stage node of `stage` (1 for the first) under the range node `rangePath`.
std::string StagePath(const std::string& rangePath, int stage);

// Merges one line-up, strongest first, into the stage node `node` (absent: not yet
// written): a new node holds the hands as integers with rate 1 and 0, 0, 0 where there
// is no hand, count 1; an existing one moves each position's running means by
// (old × count + new) / (count + 1) in single precision, leaves rank and high of a
// position without a hand alone while its rate falls, and counts up to kMaxCount.
// A node of the wrong shape is replaced by a new one; out-of-range values are clamped
// first. Always leaves a value in `node`.
void MergeLineUp(std::optional<nlohmann::json>& node, std::span<const Hand> lineUp,
                 std::vector<std::string>& problems);

// One stage node as the opponent uses it; none when it is not of the stored shape.
std::optional<StageData> ReadStageNode(const nlohmann::json& node, std::vector<std::string>& problems);

// The children of a "Stages" node (an object keyed by stage number − 1, or an array),
// in numeric order, up to the first missing or unusable one: a lost write must not move
// later stages onto the wrong stage, so they fall back to the fixed tables.
CollectiveDeck ReadStages(const nlohmann::json& stages, std::vector<std::string>& problems);

// A read range node: none when it is not an object (a read without a value); otherwise
// the stages of its child "Stages" (no such child: no stages).
std::optional<CollectiveDeck> ReadRangeNode(const nlohmann::json& range, std::vector<std::string>& problems);

// The cached copy: {"Stage": [{"Hand": [{"rank", "high", "rate"} × 7]}, …]}.
nlohmann::json DeckToJson(const CollectiveDeck& deck);
// None when it is not of that shape at all; a stage of the wrong shape ends the list.
std::optional<CollectiveDeck> DeckFromJson(const nlohmann::json& j, std::vector<std::string>& problems);

// The settings key of the cached copy.
inline constexpr const char* kCacheKey = "Deck";
// Writes the cached copy and flushes the store.
void SaveCachedDeck(SettingsStore& store, const CollectiveDeck& deck);
// The cached copy; none when there is none, or it cannot be read (logged).
std::optional<CollectiveDeck> LoadCachedDeck(const SettingsStore& store, Log& log);

}  // namespace statistics

}  // namespace hd
