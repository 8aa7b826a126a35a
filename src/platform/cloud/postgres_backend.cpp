#include "platform/cloud/postgres_backend.h"

#include <libpq-fe.h>

#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace hd::cloud {

namespace {

// The layout this build writes; EnsureSchema migrates older ones up to it.
constexpr std::int64_t kSchemaVersion = 1;

// SQLSTATEs that mean "try again": another transaction won (serialization failure, which
// distributed engines report under contention, and deadlock).
bool IsRetryable(std::string_view state) { return state == "40001" || state == "40P01"; }
// Another client created a table or the schema row at the same moment.
bool IsConcurrentCreation(std::string_view state) {
    return IsRetryable(state) || state == "23505" || state == "42P07" || state == "42710";
}

// Server notices ("relation already exists, skipping") are not errors; libpq would print
// them on stderr.
void IgnoreNotice(void*, const char*) {}

class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result& operator=(Result&&) = delete;

    PGresult* get() const { return result_; }
    bool ok() const {
        const ExecStatusType status = PQresultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    std::string_view sqlState() const {
        const char* state = result_ ? PQresultErrorField(result_, PG_DIAG_SQLSTATE) : nullptr;
        return state ? state : "";
    }
    int rows() const { return PQntuples(result_); }
    std::string_view text(int row, int column) const {
        return {PQgetvalue(result_, row, column), static_cast<std::size_t>(PQgetlength(result_, row, column))};
    }
    // Rows an INSERT or UPDATE changed.
    long changed() const { return std::strtol(PQcmdTuples(result_), nullptr, 10); }

private:
    PGresult* result_;
};

class PostgresBackend final : public Backend {
public:
    explicit PostgresBackend(const std::string& location) : redacted_(RedactedLocation(location)) {
        // Parsed here first: libpq's own complaint about a malformed location may quote a
        // piece of it, password included, so only this message is shown.
        char* parseError = nullptr;
        PQconninfoOption* options = PQconninfoParse(location.c_str(), &parseError);
        if (!options) {
            PQfreemem(parseError);
            throw BackendError("the cloud location " + redacted_ + " is not a valid PostgreSQL connection URI");
        }
        for (const PQconninfoOption* option = options; option->keyword; ++option)
            if (std::string_view(option->keyword) == "password" && option->val) password_ = option->val;
        PQconninfoFree(options);

        // Defaults first: what the location says overrides them. The time limits keep the
        // worker (and so quitting the game, which waits for it) from hanging on a server
        // that went silent across a network: a connection is given up after 10 s, a
        // request whose data the peer stops acknowledging after 30 s, and an idle wait for
        // an answer once keep-alive probes have gone unanswered for about 25 s.
        const std::array<const char*, 9> keys{"connect_timeout",     "tcp_user_timeout", "keepalives",
                                              "keepalives_idle",     "keepalives_interval",
                                              "keepalives_count",    "application_name", "dbname", nullptr};
        const std::array<const char*, 9> values{"10", "30000", "1", "10", "5", "3", "handduel", location.c_str(), nullptr};
        conn_ = PQconnectdbParams(keys.data(), values.data(), 1);
        if (!conn_) throw BackendError("cannot connect to the cloud store " + redacted_ + ": out of memory");
        PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
        if (PQstatus(conn_) != CONNECTION_OK) {
            const std::string why = ServerMessage();
            PQfinish(conn_);
            conn_ = nullptr;
            throw BackendError("cannot connect to the cloud store " + redacted_ + ": " + why);
        }
    }
    ~PostgresBackend() override { PQfinish(conn_); }
    PostgresBackend(const PostgresBackend&) = delete;
    PostgresBackend& operator=(const PostgresBackend&) = delete;

    void EnsureSchema() override {
        // A role allowed only to read and write the nodes never gets to the CREATE
        // statements: the layout version is read first. Two first runs at once may both
        // try to create; the loser finds the tables made and reads again.
        for (int attempt = 0; attempt < 4; ++attempt) {
            Result found = Query("SELECT version FROM handduel_schema WHERE id = 1", {}, Retry::Read);
            std::int64_t version = 0;
            if (found.ok()) {
                if (found.rows() > 0) version = std::strtoll(PQgetvalue(found.get(), 0, 0), nullptr, 10);
            } else if (found.sqlState() != "42P01") {  // anything but "no such table"
                Fail("cannot read the layout of the cloud store", found);
            }
            if (version > kSchemaVersion)
                throw BackendError("the cloud store " + redacted_ + " has layout version " + std::to_string(version) +
                                   ", newer than this build knows (" + std::to_string(kSchemaVersion) + ")");
            if (version == kSchemaVersion) return;
            // Later layouts: one migration step per version here, each from the one before.
            if (CreateTables()) return;
        }
        throw BackendError("cannot lay out the cloud store " + redacted_ + ": other clients kept changing it");
    }

    StoredNode ReadNode(const std::string& path) override {
        CheckPath(path);
        Result result = Query("SELECT value, version FROM handduel_nodes WHERE path = $1", {path}, Retry::Read);
        if (!result.ok()) Fail("cannot read the cloud node " + path, result);
        StoredNode node;
        if (result.rows() > 0) {
            node.value = ParseStoredValue(result.text(0, 0), path);
            node.version = std::strtoll(PQgetvalue(result.get(), 0, 1), nullptr, 10);
        }
        return node;
    }

    std::optional<nlohmann::json> ReadTree(const std::string& path) override {
        CheckPath(path);
        // The nodes below `path` are those from path + "/" up to path + "0", "0" being the
        // character after "/": a range of the primary key, with no pattern characters to
        // escape. One statement reads one snapshot.
        Result result = Query(
            "SELECT path, value FROM handduel_nodes WHERE path = $1 OR (path > $2 AND path < $3) ORDER BY path",
            {path, path + "/", path + "0"}, Retry::Read);
        if (!result.ok()) Fail("cannot read the cloud tree " + path, result);
        std::optional<nlohmann::json> tree;
        // Ordered by path, a node always comes before the nodes below it.
        for (int row = 0; row < result.rows(); ++row) {
            const std::string nodePath(result.text(row, 0));
            const std::string_view relative =
                nodePath.size() > path.size() ? std::string_view(nodePath).substr(path.size() + 1) : std::string_view();
            if (!tree) tree = nlohmann::json();
            PlaceInTree(*tree, relative, ParseStoredValue(result.text(row, 1), nodePath));
        }
        return tree;
    }

    WriteResult WriteNode(const std::string& path, const nlohmann::json& value, std::int64_t expectedVersion) override {
        CheckPath(path);
        const std::string text = StoredText(value, path);
        // A write is never sent twice: when the connection fails after sending, the write
        // may have committed, and a retry would merge the same contribution again.
        Result result = expectedVersion <= 0
                            ? Query("INSERT INTO handduel_nodes (path, value, version) VALUES ($1, $2, 1)"
                                    " ON CONFLICT (path) DO NOTHING",
                                    {path, text}, Retry::Never)
                            : Query("UPDATE handduel_nodes SET value = $2, version = version + 1"
                                    " WHERE path = $1 AND version = $3",
                                    {path, text, std::to_string(expectedVersion)}, Retry::Never);
        if (!result.ok()) {
            // 23505: an engine without ON CONFLICT's wait reports the other creator instead.
            if (IsRetryable(result.sqlState()) || result.sqlState() == "23505") return WriteResult::Conflict;
            Fail("cannot write the cloud node " + path, result);
        }
        return result.changed() == 1 ? WriteResult::Written : WriteResult::Conflict;
    }

private:
    enum class Retry { Read, Never };

    // Runs one statement with its values bound as text parameters. A connection lost
    // since the last call is made again first; a read that finds the connection lost
    // (the server restarted in between) is sent once more on a new one.
    Result Query(const char* sql, std::initializer_list<std::string> params, Retry retry) {
        std::array<const char*, 4> values{};
        std::size_t count = 0;
        for (const std::string& p : params) values[count++] = p.c_str();
        for (int attempt = 0;; ++attempt) {
            Reconnect();
            Result result(PQexecParams(conn_, sql, static_cast<int>(count), nullptr, values.data(), nullptr, nullptr, 0));
            if (result.ok() || PQstatus(conn_) == CONNECTION_OK || retry == Retry::Never || attempt > 0)
                return result;
        }
    }

    // Returns true when the tables are there afterwards; false when another client was
    // creating them at the same moment (read the layout again).
    bool CreateTables() {
        static constexpr std::array<const char*, 3> statements{
            "CREATE TABLE IF NOT EXISTS handduel_nodes ("
            " path TEXT COLLATE \"C\" PRIMARY KEY,"
            " value TEXT NOT NULL,"
            " version BIGINT NOT NULL)",
            "CREATE TABLE IF NOT EXISTS handduel_schema ("
            " id INTEGER PRIMARY KEY CHECK (id = 1),"
            " version INTEGER NOT NULL)",
            "INSERT INTO handduel_schema (id, version) VALUES (1, 1) ON CONFLICT (id) DO NOTHING",
        };
        Result begin = Query("BEGIN", {}, Retry::Never);
        if (!begin.ok()) Fail("cannot lay out the cloud store", begin);
        for (const char* sql : statements) {
            Result result = Query(sql, {}, Retry::Never);
            if (!result.ok()) {
                const bool concurrent = IsConcurrentCreation(result.sqlState());
                const std::string why = ServerMessage();
                Result rollback = Query("ROLLBACK", {}, Retry::Never);
                if (concurrent) return false;
                throw BackendError("cannot lay out the cloud store " + redacted_ + ": " + why);
            }
        }
        Result commit = Query("COMMIT", {}, Retry::Never);
        if (!commit.ok()) {
            if (IsConcurrentCreation(commit.sqlState())) return false;
            Fail("cannot lay out the cloud store", commit);
        }
        return true;
    }

    void Reconnect() {
        if (PQstatus(conn_) == CONNECTION_OK) return;
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK)
            throw BackendError("lost the connection to the cloud store " + redacted_ + " and cannot connect again: " +
                               ServerMessage());
    }

    [[noreturn]] void Fail(const std::string& what, const Result& result) {
        std::string why = ServerMessage();
        if (PQstatus(conn_) != CONNECTION_OK) why = "lost the connection (" + why + ")";
        else if (!result.sqlState().empty()) why += " [SQLSTATE " + std::string(result.sqlState()) + "]";
        throw BackendError(what + " (" + redacted_ + "): " + why);
    }

    // libpq's last message on one line, with the password blanked out wherever it occurs
    // (libpq does not quote it, but a message is shown to players and logs).
    std::string ServerMessage() const {
        std::string message = conn_ ? PQerrorMessage(conn_) : "";
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        for (char& c : message)
            if (c == '\n') c = ' ';
        if (!password_.empty())
            for (std::size_t at = message.find(password_); at != std::string::npos; at = message.find(password_, at))
                message.replace(at, password_.size(), "***");
        return message.empty() ? "no reason given" : message;
    }

    std::string redacted_;
    std::string password_;
    PGconn* conn_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> OpenPostgresBackend(const std::string& location) {
    return std::make_unique<PostgresBackend>(location);
}

}  // namespace hd::cloud
