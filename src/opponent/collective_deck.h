// The hand statistics of one rank range as the match reads them: per stage, for each of
// the seven hand positions of a line-up (0 the strongest), the mean rank and high value
// of the hand players held there and the share of line-ups that had a hand there.
//
// Shared layout in the cloud database, one node per rank range R (1 to 6):
//   "DeckData/RankRange_R/Stages/k"  the stage node of stage k + 1:
//       {"count": line-ups merged (1 to 5000),
//        "0" … "6": {"rank": mean, "high": mean, "rate": share in [0, 1]}}
// Values are integers in a node just created and single-precision floats once updated.
// A player writes the node of its own range and reads the range below it. Rows stored
// below a stage node are not read.
//
// Everything read from the database is outside input: a stage node of the wrong shape,
// with a value out of its range, or with hands stronger than a player can hold by its
// stage (PlausibleRank) is not used, and the next merge replaces it; each is described
// in `problems` for the log (the merge may run on the cloud client's worker thread,
// which must not log). The cached copy, written by this game, is clamped instead.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "rules/hand_encoding.h"

namespace hd {

namespace cloud {
struct Change;
}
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
inline constexpr int kMaxCount = 5000;       // the count stops here
// The weight the stored means carry against one new line-up: min(count, this). A node
// written by someone else, at any count, is brought back by honest merges: after 300 of
// them, (100/101)^300 ≈ 5 % of its values are left.
inline constexpr int kMaxMergeWeight = 100;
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

// The highest rank a hand at `position` (0 the strongest) of an honest line-up can have
// at `stage` (1 for the first), from the match's economy; -1: no player can have a hand
// there yet. The derivation is in collective_deck.cpp and docs/DEPLOY.md.
int PlausibleRank(int stage, int position);
// Whether `lineUp` is one a player can hold at `stage`: at most seven hands, strongest
// first, each rank within PlausibleRank and each high number within 0 … kMaxHigh.
// `why` (when given) says what is wrong.
bool PlausibleLineUp(std::span<const Hand> lineUp, int stage, std::string* why = nullptr);

// Merges one line-up, strongest first, into the stage node `node` of `stage` (absent:
// not yet written): a new node holds the hands as integers with rate 1 and 0, 0, 0 where
// there is no hand, count 1; an existing one moves each position's running means by
// (old × b + new) / (b + 1) in single precision, b = min(count, kMaxMergeWeight), leaves
// rank and high of a position without a hand alone while its rate falls, and counts up
// to kMaxCount. A stored node that is not usable (ReadStageNode) is replaced by a new one;
// other members are not kept. False, with the node untouched, for a line-up that is not
// plausible (PlausibleLineUp).
bool MergeLineUp(std::optional<nlohmann::json>& node, std::span<const Hand> lineUp, int stage,
                 std::vector<std::string>& problems);

// The store change that merges `lineUp` into the stage node of `stage`: the operation
// "merge_lineup" on a store that runs it, MergeLineUp otherwise. `problems` receives
// MergeLineUp's lines; a refused line-up fails the change.
cloud::Change StageMerge(std::vector<Hand> lineUp, int stage, std::shared_ptr<std::vector<std::string>> problems);

// One stage node of `stage` as the opponent uses it; none when it is not usable.
std::optional<StageData> ReadStageNode(const nlohmann::json& node, int stage, std::vector<std::string>& problems);

// The children of a "Stages" node (an object keyed by stage number − 1, or an array),
// in numeric order, up to the first missing or unusable one: a lost write must not move
// later stages onto the wrong stage, so they fall back to the fixed tables.
CollectiveDeck ReadStages(const nlohmann::json& stages, std::vector<std::string>& problems);

// How deep below a range node its read goes: "Stages/k", nothing stored below a stage node.
inline constexpr int kRangeReadDepth = 2;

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
