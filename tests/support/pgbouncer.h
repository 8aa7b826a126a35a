// A throwaway PgBouncer in front of a test PostgreSQL server: transaction pooling, a Unix
// socket in a folder of its own (no TCP), one login role, started as the server's user and
// stopped (by its process id) at the end.
#pragma once

#include <filesystem>
#include <string>

#include "support/postgres_server.h"

namespace hd::test {

struct PgBouncerOptions {
    std::string user;      // the login role clients and the pool use
    std::string password;
    std::string database = "handduel";
    int poolSize = 20;     // server connections at most
    int maxClients = 300;
};

class PgBouncer {
public:
    // Throws PostgresServerError when it cannot be started.
    PgBouncer(const PostgresServer& server, const PgBouncerOptions& options);
    ~PgBouncer();
    PgBouncer(const PgBouncer&) = delete;
    PgBouncer& operator=(const PgBouncer&) = delete;

    // The libpq location of the pooled database as the options' user.
    std::string Location() const;

private:
    void Stop() noexcept;

    const PostgresServer& server_;
    PgBouncerOptions options_;
    std::filesystem::path folder_;
    int port_ = 0;
};

// Where Debian puts the program; empty when it is not installed.
std::filesystem::path FindPgBouncer();

}  // namespace hd::test
