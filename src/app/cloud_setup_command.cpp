/*
 * Lays out the PostgreSQL cloud store, or prints the SQL that would do it. The limits come from
 * the game's own constants and are gathered into one StoreRules, which both ways use, so a printed
 * script and a direct set-up carry the same bounds. The command returns 0 when done, 1 when the
 * store reports an error and 2 for a location that is not a PostgreSQL URL.
 */
#include "app/cloud_setup_command.h"

#include <ostream>

#include "opponent/collective_deck.h"
#include "platform/cloud/cloud_backend.h"
#include "rules/player_name.h"
#include "services/game_services.h"
#include "services/name_registry.h"

namespace hd {

cloud::StoreRules GameStoreRules() {
    cloud::StoreRules rules;
    // The bound grows with the stage until every position allows the top rank.
    for (int stage = 1; stage <= statistics::kMaxStages; ++stage) {
        std::array<float, 7> row{};
        bool top = true;
        for (int i = 0; i < statistics::kPositions; ++i) {
            row[static_cast<std::size_t>(i)] = static_cast<float>(statistics::PlausibleRank(stage, i));
            // Stays true only while every position of this stage has reached kMaxRank; one lower
            // position keeps the table growing.
            top = top && row[static_cast<std::size_t>(i)] >= statistics::kMaxRank;
        }
        // Stored before the test for stopping, so the first stage that allows the top rank
        // everywhere is the table's last row.
        rules.maxRank.push_back(row);
        if (top) break;
    }
    rules.maxHigh = statistics::kMaxHigh;
    rules.maxCount = statistics::kMaxCount;
    rules.maxMergeWeight = statistics::kMaxMergeWeight;
    rules.maxStages = statistics::kMaxStages;
    rules.maxScore = leaderboard::kMaxScore;
    rules.maxNameCharacters = static_cast<int>(rules::kMaxPlayerNameLength);
    rules.maxNames = static_cast<int>(names::kMaxNames);
    rules.leaderboardSize = static_cast<int>(kLeaderboardSize);
    return rules;
}

int RunCloudSetupCommand(const std::string& location, bool printSql, std::ostream& out, std::ostream& err) {
    if (printSql) {
        // Printing comes before the URL check because it needs no store. The transaction makes the
        // script take effect as a whole or not at all.
        out << "BEGIN;\n" << cloud::PostgresSetupSql(GameStoreRules()) << "COMMIT;\n";
        return 0;
    }
    if (location.rfind("postgresql://", 0) != 0 && location.rfind("postgres://", 0) != 0) {
        err << "handduel cloud-setup: expected a postgresql:// URL (the SQLite store lays itself out)\n";
        return 2;
    }
    try {
        cloud::SetUpPostgresStore(location, GameStoreRules());
    } catch (const cloud::BackendError& e) {
        err << "handduel cloud-setup: " << e.what() << "\n";
        return 1;
    }
    out << "cloud store " << cloud::RedactedLocation(location)
        << " set up; the game logs in as a member of the role " << cloud::kGameRole << "\n";
    return 0;
}

}  // namespace hd
