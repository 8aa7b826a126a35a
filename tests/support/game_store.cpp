/*
 * Prepares databases for the game on the shared test server. FreshGameDatabase drops and recreates
 * one through OwnerSql, builds its owner's location with DatabaseLocation and hands that to
 * SetUpGameStore. The set of finished locations is shared by the whole process and guarded by a
 * mutex.
 */
#include "support/game_store.h"

#include <libpq-fe.h>

#include <mutex>
#include <set>

#include "app/cloud_setup_command.h"
#include "platform/cloud/postgres_setup.h"
#include "support/postgres_server.h"

namespace hd::test {

void SetUpGameStore(const std::string& location) {
    static std::mutex mu;
    static std::set<std::string> done;
    std::lock_guard lock(mu);
    if (done.count(location)) return;
    // The location is recorded only after setup returns, so a setup that throws is tried again by
    // the next call.
    cloud::SetUpPostgresStore(location, GameStoreRules());
    done.insert(location);
}

std::string DatabaseLocation(const std::string& database, const std::string& user, const std::string& password) {
    std::string location = SharedPostgres().Location(user, password);
    // Location percent-encodes any @ or / in the user name and password, so the first match is the
    // database part.
    location.replace(location.find("@/handduel?"), std::string("@/handduel?").size(), "@/" + database + "?");
    return location;
}

std::string OwnerSql(const std::string& sql, const std::string& database) {
    PGconn* conn = PQconnectdb(DatabaseLocation(database).c_str());
    std::string error;
    if (PQstatus(conn) != CONNECTION_OK) {
        error = PQerrorMessage(conn);
    } else {
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
        PGresult* result = PQexec(conn, sql.c_str());
        if (PQresultStatus(result) != PGRES_COMMAND_OK && PQresultStatus(result) != PGRES_TUPLES_OK)
            error = PQerrorMessage(conn);
        PQclear(result);
    }
    PQfinish(conn);
    return error;
}

std::string FreshGameDatabase(const std::string& name, bool setUp) {
    // Connects to postgres because PostgreSQL refuses to drop the database a session is using.
    OwnerSql("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)", "postgres");
    if (std::string error = OwnerSql("CREATE DATABASE " + name, "postgres"); !error.empty())
        throw PostgresServerError("cannot create the database " + name + ": " + error);
    const std::string location = DatabaseLocation(name);
    if (setUp) SetUpGameStore(location);
    return location;
}

}  // namespace hd::test
