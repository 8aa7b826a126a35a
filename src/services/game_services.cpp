/*
 * Keeps a shared leaderboard in one cloud database node and connects it to the profile's player
 * name and best payout. Stored entries are checked one by one, ranked and cut to the table size,
 * both when the table is read and when a score is merged into it. Login must succeed before
 * SendLeaderBoardScore sends anything; a score then travels as a Change whose apply function,
 * MergeScore, edits the node inside a transaction. ReadLeaderBoard needs no login and hands the
 * ranked names and scores to its callback.
 */
#include "services/game_services.h"

#include <algorithm>
#include <memory>
#include <random>

#include <fmt/format.h>

#include "platform/cloud/cloud_client.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "rules/player_name.h"
#include "services/app_context.h"

namespace hd {

using nlohmann::json;

namespace leaderboard {

namespace {

// One code point takes at most four bytes in UTF-8, so a name with more bytes than this is too
// long and can be refused before its characters are counted.
constexpr std::size_t kMaxNameBytes = 4 * rules::kMaxPlayerNameLength;
// Entries read from one node at most: a node far larger is not worth reading whole.
constexpr std::size_t kMaxStoredEntries = 4 * kLeaderboardSize;

// A name as stored: already clean, of some length.
bool IsStoredName(const std::string& name) {
    // The comparison with CleanPlayerName accepts a name only if cleaning would leave it
    // unchanged; stored names are refused, not repaired.
    return !name.empty() && name.size() <= kMaxNameBytes &&
           rules::CharacterCount(name) <= rules::kMaxPlayerNameLength && rules::CleanPlayerName(name) == name;
}

std::optional<StoredEntry> ReadEntry(const json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto id = entry.find("Id");
    const auto name = entry.find("Name");
    const auto score = entry.find("Score");
    if (id == entry.end() || name == entry.end() || score == entry.end() || !id->is_string() || !name->is_string())
        return std::nullopt;
    if (!IsPlayerId(id->get_ref<const std::string&>()) || !IsStoredName(name->get_ref<const std::string&>()))
        return std::nullopt;
    std::int64_t value = 0;
    // The JSON library keeps a parsed 500 as unsigned and -5 as signed, so both kinds are handled.
    // The unsigned value is compared with kMaxScore before the cast, since a huge one could turn
    // negative. A fraction such as 500.0 is neither kind and is refused.
    if (score->is_number_integer() && !score->is_number_unsigned())
        value = score->get<std::int64_t>();
    else if (score->is_number_unsigned() && score->get<std::uint64_t>() <= static_cast<std::uint64_t>(kMaxScore))
        value = static_cast<std::int64_t>(score->get<std::uint64_t>());
    else
        return std::nullopt;
    if (value <= 0 || value > kMaxScore) return std::nullopt;
    return StoredEntry{id->get<std::string>(), name->get<std::string>(), value};
}

std::vector<StoredEntry> ReadStored(const std::optional<json>& node, std::size_t* dropped) {
    std::vector<StoredEntry> entries;
    std::size_t bad = 0;
    // An absent or null node is an empty leaderboard and counts nothing as dropped; a node of
    // another type, or a "Scores" that is not an array, counts as one.
    if (node && node->is_object()) {
        const auto scores = node->find("Scores");
        if (scores != node->end() && scores->is_array()) {
            std::size_t seen = 0;
            for (const json& entry : *scores) {
                // Entries past the limit are not examined, yet each still adds to the dropped
                // count.
                if (++seen > kMaxStoredEntries) {
                    ++bad;
                    continue;
                }
                if (auto e = ReadEntry(entry))
                    entries.push_back(std::move(*e));
                else
                    ++bad;
            }
        } else if (scores != node->end()) {
            ++bad;
        }
    } else if (node && !node->is_null()) {
        ++bad;
    }
    if (dropped) *dropped = bad;
    return entries;
}

// One entry per player (its best score), highest first, equal scores by name and then id,
// so every reader sees one order; the top kLeaderboardSize.
void Rank(std::vector<StoredEntry>& entries) {
    // Sorting by score first means the first entry met for an id is that player's best, so the
    // loop below can skip later ones. With A 300, B 500, A 700 the order is A 700, B 500, A 300,
    // and the last is left out.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const StoredEntry& a, const StoredEntry& b) { return a.score > b.score; });
    std::vector<StoredEntry> best;
    for (StoredEntry& e : entries)
        if (std::none_of(best.begin(), best.end(), [&](const StoredEntry& b) { return b.id == e.id; }))
            best.push_back(std::move(e));
    std::stable_sort(best.begin(), best.end(), [](const StoredEntry& a, const StoredEntry& b) {
        if (a.score != b.score) return a.score > b.score;
        return a.name != b.name ? a.name < b.name : a.id < b.id;
    });
    // The cut comes after removing duplicates and settling ties, so one player's repeated entries
    // cannot take places from others.
    if (best.size() > kLeaderboardSize) best.resize(kLeaderboardSize);
    entries = std::move(best);
}

json Encode(const std::vector<StoredEntry>& entries) {
    json list = json::array();
    for (const StoredEntry& e : entries) list.push_back({{"Id", e.id}, {"Name", e.name}, {"Score", e.score}});
    return json{{"Scores", std::move(list)}};
}

}  // namespace

bool IsPlayerId(std::string_view id) {
    return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::string NewPlayerId() {
    std::random_device random;
    std::string id;
    // Four 32-bit values of eight digits each give the 32 characters IsPlayerId demands; without
    // the zero padding a small value would make the id too short.
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", static_cast<std::uint32_t>(random()));
    return id;
}

std::string NodePath(const std::string& id) {
    if (id.empty() || id.size() > 64) return {};
    // Letters, digits, '-' and '_' only: a slash in the identifier would lead to a deeper node. An
    // empty result tells the callers that the identifier is unusable.
    for (const char ch : id)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_'))
            return {};
    return "Leaderboards/" + id;
}

std::vector<LeaderboardEntry> ReadEntries(const std::optional<json>& node, std::size_t* dropped) {
    std::vector<StoredEntry> stored = ReadStored(node, dropped);
    Rank(stored);
    std::vector<LeaderboardEntry> entries;
    for (StoredEntry& e : stored) entries.push_back({std::move(e.name), e.score});
    return entries;
}

bool MergeScore(std::optional<json>& node, const std::string& playerId, const std::string& name, std::int64_t score) {
    if (!IsPlayerId(playerId) || !IsStoredName(name) || score <= 0 || score > kMaxScore) return false;
    std::vector<StoredEntry> entries = ReadStored(node, nullptr);
    // A lower score never replaces a better one, but the name is always the new one: with 800
    // stored, submitting 500 under a new name keeps 800 and changes the name.
    std::int64_t best = score;
    for (const StoredEntry& e : entries)
        if (e.id == playerId) best = std::max(best, e.score);
    std::erase_if(entries, [&](const StoredEntry& e) { return e.id == playerId; });
    entries.push_back({playerId, name, best});
    Rank(entries);
    // The node is rebuilt from the entries that passed the checks, so a merge that writes also
    // removes malformed entries and those beyond the table size.
    json next = Encode(entries);
    // Returning false reports that nothing needs writing, for example when the score is no
    // improvement under the same name, or ranks below a full table.
    if (node && *node == next) return false;
    node = std::move(next);
    return true;
}

cloud::Change ScoreChange(const std::string& playerId, const std::string& name, std::int64_t score) {
    cloud::Change change;
    change.operation = "submit_score";
    change.argument = {{"player", playerId}, {"name", name}, {"score", score}};
    // The values are captured by copy, so the function stays valid after the caller's strings are
    // gone, and it takes the entries from the node it is given each time it runs.
    change.apply = [playerId, name, score](std::optional<json>& node) { return MergeScore(node, playerId, name, score); };
    return change;
}

std::string PlayerId(SettingsStore& store) {
    std::string id = store.GetString(kPlayerIdKey);
    // A missing or malformed stored id is replaced by a new one, and entries under another id then
    // count as another player's. The flush follows at once so that the next run finds the same id.
    if (IsPlayerId(id)) return id;
    id = NewPlayerId();
    store.SetString(kPlayerIdKey, id);
    store.Flush();
    return id;
}

}  // namespace leaderboard

bool GameServices::Login() {
    // Once signed in, further calls return here, so the best payout is resubmitted only by the
    // call that signs in. A failed call leaves the flag unset and can be repeated after a name is
    // chosen.
    if (isLogin_) return true;
    Engine* engine = context_.engine();
    if (context_.profile && !rules::CleanPlayerName(context_.profile->name).empty()) {
        isLogin_ = true;
        if (engine) engine->log().Write("game services: signed in");
        // A best payout reached before the player had a name (the tutorial match comes
        // first) was dropped then; the leaderboard keeps it only if it beats the stored one.
        if (context_.profile->best_payout > 0) SendLeaderBoardScore(context_.profile->best_payout, 0);
    } else if (engine) {
        engine->log().Write("game services: sign-in failed (no player name yet)");
    }
    return isLogin_;
}

void GameServices::SendLeaderBoardScore(std::int64_t score, int /*type*/) {
    Engine* engine = context_.engine();
    // This reads the flag Login sets, which is why Login sets it before sending the best payout.
    if (!isLogin_ || !context_.profile) return;
    const std::string path = leaderboard::NodePath(context_.services.leaderboard);
    cloud::CloudClient* client = context_.cloud.get();
    if (path.empty() || !client) {
        if (engine) engine->log().Write("leaderboard: no score sent (no cloud database or a bad leaderboard identifier)");
        return;
    }
    SettingsStore* settings = engine ? engine->settings() : nullptr;
    const std::string name = rules::CleanPlayerName(context_.profile->name);
    // The same limits as in MergeScore, tested beforehand so that a hopeless score is logged and
    // starts no transaction.
    if (!settings || name.empty() || score <= 0 || score > leaderboard::kMaxScore) {
        if (engine) engine->log().Write("leaderboard: no score sent (no settings store for the player id, no name, or a score no match pays)");
        return;
    }
    client->Transact(
        path, leaderboard::ScoreChange(leaderboard::PlayerId(*settings), name, score),
        [&context = context_, score](cloud::TransactionReport report) {
            Engine* e = context.engine();
            // The engine is looked up again because it may have been detached while the
            // transaction ran; the context itself owns the client that holds this callback.
            if (!e) return;
            if (report.committed)
                e->log().Write(fmt::format("leaderboard: score {} sent", score));
            else if (!report.aborted)
                e->log().Write("leaderboard: score not sent: " + report.error);
        });
}

void GameServices::ReadLeaderBoard(std::function<void(bool, std::vector<LeaderboardEntry>)> done) {
    const std::string path = leaderboard::NodePath(context_.services.leaderboard);
    cloud::CloudClient* client = context_.cloud.get();
    if (path.empty() || !client) {
        // Without a usable path or client, `done` runs before this function returns; otherwise it
        // runs from the client's continuation. Callers must cope with both orders.
        done(false, {});
        return;
    }
    client->Read(path, [&context = context_, done = std::move(done)](cloud::ReadResult result) {
        if (!result.ok) {
            if (Engine* e = context.engine()) e->log().Write("leaderboard: not read: " + result.error);
            done(false, {});
            return;
        }
        std::size_t dropped = 0;
        std::vector<LeaderboardEntry> entries = leaderboard::ReadEntries(result.value, &dropped);
        // Malformed entries do not fail the read: they are logged and the remaining ones are still
        // delivered, possibly as an empty list with true.
        if (dropped > 0)
            if (Engine* e = context.engine()) e->log().Write(fmt::format("leaderboard: {} malformed entries ignored", dropped));
        done(true, std::move(entries));
    });
}

}  // namespace hd
