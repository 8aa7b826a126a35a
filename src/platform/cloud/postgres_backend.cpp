#include "platform/cloud/postgres_backend.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/cloud/libpq.h"
#include "platform/cloud/postgres_setup.h"
#include "platform/cloud/transaction.h"

namespace hd::cloud {

namespace {

// The layout this build uses (laid out by SetUpPostgresStore).
constexpr std::int64_t kSchemaVersion = kPostgresLayoutVersion;

// SQLSTATEs that mean "try again": another transaction won (serialization failure, which
// distributed engines report under contention, and deadlock).
bool IsRetryable(std::string_view state) { return state == "40001" || state == "40P01"; }

// Server notices ("relation already exists, skipping") are not errors; libpq would print
// them on stderr.
void IgnoreNotice(void*, const char*) {}

class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { Pq().clear(result_); }
    Result(Result&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    Result& operator=(Result&& other) noexcept {
        std::swap(result_, other.result_);
        return *this;
    }

    PGresult* get() const { return result_; }
    bool ok() const {
        const ExecStatusType status = Pq().resultStatus(result_);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
    std::string_view sqlState() const {
        const char* state = result_ ? Pq().resultErrorField(result_, PG_DIAG_SQLSTATE) : nullptr;
        return state ? state : "";
    }
    int rows() const { return Pq().ntuples(result_); }
    std::string_view text(int row, int column) const {
        return {Pq().getvalue(result_, row, column), static_cast<std::size_t>(Pq().getlength(result_, row, column))};
    }
    // Rows an INSERT or UPDATE changed.
    long changed() const { return std::strtol(Pq().cmdTuples(result_), nullptr, 10); }

private:
    PGresult* result_;
};

class PostgresBackend final : public Backend {
public:
    explicit PostgresBackend(const std::string& location) : redacted_(RedactedLocation(location)) {
        // Parsed here first: libpq's own complaint about a malformed location may quote a
        // piece of it, password included, so only this message is shown.
        int hosts = 1;
        char* parseError = nullptr;
        PQconninfoOption* options = Pq().conninfoParse(location.c_str(), &parseError);
        if (!options) {
            Pq().freemem(parseError);
            throw BackendError("the cloud location " + redacted_ + " is not a valid PostgreSQL connection URI");
        }
        for (const PQconninfoOption* option = options; option->keyword; ++option) {
            if (std::string_view(option->keyword) == "password" && option->val) password_ = option->val;
            if (std::string_view(option->keyword) == "host" && option->val)
                hosts = 1 + static_cast<int>(std::count(option->val, option->val + std::string_view(option->val).size(), ','));
        }
        Pq().conninfoFree(options);

        // Defaults first: what the location says overrides them. The time limits keep the
        // worker (and so quitting the game, which waits for it) from hanging on a server
        // that went silent across a network: a connection is given up after 10 s, a
        // request whose data the peer stops acknowledging after 30 s, and an idle wait for
        // an answer once keep-alive probes have gone unanswered for about 25 s.
        // No statement waits more than 5 s, nor a lock more than 2 s (a session that holds
        // a node must not stall every player), nor an open transaction idles past 10 s.
        conn_ = Connect(location, nullptr);
        // With more than one host named, the range is read from a standby when one
        // answers (the writes go where the location's target_session_attrs finds them).
        if (hosts > 1) readLocation_ = location;
    }
    ~PostgresBackend() override {
        {
            std::lock_guard lock(cancelMu_);
            if (cancel_) Pq().freeCancel(cancel_);
            if (readCancel_) Pq().freeCancel(readCancel_);
            cancel_ = readCancel_ = nullptr;
        }
        Pq().finish(reader_);
        Pq().finish(conn_);
    }
    PostgresBackend(const PostgresBackend&) = delete;
    PostgresBackend& operator=(const PostgresBackend&) = delete;

    void EnsureSchema() override {
        // The game's role lays out nothing: the store's owner does, once (cloud-setup).
        Result found = Query("SELECT public.handduel_layout_version()", {}, Retry::Read);
        std::int64_t version = 0;
        if (found.ok()) {
            if (found.rows() > 0 && !Pq().getisnull(found.get(), 0, 0))
                version = std::strtoll(Pq().getvalue(found.get(), 0, 0), nullptr, 10);
        } else if (found.sqlState() != "42883" && found.sqlState() != "42P01") {  // no such function or table
            Fail("cannot read the layout of the cloud store", found);
        }
        if (version > kSchemaVersion)
            throw BackendError("the cloud store " + redacted_ + " has layout version " + std::to_string(version) +
                               ", newer than this build knows (" + std::to_string(kSchemaVersion) + ")");
        if (version < kSchemaVersion)
            throw BackendError("the cloud store " + redacted_ +
                               " is not set up for this build: its owner runs `handduel cloud-setup URL` first");
    }

    StoredNode ReadNode(const std::string& path) override {
        CheckPath(path);
        Result result = Query("SELECT value, version FROM handduel_nodes WHERE path = $1", {path}, Retry::Read);
        if (!result.ok()) Fail("cannot read the cloud node " + path, result);
        StoredNode node;
        if (result.rows() > 0) {
            node.value = ParseStoredValue(result.text(0, 0), path);
            node.version = std::strtoll(Pq().getvalue(result.get(), 0, 1), nullptr, 10);
        }
        return node;
    }

    std::optional<nlohmann::json> ReadTree(const std::string& path, int maxDepth,
                                           std::vector<std::string>* skipped) override {
        CheckPath(path);
        // One statement reads one snapshot; values too large are not sent. A serializable
        // engine may fail even a read with 40001: it is tried again after a backoff.
        Result result = ReadQuery("SELECT node_path, node_value FROM public.handduel_read_tree($1)", {path});
        RetryBackoff backoff;
        for (int attempt = 1; !result.ok() && IsRetryable(result.sqlState()) && attempt < kDefaultTransactionAttempts;
             ++attempt) {
            backoff.Wait(attempt);
            result = ReadQuery("SELECT node_path, node_value FROM public.handduel_read_tree($1)", {path});
        }
        if (!result.ok()) Fail("cannot read the cloud tree " + path, result);
        std::optional<nlohmann::json> tree;
        // Ordered by path, a node always comes before the nodes below it.
        for (int row = 0; row < result.rows(); ++row) {
            const std::string nodePath(result.text(row, 0));
            const std::string_view relative =
                nodePath.size() > path.size() ? std::string_view(nodePath).substr(path.size() + 1) : std::string_view();
            if (!relative.empty() && std::count(relative.begin(), relative.end(), '/') + 1 > maxDepth) {
                if (skipped) skipped->push_back(nodePath + ": below the nodes read here, ignored");
                continue;
            }
            if (Pq().getisnull(result.get(), row, 1)) {
                if (skipped) skipped->push_back(nodePath + ": a value larger than " + std::to_string(kMaxValueBytes) +
                                                " bytes, ignored");
                continue;
            }
            try {
                nlohmann::json value = ParseStoredValue(result.text(row, 1), nodePath);
                if (!tree) tree = nlohmann::json();
                PlaceInTree(*tree, relative, std::move(value));
            } catch (const BackendError& e) {
                if (skipped) skipped->push_back(std::string(e.what()) + ", ignored");
            }
        }
        return tree;
    }

    TransactionReport Transact(const std::string& path, const Change& change, int maxAttempts) override {
        TransactionReport report;
        RetryBackoff backoff;
        try {
            CheckPath(path);
            const std::string argument = change.operation.empty() ? std::string() : StoredText(change.argument, path);
            while (report.attempts < maxAttempts) {
                if (report.attempts > 0) backoff.Wait(report.attempts);
                ++report.attempts;
                const Outcome outcome = change.operation.empty() ? LockedChange(path, change, report)
                                                                 : ServerChange(path, change.operation, argument, report);
                if (outcome == Outcome::Done) return report;
            }
            report.error = "the transaction on " + path + " gave up after " + std::to_string(report.attempts) +
                           " attempts: the store kept reporting serialization failures";
        } catch (const BackendError& e) {
            report.error = e.what();
        }
        return report;
    }

    void Interrupt() noexcept override {
        std::lock_guard lock(cancelMu_);
        char message[256];
        if (cancel_) Pq().cancel(cancel_, message, sizeof message);
        if (readCancel_) Pq().cancel(readCancel_, message, sizeof message);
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
    enum class Outcome { Done, Retry };

    // The operation run by its function on the server, in one round trip.
    Outcome ServerChange(const std::string& path, const std::string& operation, const std::string& argument,
                         TransactionReport& report) {
        Result result = Query("SELECT changed, value FROM public.handduel_apply($1, $2, $3)", {operation, path, argument},
                              Retry::Never);
        if (!result.ok()) {
            if (IsRetryable(result.sqlState())) return Outcome::Retry;
            if (result.sqlState() == "22023") {
                report.error = "the cloud store refused the change of " + path + ": " + ServerMessage();
                return Outcome::Done;
            }
            Fail("cannot change the cloud node " + path, result);
        }
        const bool changed = result.rows() > 0 && result.text(0, 0) == "t";
        if (result.rows() > 0 && !Pq().getisnull(result.get(), 0, 1)) {
            try {
                report.value = ParseStoredValue(result.text(0, 1), path);
            } catch (const BackendError&) {
            }
        }
        report.committed = changed;
        report.aborted = !changed;
        return Outcome::Done;
    }

    // The change run here, between a row lock and the commit (a role that may write the
    // table: tests and tools).
    Outcome LockedChange(const std::string& path, const Change& change, TransactionReport& report) {
        Result begin = Query("BEGIN", {}, Retry::Read);
        if (!begin.ok()) Fail("cannot start a transaction on the cloud node " + path, begin);
        auto rollback = [&] { Result r = Query("ROLLBACK", {}, Retry::Never); };
        Result read = Query("SELECT value FROM handduel_nodes WHERE path = $1 FOR UPDATE", {path}, Retry::Never);
        if (!read.ok()) {
            const bool retry = IsRetryable(read.sqlState());
            const std::string why = ServerMessage();
            rollback();
            if (retry) return Outcome::Retry;
            throw BackendError("cannot read the cloud node " + path + " (" + redacted_ + "): " + why);
        }
        const bool exists = read.rows() > 0;
        std::optional<nlohmann::json> stored;
        if (exists) try {
                stored = ParseStoredValue(read.text(0, 0), path);
            } catch (const BackendError&) {
            }
        std::optional<nlohmann::json> value = ApplyChange(change, path, std::move(stored), report);
        if (!value) {
            rollback();
            return Outcome::Done;
        }
        std::string text;
        try {
            text = StoredText(*value, path);
        } catch (...) {
            rollback();
            throw;
        }
        Result write = exists ? Query("UPDATE handduel_nodes SET value = $2, version = CASE WHEN version BETWEEN 1 AND"
                                      " 4611686018427387903 THEN version + 1 ELSE 1 END WHERE path = $1",
                                      {path, text}, Retry::Never)
                              : Query("INSERT INTO handduel_nodes (path, value, version) VALUES ($1, $2, 1)"
                                      " ON CONFLICT (path) DO NOTHING",
                                      {path, text}, Retry::Never);
        if (!write.ok() || write.changed() != 1) {
            // Not written: a serialization failure, or another session created the node
            // since it was read as absent (read again, now under its lock).
            const bool retry = !write.ok() ? IsRetryable(write.sqlState()) : true;
            const std::string why = ServerMessage();
            rollback();
            if (retry) return Outcome::Retry;
            throw BackendError("cannot write the cloud node " + path + " (" + redacted_ + "): " + why);
        }
        Result commit = Query("COMMIT", {}, Retry::Never);
        if (!commit.ok()) {
            if (IsRetryable(commit.sqlState())) return Outcome::Retry;
            Fail("cannot commit to the cloud node " + path, commit);
        }
        report.committed = true;
        report.value = std::move(value);
        return Outcome::Done;
    }

    PGconn* Connect(const std::string& location, const char* sessionAttrs) {
        std::array<const char*, 11> keys{"connect_timeout",  "tcp_user_timeout", "keepalives", "keepalives_idle",
                                         "keepalives_interval", "keepalives_count", "application_name", "options",
                                         "dbname", nullptr, nullptr};
        std::array<const char*, 11> values{"10", "30000", "1", "10", "5", "3", "handduel",
                                           "-c statement_timeout=5000 -c lock_timeout=2000"
                                           " -c idle_in_transaction_session_timeout=10000",
                                           location.c_str(), nullptr, nullptr};
        if (sessionAttrs) {
            // After dbname: it wins over what the location says.
            keys[9] = "target_session_attrs";
            values[9] = sessionAttrs;
        }
        PGconn* conn = Pq().connectdbParams(keys.data(), values.data(), 1);
        if (!conn) throw BackendError("cannot connect to the cloud store " + redacted_ + ": out of memory");
        Pq().setNoticeProcessor(conn, IgnoreNotice, nullptr);
        if (Pq().status(conn) != CONNECTION_OK) {
            const std::string why = Message(conn);
            Pq().finish(conn);
            throw BackendError("cannot connect to the cloud store " + redacted_ + ": " + why);
        }
        RefreshCancel(conn, sessionAttrs ? readCancel_ : cancel_);
        return conn;
    }

    void RefreshCancel(PGconn* conn, PGcancel*& slot) {
        std::lock_guard lock(cancelMu_);
        if (slot) Pq().freeCancel(slot);
        slot = Pq().getCancel(conn);
    }

    // A read on the standby connection when there is one; on the primary otherwise, and
    // whenever the standby cannot be reached.
    Result ReadQuery(const char* sql, std::initializer_list<std::string> params) {
        if (!readLocation_.empty()) {
            try {
                if (!reader_) reader_ = Connect(readLocation_, "prefer-standby");
                if (Pq().status(reader_) != CONNECTION_OK) {
                    Pq().reset(reader_);
                    RefreshCancel(reader_, readCancel_);
                }
                if (Pq().status(reader_) == CONNECTION_OK) {
                    Result result = Exec(reader_, sql, params);
                    if (result.ok() || Pq().status(reader_) == CONNECTION_OK) return result;
                }
            } catch (const BackendError&) {
                // The primary answers instead.
            }
        }
        return Query(sql, params, Retry::Read);
    }

    static Result Exec(PGconn* conn, const char* sql, std::initializer_list<std::string> params) {
        std::array<const char*, 4> values{};
        std::size_t count = 0;
        for (const std::string& p : params) values[count++] = p.c_str();
        return Result(Pq().execParams(conn, sql, static_cast<int>(count), nullptr, values.data(), nullptr, nullptr, 0));
    }

    // Runs one statement with its values bound as text parameters. A connection lost
    // since the last call is made again first; a read that finds the connection lost
    // (the server restarted in between) is sent once more on a new one.
    Result Query(const char* sql, std::initializer_list<std::string> params, Retry retry) {
        for (int attempt = 0;; ++attempt) {
            Reconnect();
            Result result = Exec(conn_, sql, params);
            if (result.ok() || Pq().status(conn_) == CONNECTION_OK || retry == Retry::Never || attempt > 0)
                return result;
        }
    }

    void Reconnect() {
        if (Pq().status(conn_) == CONNECTION_OK) return;
        Pq().reset(conn_);
        RefreshCancel(conn_, cancel_);
        if (Pq().status(conn_) != CONNECTION_OK)
            throw BackendError("lost the connection to the cloud store " + redacted_ + " and cannot connect again: " +
                               ServerMessage());
    }

    [[noreturn]] void Fail(const std::string& what, const Result& result) {
        std::string why = ServerMessage();
        if (Pq().status(conn_) != CONNECTION_OK) why = "lost the connection (" + why + ")";
        else if (!result.sqlState().empty()) why += " [SQLSTATE " + std::string(result.sqlState()) + "]";
        throw BackendError(what + " (" + redacted_ + "): " + why);
    }

    // libpq's last message on one line, with the password blanked out wherever it occurs
    // (libpq does not quote it, but a message is shown to players and logs).
    std::string ServerMessage() const { return Message(conn_); }
    std::string Message(PGconn* conn) const {
        std::string message = conn ? Pq().errorMessage(conn) : "";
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
    std::string readLocation_;  // empty: reads go to conn_
    PGconn* reader_ = nullptr;
    std::mutex cancelMu_;  // the cancel handles, used by Interrupt from another thread
    PGcancel* cancel_ = nullptr;
    PGcancel* readCancel_ = nullptr;
};

}  // namespace

std::unique_ptr<Backend> OpenPostgresBackend(const std::string& location) {
    return std::make_unique<PostgresBackend>(location);
}

}  // namespace hd::cloud
