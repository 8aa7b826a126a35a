#include "opponent/collective_deck.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/cloud/cloud_backend.h"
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

// `v` moved into [low, high]; a problem line when it had to be (the cached copy).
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

// Rounding of the single-precision means may carry a mean a hair past its bound.
constexpr double kBoundSlack = 1e-3;

// Reads one stored stage node of `stage` (1 for the first): none when it is not of the
// stored shape, a value is out of its range, or its hands are stronger than a player can
// hold by that stage (PlausibleRank). A stored node is outside input: such a node is not
// used, and the next merge replaces it.
std::optional<StageData> ReadStage(const json& value, int stage, const std::string& where,
                                   std::vector<std::string>& problems) {
    if (!value.is_object()) {
        problems.push_back(where + " is not an object");
        return std::nullopt;
    }
    StageData read;
    const auto countIt = value.find("count");
    const std::optional<double> count = countIt == value.end() ? std::nullopt : Number(*countIt);
    if (!count || *count < 1.0 || *count > kMaxCount) {
        problems.push_back(fmt::format("{}: count missing, not a number or outside [1, {}]", where, kMaxCount));
        return std::nullopt;
    }
    read.count = static_cast<int>(*count);
    for (int i = 0; i < kPositions; ++i) {
        const auto p = value.find(kPositionKeys[static_cast<std::size_t>(i)]);
        const std::string at = fmt::format("{} position {}", where, i);
        if (p == value.end() || !p->is_object()) {
            problems.push_back(at + " missing or not an object");
            return std::nullopt;
        }
        const int bound = PlausibleRank(stage, i);
        std::array<float, 3> v{};
        for (std::size_t m = 0; m < kMembers.size(); ++m) {
            const auto member = p->find(kMembers[m].member);
            const std::optional<double> n = member == p->end() ? std::nullopt : Number(*member);
            double high = kMembers[m].high;
            if (m == 0) high = std::max(bound, 0) + kBoundSlack;
            if (m == 2 && bound < 0) high = 0.0;
            if (!n || *n < 0.0 || *n > high) {
                problems.push_back(fmt::format("{} {} missing, not a number or outside [0, {}] (stage {})", at,
                                               kMembers[m].member, high, stage));
                return std::nullopt;
            }
            v[m] = static_cast<float>(*n);
        }
        read.Hand[static_cast<std::size_t>(i)] = {v[0], v[1], v[2]};
    }
    return read;
}

// A key of "Stages": the stage number − 1 as plain decimal text (digits only).
std::optional<int> StageKey(const std::string& key) {
    if (key.empty() || key.size() > 6 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    int k = 0;
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), k);
    if (ec != std::errc{} || end != key.data() + key.size()) return std::nullopt;
    return k;
}

json NewStageNode(std::span<const Hand> lineUp) {
    json node = json::object();
    for (int i = 0; i < kPositions; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (at < lineUp.size())
            node[kPositionKeys[at]] = {{"rank", lineUp[at].rank}, {"high", lineUp[at].high}, {"rate", 1}};
        else
            node[kPositionKeys[at]] = {{"rank", 0}, {"high", 0}, {"rate", 0}};
    }
    node["count"] = 1;
    return node;
}

// ---- the plausibility bound ------------------------------------------------------------
// What a player can hold by the preparation phase of a stage, from the match's economy,
// each term taken at its most generous so that no honest line-up is ever above it:
//  - gold: 5 to start and the tutorial's top-up of a pair's merge price, plus every
//    stage's income at its largest (base income 5 rising by one a stage, interest of a
//    tenth on all gold earned so far as if none were spent, the largest streak bonus 3);
//  - the six jokers a match can have for free (the store's and five bought with gems):
//    each is either a free card of the line-up or, sold inside a combined hand, returns
//    at most 6 gold above what the hand cost;
//  - experience: 1 a stage, the rest bought at 4 for 5 gold; a hand in position i needs
//    i + 1 open hand slots, so match level max(2, i + 1);
//  - a hand of rank r costs its merge price r (for r ≥ 2) in gold, and its cards at least
//    1 gold each unless they are jokers.
// A hand in position i means i + 1 hands at least as strong, so the rank at position i is
// at most the largest r for which i + 1 such hands, and the level they need, fit the gold.
constexpr int kStartGold = 5;
constexpr int kFirstBaseIncome = 5;
constexpr int kMaxStreakBonus = 3;
constexpr int kFreeJokers = 6;
constexpr int kJokerSaleGain = 6;
constexpr int kTutorialTopUp = 4;
constexpr int kExpPerPurchase = 4;
constexpr int kExpPrice = 5;
// The fewest cards a hand of each rank takes (0: a card without a hand).
constexpr std::array<int, 11> kCardsOfRank{1, 1, 2, 4, 3, 5, 5, 5, 4, 5, 5};
// Experience to reach match level L (2 to 7).
constexpr std::array<int, 8> kLevelExp{0, 0, 0, 2, 6, 14, 30, 62};

std::int64_t MostGold(int stage) {
    std::int64_t gold = kStartGold + kTutorialTopUp;
    std::int64_t base = kFirstBaseIncome;
    for (int s = 1; s < stage && gold < (std::int64_t{1} << 40); ++s) {
        gold += base + gold / 10 + kMaxStreakBonus;
        ++base;
    }
    return gold;
}

}  // namespace

int PlausibleRank(int stage, int position) {
    stage = std::clamp(stage, 1, kMaxStages);
    position = std::clamp(position, 0, kPositions - 1);
    const std::int64_t gold = MostGold(stage);
    const int level = std::max(2, position + 1);
    const std::int64_t expToBuy = std::max(0, kLevelExp[static_cast<std::size_t>(level)] - (stage - 1));
    const std::int64_t expGold = (expToBuy + kExpPerPurchase - 1) / kExpPerPurchase * kExpPrice;
    const std::int64_t hands = position + 1;
    int best = -1;
    for (int r = 0; r <= static_cast<int>(kMaxRank); ++r) {
        int fewestCards = kCardsOfRank[static_cast<std::size_t>(r)];
        for (int stronger = r; stronger <= static_cast<int>(kMaxRank); ++stronger)
            fewestCards = std::min(fewestCards, kCardsOfRank[static_cast<std::size_t>(stronger)]);
        const std::int64_t merge = r >= 2 ? r : 0;
        for (int sold = 0; sold <= kFreeJokers; ++sold) {
            const std::int64_t cost =
                expGold + hands * merge + std::max<std::int64_t>(0, hands * fewestCards - (kFreeJokers - sold));
            if (cost <= gold + std::int64_t{kJokerSaleGain} * sold) best = r;
        }
    }
    return best;
}

bool PlausibleLineUp(std::span<const Hand> lineUp, int stage, std::string* why) {
    if (lineUp.size() > static_cast<std::size_t>(kPositions)) {
        if (why) *why = fmt::format("{} hands, more than {}", lineUp.size(), kPositions);
        return false;
    }
    for (std::size_t i = 0; i < lineUp.size(); ++i) {
        const Hand& h = lineUp[i];
        const int bound = PlausibleRank(stage, static_cast<int>(i));
        if (h.rank < 0 || h.rank > bound || h.high < 0 || h.high > static_cast<int>(kMaxHigh) ||
            (i > 0 && (h.rank > lineUp[i - 1].rank || (h.rank == lineUp[i - 1].rank && h.high > lineUp[i - 1].high)))) {
            if (why)
                *why = fmt::format("hand {} {{{}, {}}} is not one a player can hold there at stage {} (rank at most {})", i,
                                   h.rank, h.high, stage, bound);
            return false;
        }
    }
    return true;
}

// A range of 0 gives RankRange_1 and 9 gives RankRange_6.
std::string RangePath(int range) {
    return "DeckData/RankRange_" + std::to_string(std::clamp(range, 1, kRankRanges));
}

// Stage 3 ends in "/Stages/2"; 0 or a negative stage is treated as stage 1.
std::string StagePath(const std::string& rangePath, int stage) {
    return rangePath + "/Stages/" + std::to_string(std::max(stage, 1) - 1);
}

bool MergeLineUp(std::optional<json>& node, std::span<const Hand> lineUp, int stage, std::vector<std::string>& problems) {
    if (std::string why; !PlausibleLineUp(lineUp, stage, &why)) {
        problems.push_back("line-up refused: " + why);
        return false;
    }
    if (!node || node->is_null()) {
        node = NewStageNode(lineUp);
        return true;
    }
    const std::optional<StageData> old = ReadStage(*node, stage, "stage node", problems);
    if (!old) {
        problems.push_back("stage node replaced by this line-up");
        node = NewStageNode(lineUp);
        return true;
    }
    const std::int32_t n = old->count;
    const float b = static_cast<float>(std::min(n, kMaxMergeWeight));
    const float c = b + 1.f;
    json merged = json::object();
    for (int i = 0; i < kPositions; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const HandData& was = old->Hand[at];
        json& p = merged[kPositionKeys[at]];
        if (at < lineUp.size()) {
            const int r = lineUp[at].rank;
            const int h = lineUp[at].high;
            p["rank"] = (was.rank * b + static_cast<float>(r)) / c;
            p["high"] = (was.high * b + static_cast<float>(h)) / c;
            p["rate"] = (was.rate * b + 1.f) / c;
        } else {
            p["rank"] = was.rank;
            p["high"] = was.high;
            p["rate"] = was.rate * b / c;
        }
    }
    merged["count"] = std::min(kMaxCount, n + 1);
    node = std::move(merged);
    return true;
}

cloud::Change StageMerge(std::vector<Hand> lineUp, int stage, std::shared_ptr<std::vector<std::string>> problems) {
    json hands = json::array();
    for (const Hand& h : lineUp) hands.push_back({h.rank, h.high});
    cloud::Change change;
    change.operation = "merge_lineup";
    change.argument = {{"hands", std::move(hands)}};
    change.apply = [lineUp = std::move(lineUp), stage, problems](std::optional<json>& node) {
        problems->clear();
        if (!MergeLineUp(node, lineUp, stage, *problems))
            throw std::invalid_argument(problems->empty() ? "line-up refused" : problems->back());
        return true;
    };
    return change;
}

std::optional<StageData> ReadStageNode(const json& node, int stage, std::vector<std::string>& problems) {
    return ReadStage(node, stage, "stage node", problems);
}

CollectiveDeck ReadStages(const json& stages, std::vector<std::string>& problems) {
    CollectiveDeck deck;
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
        for (std::size_t k = 0; k < stages.size() && k < static_cast<std::size_t>(kMaxStages); ++k)
            if (!stages[k].is_null()) byStage.emplace(static_cast<int>(k), &stages[k]);
    } else if (!stages.is_null()) {
        problems.push_back("Stages is neither an object nor an array");
        return deck;
    }
    for (const auto& [k, value] : byStage) {
        if (k != static_cast<int>(deck.Stage.size())) {
            problems.push_back(fmt::format("stage node {} missing: stages from {} on use the fixed tables",
                                           deck.Stage.size(), deck.Stage.size() + 1));
            break;
        }
        std::optional<StageData> stage = ReadStage(*value, k + 1, fmt::format("stage node {}", k), problems);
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
