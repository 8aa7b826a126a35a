#include "profile/player_data.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/global.h"
#include "platform/engine.h"
#include "platform/settings_store.h"

namespace hd {

namespace {

Log* EngineLog() { return Global::engine ? &Global::engine->log() : nullptr; }
SettingsStore* Store() { return Global::engine ? Global::engine->settings() : nullptr; }

// Every field of the record with its key, in record order. `P` is PlayerData or
// const PlayerData.
template <class P, class F>
void ForEachField(P& p, F&& f) {
    f("g_rank", p.g_rank);
    f("rank", p.rank);
    f("mmr", p.mmr);
    f("matches", p.matches);
    f("wins", p.wins);
    f("losses", p.losses);
    f("max_rank", p.max_rank);
    f("placement", p.placement);
    f("playtime", p.playtime);
    f("totalplaytime", p.totalplaytime);
    f("money", p.money);
    f("yenom", p.yenom);
    f("elo", p.elo);
    f("level", p.level);
    f("exp", p.exp);
    f("bPlaying", p.bPlaying);
    f("nPlaying_gold", p.nPlaying_gold);
    f("nPlaying_cardScore", p.nPlaying_cardScore);
    f("nPlaying_cardAttack", p.nPlaying_cardAttack);
    f("nPlaying_oppHP", p.nPlaying_oppHP);
    f("nBet_Level", p.nBet_Level);
    f("total_gold", p.total_gold);
    f("nHighestStage", p.nHighestStage);
    f("nHighestCardTier", p.nHighestCardTier);
    f("AccountName", p.AccountName);
    f("bCompleteTutorial", p.bCompleteTutorial);
    f("hplevel", p.hplevel);
    f("FreeGemCooltime", p.FreeGemCooltime);
    f("offlineTime", p.offlineTime);
}

// Reads one member into `out`; false (out unchanged) when the value has the wrong type
// or does not fit.
template <class T>
bool ReadMember(const nlohmann::json& v, T& out) {
    if constexpr (std::is_same_v<T, bool>) {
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

// A free settings key for a record that could not be read: "player.corrupt", then
// "player.corrupt.2", "player.corrupt.3", …
std::string FreeCorruptKey(const SettingsStore& store) {
    std::string key = std::string(PlayerData::kStoreKey) + ".corrupt";
    if (!store.HasKey(key)) return key;
    for (int i = 2;; ++i) {
        std::string k = key + "." + std::to_string(i);
        if (!store.HasKey(k)) return k;
    }
}

std::string KeepUnreadable(const std::string& text) {
    SettingsStore* store = Store();
    if (!store) return {};
    std::string key = FreeCorruptKey(*store);
    store->SetString(key, text);
    store->Flush();
    return key;
}

}  // namespace

// ---- currencies -----------------------------------------------------------------------------

void PlayerData::Gain(std::int64_t amount) {
    playtime -= amount;
    Save();
}

void PlayerData::Spend(std::int64_t amount) {
    playtime = -std::max<std::int64_t>(Gold() - amount, 0);
    Save();
}

void PlayerData::Gain_Elo(std::int64_t amount) {
    elo -= amount;
    Save();
}

void PlayerData::Spend_Elo(std::int64_t amount) {
    elo += amount;
    Save();
}

// ---- rank and match results ---------------------------------------------------------------------

int PlayerData::GetRankRange() const {
    if (rank <= 5) return 1;
    if (rank >= 26) return 6;
    return (rank - 1) / 5 + 1;
}

void PlayerData::RecordMatch(int enemy_rank, bool result) {
    if (placement < kPlacementMatches) placement += 1;
    if (result)
        wins += 1;
    else
        losses += 1;
    matches += 1;
    // Single precision, step by step, as the rating has always been computed.
    float d = static_cast<float>(static_cast<std::int64_t>(enemy_rank) + mmr) * 0.5f;
    d = d - static_cast<float>(mmr);
    d = d * 0.1725f;
    d = (result ? 77.f : -77.f) + d;
    mmr += static_cast<int>(std::trunc(d));
    rank = std::max(1, mmr / 80 + 1);
    if (rank > max_rank) max_rank = rank;
}

PlayerData::Payout PlayerData::UpdateMoney(bool result, int hp, int opp_cardattack, int opp_cardscore, int gain,
                                           int bet_level) {
    if (bet_level < 0 || bet_level >= Global::kChannels) {
        if (Log* log = EngineLog())
            log->Error("match payout: channel " + std::to_string(bet_level) + " does not exist, channel " +
                       std::to_string(std::clamp(bet_level, 0, Global::kChannels - 1)) + " used");
        bet_level = std::clamp(bet_level, 0, Global::kChannels - 1);
    }
    const int score = std::max(opp_cardscore, 1);
    const int attack = std::max(opp_cardattack, 1);
    const int V0 = Global::value[static_cast<std::size_t>(bet_level)][0];
    const int V1 = Global::value[static_cast<std::size_t>(bet_level)][1];

    const float L = static_cast<float>(level - 1) * 0.02f + 1.f;
    // Left to right in single precision.
    float P = static_cast<float>(hp) * 0.1f;
    P = P * static_cast<float>(score);
    P = P * static_cast<float>(attack);
    P = P * 0.1f;
    P = P * static_cast<float>(V0);
    P = P * 0.2f;
    P = P * static_cast<float>(gain);
    P = P * 0.1f;
    const auto base = static_cast<std::int64_t>(std::trunc(static_cast<float>(V1) * 0.1f));

    Payout out;
    out.score = score;
    out.attack = attack;
    if (result) {
        out.amount = static_cast<std::int64_t>(std::trunc(L * P)) + base;
        if (out.amount > totalplaytime) {
            totalplaytime = out.amount;
            if (Global::sendLeaderBoardScore) Global::sendLeaderBoardScore(out.amount, 0);
        }
        Gain(out.amount);
    } else {
        out.amount = static_cast<std::int64_t>(std::trunc((2.f - L) * P)) + base;
        Spend(out.amount);
    }
    if (Log* log = EngineLog()) log->Write("match payout : " + std::to_string(out.amount));
    return out;
}

// ---- experience ---------------------------------------------------------------------------------

int PlayerData::NeedEXP() const {
    // The power is taken of the single-precision 1.1 and rounded to single precision.
    const auto power = static_cast<float>(std::pow(static_cast<double>(1.1f), level - 1));
    return static_cast<int>(std::trunc(power * static_cast<float>(30 * level)));
}

std::int64_t PlayerData::GetEXP(int amount) {
    if (level > kMaxLevel - 1) return 0;
    exp += amount;
    return CheckLevelUp();
}

std::int64_t PlayerData::CheckLevelUp() {
    std::int64_t sum = 0;
    while (exp >= NeedEXP()) {
        exp -= NeedEXP();
        level += 1;
        const std::int64_t reward = level * 10 + 10;
        Gain_Elo(reward);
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
    if (!bPlaying) return false;
    if (nPlaying_cardAttack <= 0) nPlaying_cardAttack = 1;
    if (nPlaying_cardScore <= 0) nPlaying_cardScore = 1;
    bPlaying = false;
    RecordMatch(Global::enemy_mmr, false);
    UpdateMoney(false, nPlaying_oppHP, nPlaying_cardAttack, nPlaying_cardScore, nPlaying_gold, nBet_Level);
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
    return kEpoch + duration_cast<Ticks>(now.time_since_epoch()).count() +
           static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

void PlayerData::CreditOfflineTime(std::int64_t now) {
    const std::int64_t previous = offlineTime;
    offlineTime = now;
    if (now <= previous) return;
    // A wild stored stamp far in the past counts as a very long absence.
    std::int64_t elapsed = 0;
    if (__builtin_sub_overflow(now, previous, &elapsed)) elapsed = std::numeric_limits<std::int64_t>::max();
    if (FreeGemCooltime <= elapsed)
        FreeGemCooltime = 0;
    else
        FreeGemCooltime -= elapsed;
}

// ---- storage ------------------------------------------------------------------------------------------

std::string PlayerData::Encode() const {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    ForEachField(*this, [&](const char* key, const auto& v) { j[key] = v; });
    // Invalid UTF-8 in the name is replaced rather than refused, so a save never fails.
    return j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

DecodedProfile PlayerData::Decode(std::string_view text) {
    DecodedProfile out;
    nlohmann::json j = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) {
        out.error = "not JSON";
        return out;
    }
    if (!j.is_object()) {
        out.error = "not a JSON object";
        return out;
    }
    PlayerData p;
    ForEachField(p, [&](const char* key, auto& v) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!ReadMember(*it, v)) out.badMembers.emplace_back(key);
    });
    out.data = std::move(p);
    return out;
}

void PlayerData::Save() {
    offlineTime = NowTicks();
    SettingsStore* store = Store();
    if (!store) return;
    store->SetString(kStoreKey, Encode());
    store->Flush();
}

void PlayerData::LoadOrCreate() {
    SettingsStore* store = Store();
    const std::string text = store ? store->GetString(kStoreKey) : std::string();
    if (text.empty()) {
        Global::pData = std::make_unique<PlayerData>();
        Global::pData->Save();
        return;
    }
    DecodedProfile d = Decode(text);
    if (!d.data) {
        const std::string kept = KeepUnreadable(text);
        if (Log* log = EngineLog())
            log->Error("stored profile is unreadable (" + d.error + "); kept under \"" + kept +
                       "\", a new profile is started");
        Global::pData = std::make_unique<PlayerData>();
        Global::pData->Save();
        return;
    }
    if (!d.badMembers.empty()) {
        const std::string kept = KeepUnreadable(text);
        std::string names;
        for (const auto& k : d.badMembers) names += (names.empty() ? "" : ", ") + k;
        if (Log* log = EngineLog())
            log->Error("stored profile: unreadable " + names + " replaced by new-profile values; record kept under \"" +
                       kept + "\"");
    }
    Global::pData = std::make_unique<PlayerData>(std::move(*d.data));
    if (Global::pData->playtime > 0) Global::pData->playtime = 0;
    Global::CheckOfflineTime();
}

}  // namespace hd
