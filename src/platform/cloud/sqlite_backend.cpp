/*
 * Keeps the node table in one SQLite file that several processes may share, and reads and changes
 * JSON values by path. The constructor opens the file; on a fresh one EnsureSchema has to run
 * before nodes are read or written. A node can be changed in two ways: WriteNode compares a
 * version the caller read earlier, while Transact holds the write lock from its read to its
 * commit. Both use one connection and prepared statements kept between calls, so a backend serves
 * one thread at a time, apart from Interrupt.
 */
#include "platform/cloud/sqlite_backend.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/cloud/transaction.h"

namespace hd::cloud {

namespace {

// The layout this build writes; EnsureSchema migrates older ones up to it.
constexpr std::int64_t kSqliteSchemaVersion = 1;
// How long a statement waits for another connection's write lock before it fails.
constexpr std::chrono::milliseconds kBusyTimeout{5'000};
// A version past this starts again at 1 (a damaged or hostile row must not block merges).
constexpr std::int64_t kMaxVersion = std::int64_t{1} << 62;

// The low byte is the primary result code, the bits above it the extended one that Open turns on.
// SQLITE_CORRUPT_VTAB is 267 = 256 + 11, and 11 is SQLITE_CORRUPT.
bool IsDamaged(int rc) { return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT; }

// The cached statements and busySince_ have no lock of their own; interrupted_ is atomic because
// it may be set while another thread runs a statement.
class SqliteBackend final : public Backend {
public:
    // A damaged file gets one more try after SetAside. Any other error, such as missing rights,
    // throws at once and leaves the file where it is.
    explicit SqliteBackend(std::filesystem::path file) : file_(std::move(file)) {
        const int rc = Open();
        if (IsDamaged(rc)) {
            // A damaged file is kept aside for inspection and the store starts afresh, as
            // the settings store does: the shared statistics are rebuilt by play.
            SetAside();
            if (const int again = Open(); again != SQLITE_OK) FailOpen(again);
        } else if (rc != SQLITE_OK) {
            FailOpen(rc);
        }
    }
    ~SqliteBackend() override { Close(); }

    // Where a damaged file was copied to before the store was made afresh; empty if not.
    const std::filesystem::path& damagedCopy() const { return damagedCopy_; }

    // Lays out the tables in one transaction and can be called on each start. BEGIN stands before
    // the try because there is nothing to roll back if it fails.
    void EnsureSchema() override {
        // One writer at a time lays out a fresh file; the others then find it done.
        Exec("BEGIN IMMEDIATE", "cannot lay out the cloud store");
        try {
            Exec("CREATE TABLE IF NOT EXISTS schema_version ("
                 " id INTEGER PRIMARY KEY CHECK (id = 1),"
                 " version INTEGER NOT NULL)",
                 "cannot lay out the cloud store");
            // Stays 0 when the table was just created and has no row, which leads to the first
            // layout below.
            std::int64_t version = 0;
            {
                // The inner block finalizes this statement before COMMIT, so its read does not
                // outlast the transaction.
                Statement st(*this, "SELECT version FROM schema_version WHERE id = 1");
                if (st.Step("cannot read the cloud store's layout")) version = sqlite3_column_int64(st.get(), 0);
            }
            // A newer layout is refused rather than written to; the throw rolls back the
            // schema_version table if it was created above.
            if (version > kSqliteSchemaVersion)
                throw BackendError("the cloud store " + file_.string() + " has layout version " +
                                   std::to_string(version) + ", newer than this build knows (" +
                                   std::to_string(kSqliteSchemaVersion) + ")");
            if (version < 1) {
                Exec("CREATE TABLE IF NOT EXISTS nodes ("
                     " path TEXT PRIMARY KEY NOT NULL,"
                     " value TEXT NOT NULL,"
                     " version INTEGER NOT NULL)",
                     "cannot lay out the cloud store");
                Exec("INSERT OR REPLACE INTO schema_version (id, version) VALUES (1, 1)",
                     "cannot lay out the cloud store");
            }
            // Later layouts: one step per version here, each from the one before.
            Exec("COMMIT", "cannot lay out the cloud store");
        } catch (...) {
            // Called directly, not through Exec, whose throw would replace the error being passed
            // on.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // An absent node is no error: the StoredNode then comes back with its default members.
    StoredNode ReadNode(const std::string& path) override {
        CheckPath(path);
        Statement& st = Cached(readNode_, "SELECT value, version FROM nodes WHERE path = ?1");
        st.Bind(1, path);
        StoredNode node;
        if (st.Step("cannot read the cloud node " + path)) {
            node.value = Value(st, 0, path);
            node.version = sqlite3_column_int64(st.get(), 1);
        }
        st.Reset();
        return node;
    }

    std::optional<nlohmann::json> ReadTree(const std::string& path, int maxDepth,
                                           std::vector<std::string>* skipped) override {
        CheckPath(path);
        // The nodes below `path` are those from path + "/" up to path + "0", "0" being the
        // character after "/": a range on the key, with no pattern characters to escape.
        // A value too large to read is not even fetched.
        Statement& st = Cached(readTree_,
                               "SELECT path, CASE WHEN typeof(value) = 'text' AND length(CAST(value AS BLOB)) <= ?4"
                               " THEN value END FROM nodes"
                               " WHERE path = ?1 OR (path > ?2 AND path < ?3) ORDER BY path");
        st.Bind(1, path);
        // For the path a/b the range runs from a/b/ to a/b0, both ends excluded, so a/b/c is in it
        // and a/bc is not.
        st.Bind(2, path + "/");
        st.Bind(3, path + "0");
        // The query casts to BLOB because length of a text counts characters, while this limit is
        // in bytes.
        st.Bind(4, static_cast<std::int64_t>(kMaxValueBytes));
        std::optional<nlohmann::json> tree;
        try {
            // Ordered by path, a node always comes before the nodes below it.
            while (st.Step("cannot read the cloud tree " + path)) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
                // Copied, because SQLite's pointer is valid only until the next step.
                const std::string nodePath(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 0)));
                const std::string_view relative =
                    nodePath.size() > path.size() ? std::string_view(nodePath).substr(path.size() + 1) : std::string_view();
                // Depth is the number of names below path: c/d has one slash and so depth 2, which
                // maxDepth 1 leaves out. The node at path itself has an empty relative path and is
                // not limited.
                if (!relative.empty() && std::count(relative.begin(), relative.end(), '/') + 1 > maxDepth) {
                    if (skipped) skipped->push_back(nodePath + ": below the nodes read here, ignored");
                    continue;
                }
                if (sqlite3_column_type(st.get(), 1) == SQLITE_NULL) {
                    if (skipped) skipped->push_back(nodePath + ": no JSON text of at most " +
                                                    std::to_string(kMaxValueBytes) + " bytes, ignored");
                    continue;
                }
                // One unreadable value is reported and passed over without losing the rest of the
                // tree.
                try {
                    nlohmann::json value = Value(st, 1, nodePath);
                    // The tree is made only after a value has parsed, so the result stays empty
                    // when no node could be read.
                    if (!tree) tree = nlohmann::json();
                    PlaceInTree(*tree, relative, std::move(value));
                } catch (const BackendError& e) {
                    if (skipped) skipped->push_back(std::string(e.what()) + ", ignored");
                }
            }
        } catch (...) {
            // The statement is cached: left between two rows it would refuse the next call's
            // bindings and keep its read open.
            st.Reset();
            throw;
        }
        st.Reset();
        return tree;
    }

    // Reads, changes and writes one node under the write lock. A BackendError ends up in
    // report.error, while other exceptions, such as one thrown by the change, reach the caller
    // after a rollback. The change may run more than once, each time on a freshly read value, so
    // it should not count on a single call. With maxAttempts 0 nothing is tried and the report
    // carries the error below.
    TransactionReport Transact(const std::string& path, const Change& change, int maxAttempts) override {
        TransactionReport report;
        RetryBackoff backoff;
        try {
            CheckPath(path);
            while (report.attempts < maxAttempts) {
                if (report.attempts > 0) backoff.Wait(report.attempts);
                ++report.attempts;
                // The write lock is taken before the read: no other writer comes between.
                const int begin = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
                // No transaction was opened, so there is nothing to roll back. OnBusy has already
                // waited up to kBusyTimeout within this attempt.
                if (IsBusy(begin)) continue;
                if (begin != SQLITE_OK) Fail("cannot start a transaction on the cloud node " + path, begin);
                // Tells the catch below whether a transaction is still to be rolled back.
                bool open = true;
                try {
                    std::optional<nlohmann::json> stored;
                    // Kept apart from stored: a row with an unreadable value exists but leaves
                    // stored empty, and it needs the UPDATE, as an INSERT would hit the primary
                    // key.
                    bool exists = false;
                    {
                        Statement& st = Cached(lockedRead_, "SELECT value FROM nodes WHERE path = ?1");
                        st.Bind(1, path);
                        if (st.Step("cannot read the cloud node " + path)) {
                            exists = true;
                            // A value that cannot be read is replaced by this change.
                            try {
                                stored = Value(st, 0, path);
                            } catch (const BackendError&) {
                            }
                        }
                        st.Reset();
                    }
                    std::optional<nlohmann::json> value = ApplyChange(change, path, std::move(stored), report);
                    // No value means the change wants nothing written, so the lock is given up and
                    // committed is not set.
                    if (!value) {
                        Rollback();
                        return report;
                    }
                    const std::string text = StoredText(*value, path);
                    // A version from 1 to 2^62 goes up by one, so 7 becomes 8; 0, a negative
                    // number or a text starts again at 1. The row lock is not by version here, but
                    // WriteNode compares it and has to see that the node changed.
                    Statement& st = exists ? Cached(replace_,
                                                    "UPDATE nodes SET value = ?2, version = CASE WHEN typeof(version) ="
                                                    " 'integer' AND version BETWEEN 1 AND ?3 THEN version + 1 ELSE 1 END"
                                                    " WHERE path = ?1")
                                           : Cached(insert_, "INSERT INTO nodes (path, value, version) VALUES (?1, ?2, 1)");
                    st.Bind(1, path);
                    st.Bind(2, text);
                    // The INSERT has only two parameters, and binding a third would be an error.
                    if (exists) st.Bind(3, kMaxVersion);
                    const int rc = sqlite3_step(st.get());
                    st.Reset();
                    if (rc != SQLITE_DONE) Fail("cannot write the cloud node " + path, rc);
                    const int commit = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
                    // A busy COMMIT leaves the transaction open, so it is rolled back before the
                    // whole read and change are repeated.
                    if (IsBusy(commit)) {
                        Rollback();
                        open = false;
                        continue;
                    }
                    if (commit != SQLITE_OK) Fail("cannot commit to the cloud node " + path, commit);
                    open = false;
                    report.committed = true;
                    report.value = std::move(value);
                    return report;
                } catch (...) {
                    if (open) Rollback();
                    throw;
                }
            }
            report.error = "the transaction on " + path + " gave up after " + std::to_string(report.attempts) +
                           " attempts: the cloud file stayed locked by other writers";
        } catch (const BackendError& e) {
            report.error = e.what();
        }
        return report;
    }

    // The flag is set first: sqlite3_interrupt stops a running statement, while the flag ends a
    // wait in OnBusy. It is not cleared again, so later waits for a lock give up at once. The
    // backend must outlive the call.
    void Interrupt() noexcept override {
        interrupted_ = true;
        sqlite3_interrupt(db_);
    }

    // Writes only if the node is still as the caller read it; an expectedVersion of 0 or less
    // means it was absent. If version 3 was read and another writer has since made it 4, the
    // UPDATE matches no row and the result is Conflict.
    WriteResult WriteNode(const std::string& path, const nlohmann::json& value, std::int64_t expectedVersion) override {
        CheckPath(path);
        const std::string text = StoredText(value, path);
        if (expectedVersion <= 0) {
            Statement& st = Cached(insert_, "INSERT INTO nodes (path, value, version) VALUES (?1, ?2, 1)");
            st.Bind(1, path);
            st.Bind(2, text);
            const int rc = sqlite3_step(st.get());
            st.Reset();
            if (rc == SQLITE_DONE) return WriteResult::Written;
            // Another writer created the node since it was read as absent.
            if (rc == SQLITE_CONSTRAINT_PRIMARYKEY) return WriteResult::Conflict;
            Fail("cannot write the cloud node " + path, rc);
        }
        Statement& st = Cached(update_, "UPDATE nodes SET value = ?2, version = version + 1 WHERE path = ?1 AND version = ?3");
        st.Bind(1, path);
        st.Bind(2, text);
        st.Bind(3, expectedVersion);
        const int rc = sqlite3_step(st.get());
        st.Reset();
        if (rc != SQLITE_DONE) Fail("cannot write the cloud node " + path, rc);
        // The path is the primary key, so the count is 1 or 0. It must be read before another
        // statement on this connection changes it.
        return sqlite3_changes(db_) == 1 ? WriteResult::Written : WriteResult::Conflict;
    }

private:
    int Open() {
        // A failure here leaves db_ set, so that FailOpen can still read the message from it.
        const int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return rc;
        // Installed before the first statement, since switching to WAL may itself have to wait for
        // a lock.
        sqlite3_busy_handler(db_, &SqliteBackend::OnBusy, this);
        // WriteNode depends on this: without extended codes a taken path would come back as plain
        // SQLITE_CONSTRAINT and count as an error instead of a conflict.
        sqlite3_extended_result_codes(db_, 1);
        // The first statements read the file: a file that is not a database fails here.
        // WAL: readers never wait for the writer, and processes share the file.
        for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL",
                                "SELECT count(*) FROM sqlite_master"}) {
            const int step = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
            if (step != SQLITE_OK) {
                // Saved before Close, which ends the handle that owns the message.
                openError_ = sqlite3_errmsg(db_);
                Close();
                return step;
            }
        }
        return SQLITE_OK;
    }

    [[noreturn]] void FailOpen(int rc) {
        std::string why = db_ ? sqlite3_errmsg(db_) : (openError_.empty() ? sqlite3_errstr(rc) : openError_);
        // Called from the constructor, whose throw means the destructor will not run, so the
        // connection is closed here.
        Close();
        throw BackendError("cannot open the cloud store " + file_.string() + ": " + why);
    }

    // Moves the file to the first free name, such as store.db.damaged-1, or -2 if that is taken.
    // The connection must be closed by then, as Open does when a first statement fails.
    void SetAside() {
        std::filesystem::path copy;
        for (int n = 1; n < 1000; ++n) {
            copy = file_;
            copy += ".damaged-" + std::to_string(n);
            if (!std::filesystem::exists(copy)) break;
        }
        std::error_code ec;
        std::filesystem::rename(file_, copy, ec);
        if (ec) throw BackendError("the cloud store " + file_.string() + " is damaged and cannot be moved aside: " + ec.message());
        // These side files belong to the database just moved; left in place, SQLite could take
        // them for those of the new file.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path side = file_;
            side += suffix;
            std::filesystem::remove(side, ec);
        }
        damagedCopy_ = copy;
    }

    static bool IsBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

    // Waits for another connection's lock on this connection's (worker) thread, a little
    // longer each time, up to kBusyTimeout in all, or until interrupted.
    static int OnBusy(void* self, int count) {
        // Called by SQLite with the number of earlier calls for the same lock, so count 0 starts
        // the clock. Returning 0 makes the statement fail with SQLITE_BUSY, returning 1 tries the
        // lock again.
        auto* backend = static_cast<SqliteBackend*>(self);
        const auto now = std::chrono::steady_clock::now();
        if (count == 0) backend->busySince_ = now;
        if (backend->interrupted_ || now - backend->busySince_ > kBusyTimeout) return 0;
        // Waits 1, 2, 4, 8 and 16 ms, then 20 ms each time. The inner min keeps the shift from
        // overflowing at high counts.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 << std::min(count, 5), 20)));
        return 1;
    }

    void Rollback() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

    // A prepared statement, reset after each use by its caller.
    class Statement {
    public:
        Statement(SqliteBackend& owner, const char* sql) : owner_(owner) {
            // SQLite leaves st_ null on an error, so the throw leaks nothing although the
            // destructor will not run.
            const int rc = sqlite3_prepare_v2(owner.db_, sql, -1, &st_, nullptr);
            if (rc != SQLITE_OK) owner.Fail("cannot prepare a statement of the cloud store", rc);
        }
        ~Statement() { sqlite3_finalize(st_); }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        sqlite3_stmt* get() const { return st_; }
        void Bind(int index, const std::string& text) {
            // SQLITE_TRANSIENT makes SQLite copy the text, which lets callers bind temporaries
            // such as path + "/".
            Check(sqlite3_bind_text(st_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        }
        void Bind(int index, std::int64_t value) { Check(sqlite3_bind_int64(st_, index, value)); }
        // True: a row is ready; false: done. Throws on an error.
        bool Step(const std::string& what) {
            const int rc = sqlite3_step(st_);
            if (rc == SQLITE_ROW) return true;
            if (rc == SQLITE_DONE) return false;
            // Reset before the throw, so that a cached statement can be used again after an error.
            Reset();
            owner_.Fail(what, rc);
        }
        void Reset() {
            sqlite3_reset(st_);
            sqlite3_clear_bindings(st_);
        }

    private:
        void Check(int rc) {
            if (rc != SQLITE_OK) owner_.Fail("cannot bind a value of the cloud store", rc);
        }
        SqliteBackend& owner_;
        sqlite3_stmt* st_ = nullptr;
    };

    // Prepares on first use. A filled slot ignores sql, so callers sharing one, as Transact and
    // WriteNode share insert_, must pass the same text.
    Statement& Cached(std::unique_ptr<Statement>& slot, const char* sql) {
        if (!slot) slot = std::make_unique<Statement>(*this, sql);
        return *slot;
    }

    void Exec(const char* sql, const std::string& what) {
        const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) Fail(what, rc);
    }

    [[noreturn]] void Fail(const std::string& what, int rc) {
        std::string why = sqlite3_errmsg(db_);
        // SQLite says "not an error" when the connection has none recorded; the text for rc says
        // more.
        if (why.empty() || why == "not an error") why = sqlite3_errstr(rc);
        throw BackendError(what + " (" + file_.string() + "): " + why);
    }

    // Parses the current row's column. The view points into SQLite's memory, so this has to be
    // done before the statement is stepped or reset.
    nlohmann::json Value(Statement& st, int column, const std::string& path) {
        if (sqlite3_column_type(st.get(), column) != SQLITE_TEXT)
            throw BackendError("the cloud node " + path + " holds no JSON text (" + file_.string() + ")");
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), column));
        return ParseStoredValue(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(st.get(), column))),
                                path);
    }

    // The statements go first: sqlite3_close refuses to close a connection that still has any, so
    // a new cached statement needs a line here. A second call does nothing.
    void Close() {
        readNode_.reset();
        readTree_.reset();
        insert_.reset();
        update_.reset();
        replace_.reset();
        lockedRead_.reset();
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statement> readNode_, readTree_, insert_, update_, replace_, lockedRead_;
    std::filesystem::path damagedCopy_;
    std::string openError_;
    std::atomic<bool> interrupted_{false};
    std::chrono::steady_clock::time_point busySince_;
};

}  // namespace

// Opens the file but does not create the tables; until EnsureSchema has run on a fresh file,
// preparing a node statement fails.
std::unique_ptr<Backend> OpenSqliteBackend(const std::filesystem::path& file) {
    return std::make_unique<SqliteBackend>(file);
}

}  // namespace hd::cloud
