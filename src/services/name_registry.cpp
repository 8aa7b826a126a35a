/*
 * Maintains the shared list of player names in the cloud and takes it over as the opponents'
 * names. RegisterName starts a transaction; its handler reads and cleans the stored list, adds the
 * player and leaves names and problems in a shared record. The report then logs the problems and,
 * after a commit only, puts the names into the context's texts.
 */
#include "services/name_registry.h"

#include <algorithm>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/cloud/cloud_client.h"
#include "platform/engine.h"
#include "platform/log.h"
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

// Unusable input is never fatal: it shortens the list and adds a line to problems. A missing node
// or missing Names is simply an empty list and no problem.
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
        // The type test must come first, because get_ref throws on an entry that is not a string.
        // Bytes are checked before characters, the cheaper test first.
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
    if (list.size() > kMaxNames) {
        problems.push_back(fmt::format("Names holds {} names: the newest {} kept", list.size(), kMaxNames));
        // New names are appended, so the oldest stand in front and are the ones cut. With three
        // names too many, the first three go.
        list.erase(list.begin(), list.end() - static_cast<std::ptrdiff_t>(kMaxNames));
    }
    return list;
}

std::vector<std::string> AddName(std::optional<json>& node, const std::string& name, std::vector<std::string>& problems) {
    std::vector<std::string> list = ReadNameList(node, problems);
    const std::string own = rules::CleanPlayerName(name);
    // Both sides are cleaned, so the same name in another raw form is not added twice.
    if (!own.empty() && std::find(list.begin(), list.end(), own) == list.end()) {
        // Makes room for one: a full list loses its oldest name and stays at kMaxNames.
        if (list.size() >= kMaxNames) list.erase(list.begin());
        list.push_back(own);
    }
    // Only a node that is not an object is replaced; an object keeps its other fields. Names is
    // written back even when nothing was added, which stores the cleaned list.
    if (!node || !node->is_object()) node = json::object();
    (*node)["Names"] = list;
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

void RegisterName(AppContext& context) {
    cloud::CloudClient* client = context.cloud.get();
    if (!client || !context.profile) return;
    const std::string name = rules::CleanPlayerName(context.profile->AccountName);
    if (name.empty()) return;
    // Shared by both callbacks, as this function has returned by the time they run.
    auto registration = std::make_shared<Registration>();
    client->Transact(
        names::kNamesPath,
        [name, registration](std::optional<nlohmann::json>& node) {
            // Cleared on each run, so a repeated handler does not report its problems twice; the
            // names are overwritten anyway.
            registration->problems.clear();
            registration->names = names::AddName(node, name, registration->problems);
            return true;
        },
        [&context, registration](cloud::TransactionReport report) {
            Engine* engine = context.engine();
            // Logged before the outcome is checked, so a bad stored list shows up even when the
            // commit failed.
            for (const std::string& p : registration->problems)
                if (engine) engine->log().Write(std::string(names::kNamesPath) + ": " + p);
            if (!report.committed) {
                if (engine) engine->log().Write("name not registered: " + report.error);
                return;
            }
            // Replaces the whole list, the player's own name included; without a commit the
            // previous names stay.
            context.texts.enemyNames = std::move(registration->names);
            if (engine) engine->log().Write("Name Registered");
        });
}

}  // namespace hd
