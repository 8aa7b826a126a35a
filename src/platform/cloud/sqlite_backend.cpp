/*
 * Keeps the node table in one SQLite file, reached over a single connection. Opening prepares that
 * connection; on a fresh file EnsureSchema must then run before nodes can be read or written,
 * because it creates their table. Reads and writes go through statements prepared on first use and
 * kept until the connection closes. A write names the version it was based on, so one that lost a
 * race comes back as a conflict instead of overwriting the newer value.
 */
#include "platform/cloud/sqlite_backend.h"

#include <sqlite3.h>

#include <string>
#include <utility>

namespace hd::cloud {

namespace {

// The layout this build writes; EnsureSchema migrates older ones up to it.
constexpr std::int64_t kSchemaVersion = 1;
// How long a statement waits for another connection's write lock before it fails.
constexpr int kBusyTimeoutMs = 10'000;

// The cached statements carry bindings and a cursor position from call to call, so an instance
// serves one call at a time; CloudClient keeps its backend on the worker thread.
class SqliteBackend final : public Backend {
public:
    explicit SqliteBackend(std::filesystem::path file) : file_(std::move(file)) {
        const int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite usually hands back a handle even when opening fails. It supplies the detailed
            // message, which must be copied before the handle is closed.
            std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw BackendError("cannot open the cloud store " + file_.string() + ": " + why);
        }
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // WriteNode tells a duplicate path from other constraint failures by an extended code;
        // without this call sqlite3_step would return only the general SQLITE_CONSTRAINT.
        sqlite3_extended_result_codes(db_, 1);
        try {
            // The first statement reads the file: a file that is not a database fails here.
            // WAL: readers never wait for the writer, and processes share the file.
            Exec("PRAGMA journal_mode=WAL", "cannot open the cloud store");
            // In WAL mode this skips a sync at each commit: a power cut may lose the latest
            // commits but does not corrupt the file.
            Exec("PRAGMA synchronous=NORMAL", "cannot open the cloud store");
        } catch (...) {
            // A constructor that throws never gets its destructor run, so the connection is closed
            // here.
            Close();
            throw;
        }
    }
    ~SqliteBackend() override { Close(); }

    void EnsureSchema() override {
        // One writer at a time lays out a fresh file; the others then find it done.
        Exec("BEGIN IMMEDIATE", "cannot lay out the cloud store");
        try {
            Exec("CREATE TABLE IF NOT EXISTS schema_version ("
                 " id INTEGER PRIMARY KEY CHECK (id = 1),"
                 " version INTEGER NOT NULL)",
                 "cannot lay out the cloud store");
            // Zero stands for a missing row. A fresh file reads 0, gets its tables and row 1; the
            // next opening reads 1, skips both branches and just commits.
            std::int64_t version = 0;
            {
                // The inner block finalizes this statement, which still stands on its row, before
                // the tables are created and the transaction ends.
                Statement st(*this, "SELECT version FROM schema_version WHERE id = 1");
                if (st.Step("cannot read the cloud store's layout")) version = sqlite3_column_int64(st.get(), 0);
            }
            if (version > kSchemaVersion)
                throw BackendError("the cloud store " + file_.string() + " has layout version " +
                                   std::to_string(version) + ", newer than this build knows (" +
                                   std::to_string(kSchemaVersion) + ")");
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
            // Called directly, not through Exec, so that a failing rollback cannot replace the
            // error being rethrown.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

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

    std::optional<nlohmann::json> ReadTree(const std::string& path) override {
        CheckPath(path);
        // The nodes below `path` are those from path + "/" up to path + "0", "0" being the
        // character after "/": a range on the key, with no pattern characters to escape.
        Statement& st = Cached(readTree_,
                               "SELECT path, value FROM nodes"
                               " WHERE path = ?1 OR (path > ?2 AND path < ?3) ORDER BY path");
        st.Bind(1, path);
        st.Bind(2, path + "/");
        // For the path "games/7" the bounds are "games/7/" and "games/70": "games/7/a" lies
        // between them, while "games/70" and "games/7-b" do not. This relies on SQLite's default
        // byte-by-byte text comparison.
        st.Bind(3, path + "0");
        std::optional<nlohmann::json> tree;
        try {
            // Ordered by path, a node always comes before the nodes below it.
            while (st.Step("cannot read the cloud tree " + path)) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
                const std::string nodePath(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st.get(), 0)));
                // Reading "a/b", the row "a/b/c/d" gives "c/d", the extra 1 skipping the slash;
                // the row "a/b" itself gives an empty relative path.
                const std::string_view relative =
                    nodePath.size() > path.size() ? std::string_view(nodePath).substr(path.size() + 1) : std::string_view();
                // Created at the first row, so a path with no rows returns nullopt, not a JSON
                // null.
                if (!tree) tree = nlohmann::json();
                PlaceInTree(*tree, relative, Value(st, 1, nodePath));
            }
        } catch (...) {
            // Parsing or placing a value can throw between two steps; a cached statement left in
            // mid-read would refuse new bindings on the next call.
            st.Reset();
            throw;
        }
        st.Reset();
        return tree;
    }

    // Zero or less means the node was read as absent and must be inserted; a positive version must
    // still match. Expecting 3 while 3 is stored writes the value and makes it 4; if 4 is already
    // stored, no row matches and the result is Conflict.
    WriteResult WriteNode(const std::string& path, const nlohmann::json& value, std::int64_t expectedVersion) override {
        CheckPath(path);
        const std::string text = StoredText(value, path);
        if (expectedVersion <= 0) {
            Statement& st = Cached(insert_, "INSERT INTO nodes (path, value, version) VALUES (?1, ?2, 1)");
            st.Bind(1, path);
            st.Bind(2, text);
            // Stepped directly because Statement::Step would throw on the constraint code that has
            // to become a Conflict here.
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
        return sqlite3_changes(db_) == 1 ? WriteResult::Written : WriteResult::Conflict;
    }

private:
    // A prepared statement, reset after each use by its caller.
    class Statement {
    public:
        Statement(SqliteBackend& owner, const char* sql) : owner_(owner) {
            const int rc = sqlite3_prepare_v2(owner.db_, sql, -1, &st_, nullptr);
            if (rc != SQLITE_OK) owner.Fail("cannot prepare a statement of the cloud store", rc);
        }
        ~Statement() { sqlite3_finalize(st_); }
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        sqlite3_stmt* get() const { return st_; }
        void Bind(int index, const std::string& text) {
            // SQLITE_TRANSIENT makes SQLite copy the text at once. Callers pass temporaries such
            // as path + "/", which are gone before the statement is stepped.
            Check(sqlite3_bind_text(st_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        }
        void Bind(int index, std::int64_t value) { Check(sqlite3_bind_int64(st_, index, value)); }
        // True: a row is ready; false: done. Throws on an error.
        bool Step(const std::string& what) {
            const int rc = sqlite3_step(st_);
            if (rc == SQLITE_ROW) return true;
            if (rc == SQLITE_DONE) return false;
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

    // Prepared on first use because preparing fails while the nodes table does not exist. Once the
    // slot is filled `sql` is ignored, so a slot must always be paired with the same text.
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
        // The connection may hold no error of its own, in which case the text for `rc` is used.
        if (why.empty() || why == "not an error") why = sqlite3_errstr(rc);
        throw BackendError(what + " (" + file_.string() + "): " + why);
    }

    nlohmann::json Value(Statement& st, int column, const std::string& path) {
        // Checked before the text is fetched, since sqlite3_column_text would convert a blob or
        // give null for NULL; a TEXT column can still hold a blob.
        if (sqlite3_column_type(st.get(), column) != SQLITE_TEXT)
            throw BackendError("the cloud node " + path + " holds no JSON text (" + file_.string() + ")");
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), column));
        return ParseStoredValue(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(st.get(), column))),
                                path);
    }

    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones. Leaving them to member destruction would be too late, as that follows the destructor's
    // body.
    void Close() {
        readNode_.reset();
        readTree_.reset();
        insert_.reset();
        update_.reset();
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statement> readNode_, readTree_, insert_, update_;
};

}  // namespace

std::unique_ptr<Backend> OpenSqliteBackend(const std::filesystem::path& file) {
    return std::make_unique<SqliteBackend>(file);
}

}  // namespace hd::cloud
