/*
 * Cleans, merges and filters lists of player names, and ties them to the settings store and a
 * cloud transaction. ReadNameList is the one gate for stored data: the cloud node and the locally
 * kept former names both pass through it. RegisterName snapshots the profile's own names, lets
 * AddName edit the node inside the transaction, then filters the resulting list through
 * OpponentNames into the context. The handler and the report share one Registration, which carries
 * the handler's problem lines to the log.
 */
#include "services/name_registry.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/cloud/cloud_client.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"
#include "rules/player_name.h"
#include "services/app_context.h"

namespace hd::names {

using nlohmann::json;

namespace {

// Longest entry taken, in bytes, before cleaning: a name of kMaxPlayerNameLength
// characters of four bytes each.
constexpr std::size_t kMaxNameBytes = 4 * rules::kMaxPlayerNameLength;

}  // namespace

// A missing or null node, or an object without "Names", is an ordinary empty list and adds no
// problem; only a wrong type does. Duplicates are kept.
std::vector<std::string> ReadNameList(const std::optional<json>& node, std::vector<std::string>& problems) {
    std::vector<std::string> list;
    if (!node || node->is_null()) return list;
    if (!node->is_object()) {
        problems.push_back("name list node is not an object");
        return list;
    }
    const auto names = node->find("Names");
    if (names == node->end()) return list;
    if (!names->is_array()) {
        problems.push_back("Names is not a list");
        return list;
    }
    std::size_t dropped = 0;
    for (const json& entry : *names) {
        // The byte size is tested first, so characters are counted only in strings of bounded
        // length.
        if (!entry.is_string() || entry.get_ref<const std::string&>().size() > kMaxNameBytes ||
            rules::CharacterCount(entry.get_ref<const std::string&>()) > rules::kMaxPlayerNameLength) {
            ++dropped;
            continue;
        }
        std::string name = rules::CleanPlayerName(entry.get_ref<const std::string&>());
        if (name.empty()) {
            ++dropped;
            continue;
        }
        list.push_back(std::move(name));
    }
    if (dropped > 0) problems.push_back(fmt::format("{} entries of Names dropped (no text, too long or empty)", dropped));
    // Cuts from the front, where the oldest names are: of 103 valid names the first 3 go. Dropped
    // entries don't count towards the limit.
    if (list.size() > kMaxNames) {
        problems.push_back(fmt::format("Names holds {} names: the newest {} kept", list.size(), kMaxNames));
        list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(kMaxNames));
    }
    return list;
}

// A name already listed keeps its place and does not become the newest.
std::vector<std::string> AddName(std::optional<json>& node, const std::string& name, std::vector<std::string>& problems) {
    std::vector<std::string> list = ReadNameList(node, problems);
    const std::string own = rules::CleanPlayerName(name);
    if (!own.empty() && std::find(list.begin(), list.end(), own) == list.end()) {
        // ReadNameList returns at most kMaxNames, so removing one entry always makes enough room.
        if (list.size() >= kMaxNames) list.erase(list.begin());
        list.push_back(own);
    }
    // An existing object is kept, so its keys other than "Names" survive the rewrite.
    if (!node || !node->is_object()) node = json::object();
    (*node)["Names"] = list;
    return list;
}

std::vector<std::string> OpponentNames(std::vector<std::string> list, const std::vector<std::string>& own) {
    std::vector<std::string> cleanOwn;
    for (const std::string& n : own) cleanOwn.push_back(rules::CleanPlayerName(n));
    std::erase_if(list, [&](const std::string& n) {
        return std::find(cleanOwn.begin(), cleanOwn.end(), rules::CleanPlayerName(n)) != cleanOwn.end();
    });
    return list;
}

}  // namespace hd::names

namespace hd {

namespace {

// What the transaction's handler leaves for its report (the handler runs on the cloud
// client's worker; the report on the main thread, after it).
struct Registration {
    std::vector<std::string> names;
    std::vector<std::string> problems;
};

}  // namespace

using nlohmann::json;

std::vector<std::string> FormerNames(const AppContext& context) {
    const SettingsStore* store = context.settings();
    if (!store) return {};
    // Stored by this program, but read as outside input all the same.
    std::vector<std::string> problems;
    // With exceptions off, text that does not parse gives a discarded value, which is no array and
    // so ends as an empty list below.
    const json stored = json::parse(store->GetString(names::kFormerNamesKey), nullptr, false);
    return names::ReadNameList(json{{"Names", stored.is_array() ? stored : json::array()}}, problems);
}

void RememberFormerName(AppContext& context, const std::string& name) {
    SettingsStore* store = context.settings();
    const std::string clean = rules::CleanPlayerName(name);
    if (!store || clean.empty()) return;
    std::vector<std::string> former = FormerNames(context);
    // Erasing before appending keeps each name once and makes a repeated one the newest: A, B, C
    // with A remembered again becomes B, C, A.
    std::erase(former, clean);
    former.push_back(clean);
    if (former.size() > names::kMaxNames) former.erase(former.begin());
    store->SetString(names::kFormerNamesKey, json(former).dump());
}

void RegisterName(AppContext& context) {
    cloud::CloudClient* client = context.cloud.get();
    if (!client || !context.profile) return;
    const std::string name = rules::CleanPlayerName(context.profile->name);
    if (name.empty()) return;
    // Taken now and moved into the report, so the filter uses the names known when the
    // registration began.
    std::vector<std::string> own = FormerNames(context);
    own.push_back(name);
    auto registration = std::make_shared<Registration>();
    cloud::Change change;
    change.operation = "register_name";
    change.argument = {{"name", name}};
    change.apply = [name, registration](std::optional<nlohmann::json>& node) {
        // Cleared on entry so that a repeated run of the handler does not log the same problems
        // twice.
        registration->problems.clear();
        // The whole node is compared, so a listed name still counts as a change when reading
        // dropped or cleaned another entry.
        const std::optional<nlohmann::json> before = node;
        registration->names = names::AddName(node, name, registration->problems);
        return node != before;  // a name listed already changes nothing
    };
    client->Transact(names::kNamesPath, std::move(change), [&context, registration, own = std::move(own)](cloud::TransactionReport report) {
        Engine* engine = context.engine();
        for (const std::string& p : registration->problems)
            if (engine) engine->log().Write(std::string(names::kNamesPath) + ": " + p);
        // An aborted transaction is no failure here: it goes on to refresh the opponents' names
        // from the reported value.
        if (!report.committed && !report.aborted) {
            if (engine) engine->log().Write("name not registered: " + report.error);
            return;
        }
        // The list as the store holds it afterwards (on a store that ran the change
        // itself, the handler never ran here).
        std::vector<std::string> problems;
        context.texts.opponentNames = names::OpponentNames(names::ReadNameList(report.value, problems), own);
        if (engine) engine->log().Write("Name Registered");
        // The leaderboard row shows the name the player has now.
        if (context.sendLeaderBoardScore && context.profile && context.profile->best_payout > 0)
            context.sendLeaderBoardScore(context.profile->best_payout, 0);
    });
}

}  // namespace hd
