#include "profile/player_data.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <type_traits>
#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/utf8.h"
#include "rules/hand_encoding.h"
#include "rules/match_economy.h"
#include "rules/channel_tables.h"
#include "rules/player_name.h"

namespace hd {

namespace {

// A field stored as its negation (gold under "playtime", gems under "elo"). Negation
// saturates, so that the stored INT64_MIN reads as INT64_MAX and is clamped like any
// other value out of range.
template <class Field>
struct StoredNegated {
    Field& field;
};

template <class Field>
StoredNegated<Field> Negated(Field& field) {
    return {field};
}

std::int64_t Negate(std::int64_t v) { return v == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -v; }

// The encoding table: every field of the record with its stored key, in record order.
// `P` is PlayerData or const PlayerData.
template <class P, class F>
void ForEachField(P& p, F&& f) {
    f("g_rank", p.reserved_rank);
    f("rank", p.rank);
    f("mmr", p.mmr);
    f("matches", p.matches);
    f("wins", p.wins);
    f("losses", p.losses);
    f("max_rank", p.max_rank);
    f("placement", p.placement_matches);
    f("playtime", Negated(p.gold));
    f("totalplaytime", p.best_payout);
    f("money", p.reserved_money);
    f("yenom", p.reserved_yenom);
    f("elo", Negated(p.gems));
    f("level", p.level);
    f("exp", p.exp);
    f("bPlaying", p.match_in_progress);
    f("nPlaying_gold", p.running_gold_earned);
    f("nPlaying_cardScore", p.running_opponent_card_score);
    f("nPlaying_cardAttack", p.running_opponent_card_attack);
    f("nPlaying_oppHP", p.running_opponent_hit_points);
    f("nBet_Level", p.running_channel);
    f("total_gold", p.play_ticks);
    f("nHighestStage", p.highest_stage);
    f("nHighestCardTier", p.highest_hand_rank);
    f("AccountName", p.name);
    f("bCompleteTutorial", p.tutorial_complete);
    f("hplevel", p.hit_point_level);
    f("FreeGemCooltime", p.free_gems_wait);
    f("offlineTime", p.offline_since);
}

template <class T>
struct IsStoredNegated : std::false_type {};
template <class Field>
struct IsStoredNegated<StoredNegated<Field>> : std::true_type {};

// Reads one member into `out`; false (out unchanged) when the value has the wrong type
// or does not fit.
template <class T>
bool ReadMember(const nlohmann::json& v, T& out) {
    if constexpr (IsStoredNegated<T>::value) {
        std::int64_t stored = 0;
        if (!ReadMember(v, stored)) return false;
        out.field = Negate(stored);
        return true;
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!v.is_boolean()) return false;
        out = v.get<bool>();
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!v.is_string()) return false;
        out = v.get<std::string>();
        return true;
    } else {
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
            out = static_cast<T>(u);
            return true;
        }
        if (v.is_number_integer()) {
            auto i = v.get<std::int64_t>();
            if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return false;
            out = static_cast<T>(i);
            return true;
        }
        return false;
    }
}

std::int64_t SatAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    // A sum can overflow only when both operands have the same sign, so the sign of b tells which
    // end was passed.
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::int64_t SatSub(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    // Here the direction is reversed: taking away a negative b can only overflow upward.
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

int ToInt(std::int64_t v) {
    return static_cast<int>(
        std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A single-precision amount as a whole number within ±kMaxGold (NaN counts as 0).
std::int64_t TruncGold(float v) {
    // NaN is the one value unequal to itself. It has to go before the clamp, which would let it
    // through to the integer conversion.
    if (!(v == v)) return 0;
    constexpr auto bound = static_cast<float>(PlayerData::kMaxGold);
    // Clamped before the conversion, since converting a float outside the integer's range is
    // undefined. The fraction is cut toward zero: 94.7 gives 94 and -59.7 gives -59.
    return static_cast<std::int64_t>(std::trunc(std::clamp(v, -bound, bound)));
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of the escape backslash-u-XXXX at `s[i]`, or -1.
int EscapedUnit(std::string_view s, std::size_t i) {
    // The length test comes first, so an index at or past the end gives -1 without touching the
    // text. RepairText relies on this when it looks for a low surrogate right after a high one.
    if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
    int v = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = HexValue(s[k]);
        if (h < 0) return -1;
        // The digits 00e9 give 0, 0, 14 and then 14 * 16 + 9 = 233.
        v = v * 16 + h;
    }
    return v;
}

// The JSON text with every bad character replaced by U+FFFD: invalid UTF-8 anywhere, and
// inside strings lone surrogate escapes and raw control characters. Sets `changed`.
std::string RepairText(std::string_view s, bool& changed) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(s.size());
    // Tracks whether the scan stands inside a string literal. Escapes and raw control characters
    // are treated specially there only; line breaks and tabs between members are legal JSON and
    // stay.
    bool inString = false;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (inString && c == '\\') {
            const int unit = EscapedUnit(s, i);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // A high surrogate is valid only with a low one in the next six characters. The
                // pair is copied whole; otherwise the high one alone is replaced and the scan goes
                // on behind it, so whatever follows is judged by itself.
                const int low = EscapedUnit(s, i + 6);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    out.append(s.substr(i, 12));
                    i += 12;
                } else {
                    out.append("\\uFFFD");
                    changed = true;
                    i += 6;
                }
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                out.append("\\uFFFD");
                changed = true;
                i += 6;
            } else {
                // Any other escape: the backslash and the next character as they are.
                out.push_back(c);
                // Taking the next character along keeps an escaped quote from ending the string
                // and an escaped backslash from starting another escape. A byte of 0x80 or above
                // is left for the next pass, which checks it as UTF-8.
                if (i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0x80) out.push_back(s[++i]);
                ++i;
            }
            continue;
        }
        // Escaped quotes were consumed above, so a quote that gets here opens or closes a string.
        if (c == '"') inString = !inString;
        if (inString && static_cast<unsigned char>(c) < 0x20) {
            out.append(kReplacement);
            changed = true;
            ++i;
            continue;
        }
        const std::size_t n = utf8::SequenceLength(s, i);
        if (n == 0) {
            out.append(kReplacement);
            changed = true;
            ++i;
            continue;
        }
        out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

// Brings every field of the record into the range the game itself gives it, each on its
// own and then against the others, and cleans the name as a typed name is cleaned; lists
// what changed. The unused fields (reserved_rank, reserved_money, reserved_yenom) and the
// time stamp have no range: nothing computes with them, or only overflow-free.
void ClampToRanges(PlayerData& p, std::vector<std::string>& clamped) {
    auto clamp = [&](const char* key, auto& v, std::int64_t lo, std::int64_t hi) {
        if (v < lo || v > hi) {
            v = static_cast<std::remove_reference_t<decltype(v)>>(std::clamp<std::int64_t>(v, lo, hi));
            clamped.emplace_back(key);
        }
    };
    constexpr int kMaxRank = PlayerData::kMaxRating / 80 + 1;
    clamp("rank", p.rank, 1, kMaxRank);
    clamp("mmr", p.mmr, -PlayerData::kMaxRating, PlayerData::kMaxRating);
    // The best rank is at least the current one.
    clamp("max_rank", p.max_rank, p.rank, kMaxRank);
    clamp("wins", p.wins, 0, PlayerData::kMaxCount);
    clamp("losses", p.losses, 0, PlayerData::kMaxCount - p.wins);
    // Every win and loss is a recorded match; placement matches are among them.
    clamp("matches", p.matches, p.wins + p.losses, PlayerData::kMaxCount);
    clamp("placement", p.placement_matches, 0, std::min(p.matches, PlayerData::kPlacementMatches));
    // Fields are named by their stored keys in the report. Negative gold is no damage:
    // loading clears it.
    clamp("playtime", p.gold, -std::numeric_limits<std::int64_t>::max(), PlayerData::kMaxGold);
    clamp("totalplaytime", p.best_payout, 0, PlayerData::kMaxGold);
    // Gems are never spent below 0: every spending checks the balance first.
    clamp("elo", p.gems, 0, PlayerData::kMaxGems);
    clamp("level", p.level, 1, PlayerData::kMaxLevel);
    // Experience stays below the current level's need; the last level gathers none.
    clamp("exp", p.exp, 0, p.level == PlayerData::kMaxLevel ? 0 : rules::AccountLevelExp(p.level, PlayerData::kMaxLevel) - 1);
    clamp("nPlaying_gold", p.running_gold_earned, 0, PlayerData::kMaxSnapshot);
    clamp("nPlaying_cardScore", p.running_opponent_card_score, 0, PlayerData::kMaxSnapshot);
    clamp("nPlaying_cardAttack", p.running_opponent_card_attack, 0, PlayerData::kMaxSnapshot);
    clamp("nPlaying_oppHP", p.running_opponent_hit_points, 0, PlayerData::kMaxSnapshot);
    clamp("nBet_Level", p.running_channel, 0, rules::kChannelCount - 1);
    clamp("total_gold", p.play_ticks, 0, PlayerData::kMaxPlayTicks);
    clamp("nHighestStage", p.highest_stage, 0, PlayerData::kMaxCount);
    clamp("nHighestCardTier", p.highest_hand_rank, 0, hands::kStraightFlushKing);
    // One upgrade per account level at most.
    clamp("hplevel", p.hit_point_level, 0, p.level);
    // It may end a little below 0 while counting down; any value up to 0 means available.
    clamp("FreeGemCooltime", p.free_gems_wait, -PlayerData::kTicksPerSecond, PlayerData::kFreeGemWaitTicks);
    if (std::string cleaned = rules::CleanPlayerName(p.name); cleaned != p.name) {
        p.name = std::move(cleaned);
        clamped.emplace_back("AccountName");
    }
}

// A free settings key for a record that could not be read: "player.corrupt", then
// "player.corrupt.2", "player.corrupt.3", …
std::string FreeCorruptKey(const SettingsStore& store) {
    std::string key = std::string(PlayerData::kStoreKey) + ".corrupt";
    if (!store.HasKey(key)) return key;
    // Numbers already taken are passed over, so an earlier kept record is not overwritten.
    for (int i = 2;; ++i) {
        std::string k = key + "." + std::to_string(i);
        if (!store.HasKey(k)) return k;
    }
}

// Stores the original text under a free key and returns that key, or an empty string without a
// store. LoadOrCreate calls it before saving the replacement under kStoreKey, which would
// overwrite the original.
std::string KeepUnreadable(SettingsStore* store, const std::string& text) {
    if (!store) return {};
    std::string key = FreeCorruptKey(*store);
    store->SetString(key, text);
    store->Flush();
    return key;
}

}  // namespace

// ---- currencies -----------------------------------------------------------------------------

void PlayerData::GainGold(std::int64_t amount) {
    gold = std::clamp<std::int64_t>(SatAdd(gold, amount), -kMaxGold, kMaxGold);
    Save();
    Changed(ProfileChange::Gold);
}

void PlayerData::SpendGold(std::int64_t amount) {
    gold = std::clamp<std::int64_t>(SatSub(gold, amount), 0, kMaxGold);
    Save();
    Changed(ProfileChange::Gold);
}

void PlayerData::GainGems(std::int64_t amount) {
    gems = std::clamp<std::int64_t>(SatAdd(gems, amount), -kMaxGems, kMaxGems);
    Save();
    Changed(ProfileChange::Gems);
}

void PlayerData::SpendGems(std::int64_t amount) {
    gems = std::clamp<std::int64_t>(SatSub(gems, amount), -kMaxGems, kMaxGems);
    Save();
    Changed(ProfileChange::Gems);
}

// ---- rank and match results ---------------------------------------------------------------------

int PlayerData::GetRankRange() const {
    // Ranges are five ranks wide up to 25: rank 13 gives 12 / 5 + 1 = 3. Ranks of 26 and above
    // share range 6.
    if (rank <= 5) return 1;
    if (rank >= 26) return 6;
    return (rank - 1) / 5 + 1;
}

void PlayerData::RecordMatch(int opponent_mmr, bool won) {
    if (placement_matches < kPlacementMatches) placement_matches += 1;
    // Counters stop at their bound instead of overflowing.
    int& outcome = won ? wins : losses;
    if (outcome < kMaxCount) outcome += 1;
    if (matches < kMaxCount) matches += 1;
    // Single precision, step by step, as the rating has always been computed.
    float d = static_cast<float>(static_cast<std::int64_t>(opponent_mmr) + mmr) * 0.5f;
    d = d - static_cast<float>(mmr);
    d = d * 0.1725f;
    d = (won ? 77.f : -77.f) + d;
    mmr = ToInt(std::clamp<std::int64_t>(static_cast<std::int64_t>(mmr) + TruncGold(d), -kMaxRating, kMaxRating));
    rank = rules::RankOfRating(mmr);
    if (rank > max_rank) max_rank = rank;
}

PlayerData::Payout PlayerData::SettleMatchGold(bool won, int hit_points, int opponent_card_attack,
                                               int opponent_card_score, int gold_earned, int channel) {
    if (channel < 0 || channel >= rules::kChannelCount) {
        if (Log* log = outlets.log)
            log->Error("match payout: channel " + std::to_string(channel) + " does not exist, channel " +
                       std::to_string(std::clamp(channel, 0, rules::kChannelCount - 1)) + " used");
        channel = std::clamp(channel, 0, rules::kChannelCount - 1);
    }
    const int score = std::max(opponent_card_score, 1);
    const int attack = std::max(opponent_card_attack, 1);
    const int V0 = rules::kChannelValues[static_cast<std::size_t>(channel)][0];
    const int V1 = rules::kChannelValues[static_cast<std::size_t>(channel)][1];

    const float L = static_cast<float>(std::clamp(level, 1, kMaxLevel) - 1) * 0.02f + 1.f;
    // Left to right in single precision.
    float P = static_cast<float>(hit_points) * 0.1f;
    P = P * static_cast<float>(score);
    P = P * static_cast<float>(attack);
    P = P * 0.1f;
    P = P * static_cast<float>(V0);
    P = P * 0.2f;
    P = P * static_cast<float>(gold_earned);
    P = P * 0.1f;
    const auto base = static_cast<std::int64_t>(std::trunc(static_cast<float>(V1) * 0.1f));

    Payout out;
    out.score = score;
    out.attack = attack;
    if (won) {
        out.amount = SatAdd(TruncGold(L * P), base);
        if (out.amount > best_payout) {
            best_payout = out.amount;
            if (outlets.sendLeaderBoardScore) outlets.sendLeaderBoardScore(out.amount, 0);
        }
        GainGold(out.amount);
    } else {
        out.amount = SatAdd(TruncGold((2.f - L) * P), base);
        SpendGold(out.amount);
    }
    if (Log* log = outlets.log) log->Write("match payout : " + std::to_string(out.amount));
    return out;
}

// ---- experience ---------------------------------------------------------------------------------

int PlayerData::ExperienceToNextLevel() const { return rules::AccountLevelExp(level, kMaxLevel); }

std::int64_t PlayerData::GainExperience(int amount) {
    if (level > kMaxLevel - 1) return 0;
    exp = ToInt(std::clamp<std::int64_t>(static_cast<std::int64_t>(exp) + amount, 0, kMaxExp));
    return CheckLevelUp();
}

std::int64_t PlayerData::CheckLevelUp() {
    std::int64_t sum = 0;
    level = std::clamp(level, 1, kMaxLevel);  // at most 14 level-ups per call
    while (exp >= ExperienceToNextLevel()) {
        exp -= ExperienceToNextLevel();
        level += 1;
        const std::int64_t reward = rules::LevelUpReward(level);
        GainGems(reward);
        sum += reward;
        if (level > kMaxLevel - 1) {
            level = kMaxLevel;
            exp = 0;
            break;
        }
    }
    return sum;
}

// ---- abandoned match ------------------------------------------------------------------------------

bool PlayerData::SettleAbandonedMatch() {
    if (!match_in_progress) return false;
    if (running_opponent_card_attack <= 0) running_opponent_card_attack = 1;
    if (running_opponent_card_score <= 0) running_opponent_card_score = 1;
    match_in_progress = false;
    RecordMatch(0, false);
    SettleMatchGold(false, running_opponent_hit_points, running_opponent_card_attack, running_opponent_card_score, running_gold_earned, running_channel);
    Save();
    return true;
}

// ---- time -------------------------------------------------------------------------------------------

std::int64_t PlayerData::NowTicks() {
    using namespace std::chrono;
    using Ticks = duration<std::int64_t, std::ratio<1, kTicksPerSecond>>;
    // Ticks from 0001-01-01 to the Unix epoch.
    constexpr std::int64_t kEpoch =
        duration_cast<Ticks>(sys_days{year{1970} / January / 1} - sys_days{year{1} / January / 1}).count();
    static_assert(kEpoch == 621'355'968'000'000'000);

    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);  // tm_gmtoff: the local offset from UTC now, in seconds
    // Local wall-clock time in ticks since year 1. The offset is added in the same unit,
    // 10,000,000 per second, so one hour east of UTC adds 36,000,000,000.
    return kEpoch + duration_cast<Ticks>(now.time_since_epoch()).count() +
           static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

void PlayerData::CreditOfflineTime(std::int64_t now) {
    const std::int64_t previous = offline_since;
    offline_since = now;
    if (now <= previous) return;
    // A wild stored stamp far in the past counts as a very long absence.
    std::int64_t elapsed = 0;
    if (__builtin_sub_overflow(now, previous, &elapsed)) elapsed = std::numeric_limits<std::int64_t>::max();
    if (free_gems_wait <= elapsed)
        free_gems_wait = 0;
    else
        free_gems_wait -= elapsed;
}

// ---- storage ------------------------------------------------------------------------------------------

std::string PlayerData::Encode() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    ForEachField(*this, [&](const char* key, const auto& v) {
        if constexpr (IsStoredNegated<std::remove_cvref_t<decltype(v)>>::value)
            j[key] = Negate(v.field);
        else
            j[key] = v;
    });
    // Invalid UTF-8 in the name is replaced rather than refused, so a save never fails.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

DecodedProfile PlayerData::Decode(std::string_view text) {
    DecodedProfile out;
    const std::string repaired = RepairText(text, out.textRepaired);
    nlohmann::json j = nlohmann::json::parse(repaired, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        out.error = "not JSON";
        return out;
    }
    if (!j.is_object()) {
        out.error = "not a JSON object";
        return out;
    }
    PlayerData p;
    int known = 0;
    ForEachField(p, [&](const char* key, auto&& v) {
        auto it = j.find(key);
        if (it == j.end()) return;
        ++known;
        if (!ReadMember(*it, v)) out.badMembers.emplace_back(key);
    });
    out.noKnownMembers = known == 0;
    ClampToRanges(p, out.clamped);
    out.data = std::move(p);
    return out;
}

void PlayerData::Save() {
    offline_since = NowTicks();
    SettingsStore* store = outlets.store;
    if (!store) return;
    store->SetString(kStoreKey, Encode());
    store->Flush();
}

PlayerData::LoadReport PlayerData::LoadOrCreate(ProfileOutlets outlets, std::unique_ptr<PlayerData>& profile) {
    LoadReport report;
    SettingsStore* store = outlets.store;
    Log* log = outlets.log;
    const std::string text = store ? store->GetString(kStoreKey) : std::string();
    if (text.empty()) {
        profile = std::make_unique<PlayerData>();
        profile->Bind(std::move(outlets));
        profile->Save();
        return report;
    }
    DecodedProfile d = Decode(text);
    auto join = [](const std::vector<std::string>& keys) {
        std::string names;
        for (const auto& k : keys) names += (names.empty() ? "" : ", ") + k;
        return names;
    };
    if (!d.data) {
        report.keptUnder = KeepUnreadable(store, text);
        report.problem = "stored profile is unreadable (" + d.error + "); kept under \"" + report.keptUnder +
                         "\", a new profile is started";
    } else {
        std::vector<std::string> found;
        if (d.noKnownMembers) found.push_back("it holds no member of the record, a new profile is started");
        if (d.textRepaired) found.push_back("bad characters replaced by U+FFFD");
        if (!d.badMembers.empty()) found.push_back("unreadable " + join(d.badMembers) + " replaced by new-profile values");
        if (!d.clamped.empty())
            found.push_back("out-of-range or inconsistent " + join(d.clamped) + " brought into range");
        if (!found.empty()) {
            report.keptUnder = KeepUnreadable(store, text);
            report.problem = "stored profile: " + join(found) + "; record kept under \"" + report.keptUnder + "\"";
        }
    }
    if (!report.problem.empty() && log) log->Error(report.problem);
    profile = std::make_unique<PlayerData>(d.data ? std::move(*d.data) : PlayerData{});
    profile->Bind(std::move(outlets));
    if (profile->gold < 0) profile->gold = 0;
    profile->CreditOfflineTime(NowTicks());
    // The repaired record replaces the stored one at once, so the next start finds it sound
    // (the original is kept).
    if (!report.problem.empty()) profile->Save();
    return report;
}

}  // namespace hd
