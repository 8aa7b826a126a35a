// A throwaway PostgreSQL server for tests and benchmarks: initdb in a new folder under /tmp,
// listening only on a Unix socket in that folder (no TCP), on a port number that was free,
// started and stopped with pg_ctl. When the process runs as root the server's programs run
// as an unprivileged user (HANDDUEL_POSTGRES_USER, else "postgres", which the Debian package
// creates), since PostgreSQL refuses to run as root.
//
// The superuser "handduel_owner" logs in with a random password (scram-sha-256), so the
// tests connect the way a real deployment does. Every failure throws PostgresServerError
// with what failed and the tail of the tool's output.
//
// One server serves a whole test run: CTest starts it before the tests that need it and
// stops it afterwards (the fixture tool handduel_test_postgres, which writes a state file
// named by HANDDUEL_TEST_POSTGRES); a test binary run by hand starts its own on first use
// and stops it when the run ends (SharedPostgres).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace hd::test {

class PostgresServerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder holding initdb, pg_ctl, postgres and pgbench: HANDDUEL_POSTGRES_BINDIR, else
// the newest /usr/lib/postgresql/<version>/bin (Debian), else the first folder on PATH with
// initdb and pg_ctl. Throws when there is none.
std::filesystem::path FindPostgresPrograms();

struct PostgresServerOptions {
    // Durable commits (fsync, synchronous commit). Off for tests: a throwaway server
    // needs no crash safety.
    bool durable = false;
    int maxConnections = 100;
    // Made as a streaming standby of this server (pg_basebackup), not by initdb: same
    // owner and password, read-only until promoted.
    const class PostgresServer* standbyOf = nullptr;
};

class PostgresServer {
public:
    // Creates and starts a new server. Throws PostgresServerError.
    explicit PostgresServer(const PostgresServerOptions& options = {});
    // The server a state file describes (written by SaveState), not owned: the
    // destructor leaves it running. Throws when the file cannot be read.
    static PostgresServer Attach(const std::filesystem::path& stateFile);
    PostgresServer(PostgresServer&& other) noexcept;
    PostgresServer& operator=(PostgresServer&&) = delete;
    PostgresServer(const PostgresServer&) = delete;
    // An owned server is stopped at once (no checkpoint) and its folder removed.
    ~PostgresServer();

    // The libpq URI of the database "handduel" as `user` with `password` (the owner
    // and its password when empty).
    std::string Location(const std::string& user = {}, const std::string& password = {}) const;
    const std::string& ownerPassword() const { return password_; }
    const std::filesystem::path& folder() const { return folder_; }
    int port() const { return port_; }
    const std::filesystem::path& programs() const { return programs_; }

    // Stops the server (fast shutdown: open connections are cut) and starts it again on
    // the same folder and port; for fault tests. Throws PostgresServerError.
    void StopServer();
    void StartServer();
    // Whether the server is up (its lock file exists).
    bool running() const;
    // A standby becomes a primary (pg_ctl promote, waiting until it takes writes).
    void Promote();
    // The user the server's programs run as when this process is root; -1 otherwise.
    int runUid() const { return runUid_; }
    int runGid() const { return runGid_; }

    // Runs one of the server's programs (pgbench, psql, ...) from programs() with `args`
    // (or the program at an absolute path),
    // as the server's user when running as root; its output goes to `output`. Returns the
    // exit status (-1 when it could not be started).
    int RunProgram(const std::string& program, const std::vector<std::string>& args,
                   const std::filesystem::path& output) const;

    void SaveState(const std::filesystem::path& stateFile) const;
    // Stops and removes the server at its destruction even when attached.
    void TakeOwnership() { owned_ = true; }
    // Leaves the server running at the destruction (another process stops it).
    void Detach() { owned_ = false; }

private:
    struct Attached {};
    explicit PostgresServer(Attached) {}
    void Initialise(const PostgresServerOptions& options);
    void InitialiseStandby(const PostgresServer& primary);
    void CreateDatabase();
    // Runs programs()/program with `args` as the server's user; throws with the
    // command's output when it fails.
    void RunOrThrow(const std::string& program, const std::vector<std::string>& args, const std::string& what) const;
    void Remove() noexcept;

    std::filesystem::path programs_;
    std::filesystem::path folder_;  // socket folder; the cluster is in folder_/data
    int port_ = 0;
    std::string password_;
    // When running as root: the user the server runs as; -1 otherwise.
    int runUid_ = -1;
    int runGid_ = -1;
    bool owned_ = false;
};

// The server of this test run (see the top of this file). Throws PostgresServerError
// with a clear message when none can be started or attached.
PostgresServer& SharedPostgres();

}  // namespace hd::test
