/*
 * Turns stage statistics from JSON into typed decks and back, and folds new line-ups into the
 * running means. Merging and reading the database both go through ReadStage, so they accept the
 * same shapes and limits. The cached copy has a layout and a reader of its own. Problems are
 * appended to the caller's list as text, and only LoadCachedDeck writes them to a log. No state is
 * kept between calls.
 */
#include "opponent/collective_deck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/settings_store.h"

namespace hd::statistics {

using nlohmann::json;

namespace {

// Entry i must stay the decimal text of i: the loops use one index for this table, the line-up and
// StageData::Hand.
constexpr std::array<const char*, kPositions> kPositionKeys{"0", "1", "2", "3", "4", "5", "6"};

// A finite number of `j` (integer or float, never a bool or text); none otherwise.
std::optional<double> Number(const json& j) {
    if (!j.is_number()) return std::nullopt;
    const double v = j.get<double>();
    // A NaN would slip through the range checks, since both comparisons are false for it, and
    // would then spread into each later mean.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

// `v` moved into [low, high]; a problem line when it had to be.
float Clamp(double v, float low, float high, const std::string& what, std::vector<std::string>& problems) {
    // The test is made in double, before narrowing, so a rate of 1.00000001 is reported instead of
    // quietly rounding to 1.
    if (v < low || v > high) {
        problems.push_back(fmt::format("{} {} out of range, clamped to [{}, {}]", what, v, low, high));
        return static_cast<float>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
    }
    return static_cast<float>(v);
}

// One number of a hand position and its upper limit; the lower limit is 0 for all three.
struct PositionLimits {
    const char* member;
    float high;
};
// The order is fixed: both readers fill v[0], v[1], v[2] by it and pass them on as rank, high and
// rate of HandData.
constexpr std::array<PositionLimits, 3> kMembers{{{"rank", kMaxRank}, {"high", kMaxHigh}, {"rate", 1.f}}};

// The count of a stage node, clamped to 1 … kMaxCount; none when it is no number.
std::optional<int> ReadCount(const json& node, const std::string& where, std::vector<std::string>& problems) {
    const auto it = node.find("count");
    if (it == node.end()) {
        problems.push_back(where + ": no count");
        return std::nullopt;
    }
    const std::optional<double> v = Number(*it);
    if (!v) {
        problems.push_back(where + ": count is not a finite number");
        return std::nullopt;
    }
    // The range is checked before the conversion because casting a double outside the range of int
    // is undefined. 0 becomes 1, 7000 becomes 5000, and 12.7 passes and is cut to 12.
    if (*v < 1.0 || *v > kMaxCount) {
        problems.push_back(fmt::format("{}: count {} out of range, clamped to [1, {}]", where, *v, kMaxCount));
        return static_cast<int>(std::clamp(*v, 1.0, static_cast<double>(kMaxCount)));
    }
    return static_cast<int>(*v);
}

// Reads one stage node; with `repair`, writes clamped values back into it.
std::optional<StageData> ReadStage(json* node, const json& value, const std::string& where,
                                   std::vector<std::string>& problems) {
    // `node` is null when nothing is to be written back. MergeLineUp passes its live node there
    // and a copy as `value`, so corrections cannot disturb the iterators used for reading. If a
    // later position fails, earlier corrections don't matter, as the caller then replaces the
    // whole node.
    if (!value.is_object()) {
        problems.push_back(where + " is not an object");
        return std::nullopt;
    }
    StageData stage;
    const std::optional<int> count = ReadCount(value, where, problems);
    if (!count) return std::nullopt;
    stage.count = *count;
    for (int i = 0; i < kPositions; ++i) {
        const auto p = value.find(kPositionKeys[static_cast<std::size_t>(i)]);
        const std::string at = fmt::format("{} position {}", where, i);
        if (p == value.end() || !p->is_object()) {
            problems.push_back(at + " missing or not an object");
            return std::nullopt;
        }
        std::array<float, 3> v{};
        for (std::size_t m = 0; m < kMembers.size(); ++m) {
            const auto member = p->find(kMembers[m].member);
            const std::optional<double> n = member == p->end() ? std::nullopt : Number(*member);
            if (!n) {
                problems.push_back(fmt::format("{} {} missing or not a finite number", at, kMembers[m].member));
                return std::nullopt;
            }
            v[m] = Clamp(*n, 0.f, kMembers[m].high, at + " " + kMembers[m].member, problems);
            // This is also true when only rounding to float changed the value: 2.3 is rewritten as
            // the nearest float, 2.5 is left. It matters for rank and high of a position without a
            // new hand, which the merge does not write.
            if (node && static_cast<double>(v[m]) != *n)
                (*node)[kPositionKeys[static_cast<std::size_t>(i)]][kMembers[m].member] = v[m];
        }
        stage.Hand[static_cast<std::size_t>(i)] = {v[0], v[1], v[2]};
    }
    return stage;
}

// A key of "Stages": the stage number − 1 as plain decimal text.
std::optional<int> StageKey(const std::string& key) {
    // Refusing a leading zero keeps "7" and "07" from both naming stage 8. The length limit keeps
    // the number well inside int.
    if (key.empty() || key.size() > 6 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    int k = 0;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), k);
    // from_chars stops at the first character that is no digit, so without the test of `end` the
    // key "12a" would be read as 12.
    if (ec != std::errc{} || end != key.data() + key.size()) return std::nullopt;
    return k;
}

// All seven positions are written even for a short line-up, because ReadStage refuses a node with
// a gap. Hands beyond the seventh are dropped.
json NewStageNode(std::span<const Hand> lineUp) {
    json node = json::object();
    for (int i = 0; i < kPositions; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (at < lineUp.size())
            node[kPositionKeys[at]] = {{"rank", lineUp[at][0]}, {"high", lineUp[at][1]}, {"rate", 1}};
        else
            node[kPositionKeys[at]] = {{"rank", 0}, {"high", 0}, {"rate", 0}};
    }
    node["count"] = 1;
    return node;
}

}  // namespace

// A range of 0 gives RankRange_1 and 9 gives RankRange_6.
std::string RangePath(int range) {
    return "DeckData/RankRange_" + std::to_string(std::clamp(range, 1, kRankRanges));
}

// Stage 3 ends in "/Stages/2"; 0 or a negative stage is treated as stage 1.
std::string StagePath(const std::string& rangePath, int stage) {
    return rangePath + "/Stages/" + std::to_string(std::max(stage, 1) - 1);
}

void MergeLineUp(std::optional<json>& node, std::span<const Hand> lineUp, std::vector<std::string>& problems) {
    if (!node || node->is_null()) {
        node = NewStageNode(lineUp);
        return;
    }
    // Clamped values are written back, so the node leaves with the values merged.
    const json before = *node;
    const std::optional<StageData> old = ReadStage(&*node, before, "stage node", problems);
    if (!old) {
        problems.push_back("stage node replaced by this line-up");
        node = NewStageNode(lineUp);
        return;
    }
    // With count 4, a mean rank of 2.5 and a new hand of rank 5, the rank becomes (2.5 × 4 + 5) /
    // 5 = 3, and a rate of 0.5 becomes (2 + 1) / 5 = 0.6.
    const std::int32_t n = old->count;
    const float b = static_cast<float>(n);
    const float c = static_cast<float>(n + 1);
    json& v = *node;
    for (int i = 0; i < kPositions; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const HandData& was = old->Hand[at];
        json& p = v[kPositionKeys[at]];
        if (at < lineUp.size()) {
            const int r = lineUp[at][0];
            const int h = lineUp[at][1];
            p["rank"] = (was.rank * b + static_cast<float>(r)) / c;
            p["high"] = (was.high * b + static_cast<float>(h)) / c;
            p["rate"] = (was.rate * b + 1.f) / c;
        } else {
            // Counting the absent hand as rank 0 would drag the means down, so only the share
            // changes: 0.5 at count 4 becomes 2 / 5 = 0.4.
            p["rate"] = was.rate * b / c;
        }
    }
    v["count"] = std::min(kMaxCount, n + 1);
}

std::optional<StageData> ReadStageNode(const json& node, std::vector<std::string>& problems) {
    return ReadStage(nullptr, node, "stage node", problems);
}

CollectiveDeck ReadStages(const json& stages, std::vector<std::string>& problems) {
    CollectiveDeck deck;
    // Sorted by number, since the JSON object yields its keys in text order, with "10" before "2".
    // The pointers refer into `stages`, which outlives the map.
    std::map<int, const json*> byStage;
    if (stages.is_object()) {
        for (const auto& [key, value] : stages.items()) {
            const std::optional<int> k = StageKey(key);
            if (!k) {
                problems.push_back("stage key \"" + key.substr(0, 16) + "\" ignored");
                continue;
            }
            if (*k < kMaxStages) byStage.emplace(*k, &value);
        }
    } else if (stages.is_array()) {
        // A null element is left out, so it counts as a gap just like an absent key in the object
        // form.
        for (std::size_t k = 0; k < stages.size() && k < static_cast<std::size_t>(kMaxStages); ++k)
            if (!stages[k].is_null()) byStage.emplace(static_cast<int>(k), &stages[k]);
    } else if (!stages.is_null()) {
        problems.push_back("Stages is neither an object nor an array");
        return deck;
    }
    for (const auto& [k, value] : byStage) {
        // The deck's size is the next index expected. With nodes 0, 1 and 3 the loop takes two
        // stages, meets 3 while expecting 2, and stops there.
        if (k != static_cast<int>(deck.Stage.size())) {
            problems.push_back(fmt::format("stage node {} missing: stages from {} on use the fixed tables",
                                           deck.Stage.size(), deck.Stage.size() + 1));
            break;
        }
        std::optional<StageData> stage = ReadStage(nullptr, *value, fmt::format("stage node {}", k), problems);
        if (!stage) {
            problems.push_back(fmt::format("stages from {} on use the fixed tables", k + 1));
            break;
        }
        deck.Stage.push_back(*stage);
    }
    return deck;
}

std::optional<CollectiveDeck> ReadRangeNode(const json& range, std::vector<std::string>& problems) {
    if (!range.is_object()) {
        problems.push_back("rank range node is not an object");
        return std::nullopt;
    }
    const auto it = range.find("Stages");
    if (it == range.end()) return CollectiveDeck{};
    return ReadStages(*it, problems);
}

// The count is not stored, so a deck read back from this form has count 0 in each stage.
json DeckToJson(const CollectiveDeck& deck) {
    json stages = json::array();
    for (const StageData& s : deck.Stage) {
        json hands = json::array();
        for (const HandData& h : s.Hand) hands.push_back({{"rank", h.rank}, {"high", h.high}, {"rate", h.rate}});
        stages.push_back({{"Hand", std::move(hands)}});
    }
    return {{"Stage", std::move(stages)}};
}

std::optional<CollectiveDeck> DeckFromJson(const json& j, std::vector<std::string>& problems) {
    // For anything but an object the iterator is only a placeholder; the next test rejects such
    // input before following it.
    const auto stages = j.is_object() ? j.find("Stage") : j.end();
    if (!j.is_object() || stages == j.end() || !stages->is_array()) {
        problems.push_back("no Stage list");
        return std::nullopt;
    }
    CollectiveDeck deck;
    for (const json& s : *stages) {
        const std::size_t k = deck.Stage.size();
        const auto hands = s.is_object() ? s.find("Hand") : s.end();
        // Exactly seven hands are required because the loop below indexes the list up to
        // Hand.size() without further checks.
        if (k >= static_cast<std::size_t>(kMaxStages) || !s.is_object() || hands == s.end() || !hands->is_array() ||
            hands->size() != static_cast<std::size_t>(kPositions)) {
            problems.push_back(fmt::format("stage {} is not of the stored shape: the list ends before it", k + 1));
            break;
        }
        StageData stage;
        // Cleared at the first bad number to leave both loops, so a half-read stage is never added
        // to the deck.
        bool usable = true;
        for (std::size_t i = 0; i < stage.Hand.size() && usable; ++i) {
            const json& h = (*hands)[i];
            std::array<float, 3> v{};
            for (std::size_t m = 0; m < kMembers.size() && usable; ++m) {
                const auto member = h.is_object() ? h.find(kMembers[m].member) : h.end();
                const std::optional<double> n = h.is_object() && member != h.end() ? Number(*member) : std::nullopt;
                if (!n) {
                    usable = false;
                    break;
                }
                v[m] = Clamp(*n, 0.f, kMembers[m].high, fmt::format("stage {} position {} {}", k + 1, i, kMembers[m].member),
                             problems);
            }
            stage.Hand[i] = {v[0], v[1], v[2]};
        }
        if (!usable) {
            problems.push_back(fmt::format("stage {} is not of the stored shape: the list ends before it", k + 1));
            break;
        }
        deck.Stage.push_back(stage);
    }
    return deck;
}

void SaveCachedDeck(SettingsStore& store, const CollectiveDeck& deck) {
    store.SetString(kCacheKey, DeckToJson(deck).dump());
    store.Flush();
}

std::optional<CollectiveDeck> LoadCachedDeck(const SettingsStore& store, Log& log) {
    if (!store.HasKey(kCacheKey)) return std::nullopt;
    const std::string text = store.GetString(kCacheKey);
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
    const json j = json::parse(text, nullptr, false);
    std::vector<std::string> problems;
    std::optional<CollectiveDeck> deck;
    if (j.is_discarded())
        problems.push_back("not JSON");
    else
        deck = DeckFromJson(j, problems);
    // Logged even when a deck results, because a clamped value or a shortened list still leaves a
    // usable one.
    for (const std::string& p : problems) log.Write("cached statistics: " + p);
    if (!deck) log.Write("cached statistics ignored");
    return deck;
}

}  // namespace hd::statistics
