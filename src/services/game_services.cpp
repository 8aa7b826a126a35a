/*
 * Keeps the leaderboard as a read, check, merge and rewrite of one cloud node. Login has to
 * succeed before a score is sent; the score then goes through a transaction whose handler merges
 * it into the node as stored at that moment. Reading and merging share ReadEntries, so both see
 * the same validated, ranked list. The cloud callbacks hold the application context and not the
 * GameServices object, which may therefore end before they run.
 */
#include "services/game_services.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "platform/cloud/cloud_client.h"
#include "platform/log.h"
#include "rules/player_name.h"
#include "services/app_context.h"

namespace hd {

using nlohmann::json;

namespace leaderboard {

namespace {

// A UTF-8 character takes at most four bytes, so a longer text cannot meet the character limit and
// is refused before its characters are counted.
constexpr std::size_t kMaxNameBytes = 4 * rules::kMaxPlayerNameLength;
// Entries read from one node at most: a node far larger is not worth reading whole.
constexpr std::size_t kMaxStoredEntries = 4 * kLeaderboardSize;

std::optional<LeaderboardEntry> ReadEntry(const json& entry) {
    if (!entry.is_object()) return std::nullopt;
    const auto name = entry.find("Name");
    const auto score = entry.find("Score");
    if (name == entry.end() || score == entry.end() || !name->is_string()) return std::nullopt;
    const std::string& raw = name->get_ref<const std::string&>();
    if (raw.size() > kMaxNameBytes || rules::CharacterCount(raw) > rules::kMaxPlayerNameLength) return std::nullopt;
    // The cleaned form is stored, because MergeScore compares it with the player's equally cleaned
    // name.
    std::string clean = rules::CleanPlayerName(raw);
    if (clean.empty()) return std::nullopt;
    std::int64_t value = 0;
    // The library reports unsigned numbers as integers too, hence the second test. Unsigned values
    // are compared with INT64_MAX before the cast: 9223372036854775808 is refused instead of
    // turning negative. Fractions such as 12.5 match neither branch.
    if (score->is_number_integer() && !score->is_number_unsigned())
        value = score->get<std::int64_t>();
    else if (score->is_number_unsigned() &&
             score->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX))
        value = static_cast<std::int64_t>(score->get<std::uint64_t>());
    else
        return std::nullopt;
    if (value <= 0) return std::nullopt;
    return LeaderboardEntry{std::move(clean), value};
}

// Writes these two fields only; anything else the stored node held is gone after a merge.
json Encode(const std::vector<LeaderboardEntry>& entries) {
    json list = json::array();
    for (const LeaderboardEntry& e : entries) list.push_back({{"Name", e.name}, {"Score", e.score}});
    return json{{"Scores", std::move(list)}};
}

void Rank(std::vector<LeaderboardEntry>& entries) {
    // Highest first; equal scores by name, so every reader sees one order.
    std::stable_sort(entries.begin(), entries.end(), [](const LeaderboardEntry& a, const LeaderboardEntry& b) {
        return a.score != b.score ? a.score > b.score : a.name < b.name;
    });
    // The list is sorted by now, so the first entry of a name is its best: A 50, B 40, A 30
    // becomes A 50, B 40.
    std::vector<LeaderboardEntry> best;
    for (LeaderboardEntry& e : entries) {
        if (std::any_of(best.begin(), best.end(), [&](const LeaderboardEntry& b) { return b.name == e.name; })) continue;
        // Moving empties the source entry, which is not read again; later names are compared with
        // those in best.
        best.push_back(std::move(e));
        if (best.size() == kLeaderboardSize) break;
    }
    entries = std::move(best);
}

}  // namespace

std::string NodePath(const std::string& id) {
    // Together with the character check this keeps the id to one path segment: "best-1" passes,
    // "a/b" gives an empty path, which the callers treat as having no leaderboard.
    if (id.empty() || id.size() > 64) return {};
    for (const char ch : id)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_'))
            return {};
    return "Leaderboards/" + id;
}

std::vector<LeaderboardEntry> ReadEntries(const std::optional<json>& node, std::size_t* dropped) {
    std::vector<LeaderboardEntry> entries;
    std::size_t bad = 0;
    // An absent or null node, or an object without Scores, is an empty leaderboard and counts
    // nothing as dropped; a value of the wrong type counts as one.
    if (node && node->is_object()) {
        const auto scores = node->find("Scores");
        if (scores != node->end() && scores->is_array()) {
            std::size_t seen = 0;
            for (const json& entry : *scores) {
                // The limit is 4 * 100 = 400: of 450 entries the last 50 are counted as dropped
                // without being examined.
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
    // Duplicates and entries below the last place go here and are not added to the dropped count.
    Rank(entries);
    if (dropped) *dropped = bad;
    return entries;
}

bool MergeScore(std::optional<json>& node, const std::string& name, std::int64_t score) {
    const std::string own = rules::CleanPlayerName(name);
    if (own.empty() || score <= 0) return false;
    std::vector<LeaderboardEntry> entries = ReadEntries(node);
    const auto mine = std::find_if(entries.begin(), entries.end(), [&](const LeaderboardEntry& e) { return e.name == own; });
    if (mine != entries.end()) {
        // An equal score is no improvement, so the node is left unwritten.
        if (mine->score >= score) return false;
        mine->score = score;
    } else {
        // The list is ranked, so back() is the lowest. On a full board ending at 500, a new name
        // with 500 is refused; with 501 the list grows to 101 for a moment and Rank cuts the last.
        if (entries.size() == kLeaderboardSize && entries.back().score >= score) return false;
        entries.push_back({own, score});
    }
    // A raised score may have to move up, and an appended one stands at the end until sorted.
    Rank(entries);
    node = Encode(entries);
    return true;
}

}  // namespace leaderboard

bool GameServices::Login() {
    if (isLogin_) return true;
    Engine* engine = context_.engine();
    if (context_.profile && !rules::CleanPlayerName(context_.profile->AccountName).empty()) {
        // Set before the send below, which drops scores while not signed in. Later logins return
        // at the top and do not send again.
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
    if (!isLogin_ || !context_.profile) return;
    const std::string path = leaderboard::NodePath(context_.services.leaderboard);
    cloud::CloudClient* client = context_.cloud.get();
    if (path.empty() || !client) {
        if (engine) engine->log().Write("leaderboard: no score sent (no cloud database or a bad leaderboard identifier)");
        return;
    }
    // Copied on this thread, since the handler runs on the cloud client's worker and must not
    // touch the profile.
    const std::string name = context_.profile->AccountName;
    // An aborted transaction passes without a log line; only a commit or an error is written.
    client->Transact(
        path, [name, score](std::optional<json>& node) { return leaderboard::MergeScore(node, name, score); },
        [&context = context_, score](cloud::TransactionReport report) {
            Engine* e = context.engine();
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
        // Here `done` runs before this function returns, not in a later frame, so the caller's
        // state must be ready before the call.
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
        if (dropped > 0)
            if (Engine* e = context.engine()) e->log().Write(fmt::format("leaderboard: {} malformed entries ignored", dropped));
        // An empty leaderboard also arrives with true; false is kept for a failed read.
        done(true, std::move(entries));
    });
}

}  // namespace hd
