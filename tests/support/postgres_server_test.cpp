// The throwaway server the PostgreSQL tests share: reachable only through its own socket
// and only with the owner's password.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "support/postgres_server.h"

namespace hd::test {
namespace {

using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// PQfinish is needed even after a failed connection, so the deleter also covers the refused login
// below.
Connection Connect(const std::string& location) { return {PQconnectdb(location.c_str()), &PQfinish}; }

std::string Setting(PGconn* conn, const char* name) {
    const char* params[] = {name};
    PGresult* result = PQexecParams(conn, "SELECT current_setting($1)", 1, nullptr, params, nullptr, nullptr, 0);
    // "(failed)" keeps a failed query apart from an empty value, which is what the test expects of
    // listen_addresses.
    std::string value = PQresultStatus(result) == PGRES_TUPLES_OK ? PQgetvalue(result, 0, 0) : "(failed)";
    PQclear(result);
    return value;
}

TEST(PostgresServerTest, ListensOnlyOnItsSocketAndOnlyForTheOwnersPassword) {
    PostgresServer& server = SharedPostgres();
    Connection owner = Connect(server.Location());
    // Stops the test here, since the settings can only be read over a working connection.
    ASSERT_EQ(PQstatus(owner.get()), CONNECTION_OK) << PQerrorMessage(owner.get());
    EXPECT_EQ(Setting(owner.get(), "listen_addresses"), "");
    EXPECT_EQ(Setting(owner.get(), "unix_socket_directories"), server.folder().string());
    EXPECT_EQ(Setting(owner.get(), "port"), std::to_string(server.port()));
    EXPECT_EQ(std::string(PQdb(owner.get())), "handduel");

    // Only the password differs from the login above. Checking the message shows that the password
    // was refused, rather than the server being out of reach.
    Connection wrong = Connect(server.Location("handduel_owner", "not-the-password"));
    EXPECT_NE(PQstatus(wrong.get()), CONNECTION_OK);
    EXPECT_NE(std::string(PQerrorMessage(wrong.get())).find("password authentication failed"), std::string::npos)
        << PQerrorMessage(wrong.get());
}

TEST(PostgresServerTest, MissingServerProgramsAreNamedInTheError) {
    const char* before = std::getenv("HANDDUEL_POSTGRES_BINDIR");
    // setenv may invalidate the pointer getenv returned, so the value is copied first.
    const std::string saved = before ? before : "";
    ::setenv("HANDDUEL_POSTGRES_BINDIR", "/nonexistent/bin", 1);
    // The checks inside do not end the test early, so the variable is restored whether they pass
    // or fail.
    try {
        FindPostgresPrograms();
        ADD_FAILURE() << "no error for a folder without the server's programs";
    } catch (const PostgresServerError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/bin holds no initdb"), std::string::npos) << e.what();
    }
    // Unset and empty are restored as they were; a server started later in this process reads the
    // variable again.
    if (before) ::setenv("HANDDUEL_POSTGRES_BINDIR", saved.c_str(), 1);
    else ::unsetenv("HANDDUEL_POSTGRES_BINDIR");
}

}  // namespace
}  // namespace hd::test
