/*
 * Loads settings from a SQLite file into memory when constructed, then saves changes through one
 * background thread. The constructor checks the file and reads its rows; if anything looks
 * damaged, it copies the file aside and builds a new one from the rows in memory. Later a change
 * moves from the setters into dirty_, from Flush() into pending_, and from WriterLoop() into
 * Commit(). The mutex mu_ guards pending_, the write status and the thread's flags. values_ and
 * dirty_ have no lock, so getters, setters and Flush() belong on a single thread.
 */
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <string_view>
#include <system_error>

namespace hd {

namespace {

// Discards result rows. After a failure the reason stays in sqlite3_errmsg(db) just until the next
// call on db, so callers read it at once.
bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// FNV-1a over the key, a separator, a type tag and the value: a single changed byte in
// a row always changes it.
template <class V>
std::int64_t CheckValue(std::string_view key, const V& value) {
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&](const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            // The multiplier is odd, so this step can be undone modulo 2^64: two states that
            // differ stay different as long as the same bytes follow.
            h ^= p[i];
            h *= 1099511628211ull;
        }
    };
    mix(key.data(), key.size());
    // Without the separator, key "a" with value "sb" and key "as" with value "b" would both hash
    // the bytes "assb", tag included.
    const char sep = 0;
    mix(&sep, 1);
    if (const auto* s = std::get_if<std::string>(&value)) {
        mix("s", 1);
        mix(s->data(), s->size());
    } else if (const auto* i = std::get_if<std::int64_t>(&value)) {
        mix("i", 1);
        // Shifting the bytes out, lowest first, gives the same check value on hosts of either byte
        // order.
        unsigned char bytes[8];
        for (int b = 0; b < 8; ++b) bytes[b] = static_cast<unsigned char>(static_cast<std::uint64_t>(*i) >> (8 * b));
        mix(bytes, 8);
    }
    return static_cast<std::int64_t>(h);
}

// The key is not escaped: the result goes into damage messages, not into SQL.
std::string Quoted(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 2);
    out.push_back('"');
    out.append(key);
    out.push_back('"');
    return out;
}

// Copies `from` to `to` and makes the copy durable; false with `why` set on failure
// (the partial copy is removed).
bool CopyDurably(const std::filesystem::path& from, const std::filesystem::path& to, std::string& why) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        why = "cannot read " + from.string() + ": " + std::strerror(errno);
        return false;
    }
    // O_EXCL makes this fail if the name already exists, so an earlier copy is not overwritten.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        // The text is built before close(), which may change errno.
        why = "cannot create " + to.string() + ": " + std::strerror(errno);
        ::close(in);
        return false;
    }
    bool ok = true;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "cannot read " + from.string() + ": " + std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        // write() may take part of the buffer: if 40000 of 65536 bytes go out, the next round
        // writes the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < n;) {
            ssize_t w = ::write(out, buf + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            // A write of zero bytes counts as a failure too, or this loop could spin without
            // progress.
            if (w <= 0) {
                why = "cannot write " + to.string() + ": " + std::strerror(errno);
                ok = false;
                break;
            }
            done += w;
        }
        // The break above leaves just the inner loop; this one ends the copy.
        if (!ok) break;
    }
    // The caller deletes the original after copying, so the data must have reached the disk before
    // success is reported.
    if (ok && ::fsync(out) != 0) {
        why = "cannot write " + to.string() + ": " + std::strerror(errno);
        ok = false;
    }
    // close() runs in either case and can itself report a late write error; testing ok second
    // keeps the first reason in `why`.
    if (::close(out) != 0 && ok) {
        why = "cannot write " + to.string() + ": " + std::strerror(errno);
        ok = false;
    }
    ::close(in);
    if (!ok) {
        // The error_code overload does not throw, and its result is dropped so that `why` still
        // names the original failure.
        std::error_code ec;
        std::filesystem::remove(to, ec);
    }
    return ok;
}

// Makes newly created directory entries durable, which fsync on the files alone does not promise.
// Failures are ignored. An empty path, as from a bare file name, means the current directory.
void SyncDirectory(const std::filesystem::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The stamp has a resolution of one second, so two copies can get the same one; CopyAside() adds a
// counter for that case.
std::string UtcStamp() {
    std::time_t t = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &utc);
    return buf;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::filesystem::path file) {
    // Takes the text by value because some callers pass error_ itself, which is assigned here.
    auto fail = [&](std::string why) {
        error_ = std::move(why);
        failedWrites_ = 1;
        writeError_ = error_;
    };
    std::error_code ec;
    // The error is not looked at: if the directory is still missing, opening the file fails next
    // and reports it.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // SQLite reads the file lazily, so one that is not a database can pass this call and is then
    // found by the first query below.
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        fail("cannot open settings file " + file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        // SQLite can hand back a handle even when opening fails, and that handle still has to be
        // closed.
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Waits up to two seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db_, 2000);

    // Read everything before anything is written.
    {
        // An intact file yields the single row "ok"; otherwise rows describe problems. The first
        // is kept and the rest are counted, so three problem rows end in "(and 2 more)".
        sqlite3_stmt* st = nullptr;
        int rows = 0;
        std::string first;
        if (sqlite3_prepare_v2(db_, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
                std::string line = text ? text : "";
                if (line == "ok") continue;
                if (rows++ == 0) first = line;
            }
            if (rc != SQLITE_DONE) damage_.push_back(std::string("integrity check failed: ") + sqlite3_errmsg(db_));
        } else {
            damage_.push_back(std::string("integrity check failed: ") + sqlite3_errmsg(db_));
        }
        sqlite3_finalize(st);
        if (rows > 0)
            damage_.push_back("integrity check: " + first +
                              (rows > 1 ? " (and " + std::to_string(rows - 1) + " more)" : std::string()));
    }
    bool hasTable = false, hasCheck = false;
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA table_info(settings)", -1, &st, nullptr) == SQLITE_OK) {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                // table_info returns one row per column and none for a missing table, so a single
                // row proves that the table exists.
                hasTable = true;
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                if (name && std::string_view(name) == "check_value") hasCheck = true;
            }
            if (rc != SQLITE_DONE) damage_.push_back(std::string("cannot read the table layout: ") + sqlite3_errmsg(db_));
        } else if (damage_.empty()) {
            // Noted just when the list is still empty, because an unreadable file would fail here
            // for the reason already recorded above.
            damage_.push_back(std::string("cannot read the table layout: ") + sqlite3_errmsg(db_));
        }
        sqlite3_finalize(st);
    }
    if (hasTable) {
        Load(hasCheck);
    } else if (damage_.empty()) {
        // A file that holds a schema but no settings table has lost it (a damaged name).
        sqlite3_stmt* st = nullptr;
        // A newly created file has an empty schema, counts 0 here and is not taken for damaged.
        if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) != SQLITE_OK ||
            sqlite3_step(st) != SQLITE_ROW)
            damage_.push_back(std::string("cannot read the schema: ") + sqlite3_errmsg(db_));
        else if (sqlite3_column_int64(st, 0) > 0)
            damage_.push_back("the file holds no settings table");
        sqlite3_finalize(st);
    }

    bool rebuilt = false;
    if (!damage_.empty()) {
        CopyAside(file);
        // An empty damagedCopy_ is how CopyAside() reports failure. Without a copy the original
        // must stay untouched, so the store goes on in memory with the rows it read.
        if (damagedCopy_.empty()) {
            CloseWithoutWriting();
            fail(error_);
            return;
        }
        if (!Rebuild(file)) {
            // Rebuild() can fail with the connection already closed, or with a handle left over
            // from a failed open.
            if (db_) CloseWithoutWriting();
            fail(error_);
            return;
        }
        rebuilt = true;
        hasTable = false;
    }
    if (!Prepare()) {
        // The message is built first, since closing the connection destroys the text it points to.
        std::string why = "cannot prepare settings file " + file.string() + ": " + sqlite3_errmsg(db_);
        CloseWithoutWriting();
        fail(std::move(why));
        return;
    }
    // A file of the layout without check values gets the column and every row's value;
    // a rebuilt one gets every row that could be read.
    if (rebuilt || (hasTable && !hasCheck)) {
        std::string why;
        // Prepare() leaves an existing table as it is, so an old layout needs the column added
        // here; a rebuilt file got it with its new table.
        bool upgraded = rebuilt || Exec(db_, "ALTER TABLE settings ADD COLUMN check_value INTEGER");
        if (!upgraded) why = sqlite3_errmsg(db_);
        // Commit() runs on this thread here, which works because the writer has not started.
        // Rewriting all of values_ fills in the check value of each row.
        if (upgraded && !values_.empty()) upgraded = Commit(values_, why);
        if (!upgraded) {
            std::string msg = "cannot write settings file " + file.string() + ": " + why;
            CloseWithoutWriting();
            fail(std::move(msg));
            return;
        }
    }
    // Started last, so nothing above shares db_ with another thread. The early returns leave
    // writer_ unstarted, which the destructor allows for.
    writer_ = std::thread([this] { WriterLoop(); });
}

SettingsStore::~SettingsStore() {
    // The flush is requested before stop_ is set, and WriterLoop() leaves just when no flush is
    // requested, so the last changes are still tried. The connection closes after the join because
    // the writer uses it.
    Flush();
    {
        std::lock_guard lock(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (db_) sqlite3_close(db_);
}

// Stops at the first statement that fails, so sqlite3_errmsg still holds its reason for the
// constructor.
bool SettingsStore::Prepare() {
    // WAL with full sync: every commit is durable, readers never block the writer.
    return Exec(db_, "PRAGMA journal_mode=WAL") && Exec(db_, "PRAGMA synchronous=FULL") &&
           Exec(db_,
                "CREATE TABLE IF NOT EXISTS settings ("
                " key TEXT PRIMARY KEY NOT NULL,"
                " text_value TEXT,"
                " int_value INTEGER,"
                " check_value INTEGER)");
}

// Closing the last connection normally merges the journal into the main file. Clearing db_ also
// switches the store to memory only: Flush() then drops changes instead of queueing them.
void SettingsStore::CloseWithoutWriting() {
    if (!db_) return;
    // No checkpoint: the file is left exactly as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db_);
    db_ = nullptr;
}

void SettingsStore::CopyAside(const std::filesystem::path& file) {
    std::string base = file.string() + ".damaged-" + UtcStamp();
    std::filesystem::path copy = base;
    std::error_code ec;
    // Looks for a name where both the copy and its journal are free, trying the plain stamp, then
    // "-2", "-3" and so on.
    for (int i = 2; std::filesystem::exists(copy, ec) || std::filesystem::exists(copy.string() + "-wal", ec); ++i)
        copy = base + "-" + std::to_string(i);
    std::string why;
    if (!CopyDurably(file, copy, why)) {
        error_ = "settings file " + file.string() + " is damaged and could not be copied aside (" + why +
                 "); nothing is written to it";
        return;
    }
    // The journal goes beside the copy under the name SQLite looks for, so the copy
    // opens as the file was.
    const std::filesystem::path wal = file.string() + "-wal";
    // For a missing journal file_size() sets ec and returns the largest value, so the size test
    // alone would not do. A missing or empty journal needs no copy.
    if (std::filesystem::file_size(wal, ec) > 0 && !ec && !CopyDurably(wal, copy.string() + "-wal", why)) {
        // The journal may hold commits that the main file lacks, so a copy without it is
        // incomplete and is removed.
        std::filesystem::remove(copy, ec);
        error_ = "settings file " + file.string() + " is damaged and could not be copied aside (" + why +
                 "); nothing is written to it";
        return;
    }
    // The new names must be durable before Rebuild() deletes the originals.
    SyncDirectory(file.parent_path());
    // Set last, because the constructor reads a non-empty path as proof that the whole copy
    // succeeded.
    damagedCopy_ = copy;
}

// Expects CopyAside() to have succeeded and the readable rows to be in values_. It leaves an empty
// database open; the constructor then creates the table and commits the rows.
bool SettingsStore::Rebuild(const std::filesystem::path& file) {
    CloseWithoutWriting();
    std::error_code ec;
    // The side files must go as well, since an old journal does not belong to the new database.
    for (const char* suffix : {"-wal", "-shm", ""}) {
        std::filesystem::path p = file.string() + suffix;
        // remove() returns false without an error when the file does not exist, which is fine
        // here; just a real error stops the rebuild.
        if (!std::filesystem::remove(p, ec) && ec) {
            error_ = "cannot replace damaged settings file " + file.string() + " (kept as " + damagedCopy_.string() +
                     "): " + ec.message();
            return false;
        }
    }
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error_ = "cannot open settings file " + file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    return true;
}

void SettingsStore::Load(bool hasCheck) {
    sqlite3_stmt* st = nullptr;
    const char* sql = hasCheck ? "SELECT key, text_value, int_value, check_value FROM settings"
                               : "SELECT key, text_value, int_value FROM settings";
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
        damage_.push_back(std::string("cannot read the settings: ") + sqlite3_errmsg(db_));
        return;
    }
    int skippedKeys = 0;
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            // Rows read before the error stay in values_ and go into the rebuilt file.
            damage_.push_back(std::string("reading the settings failed: ") + sqlite3_errmsg(db_));
            break;
        }
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
            ++skippedKeys;
            continue;
        }
        // The length comes from SQLite, so a key with a zero byte inside is kept whole.
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        // Both types are read before any text is fetched, because fetching may convert a column
        // and leave its type undefined.
        const int textType = sqlite3_column_type(st, 1);
        const int intType = sqlite3_column_type(st, 2);
        Value value;
        // A valid row fills exactly one of the two value columns; with both or neither filled
        // there is no telling which value was meant.
        if (intType == SQLITE_INTEGER && textType == SQLITE_NULL) {
            value = static_cast<std::int64_t>(sqlite3_column_int64(st, 2));
        } else if (textType == SQLITE_TEXT && intType == SQLITE_NULL) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            value = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
        } else {
            damage_.push_back("the value of " + Quoted(key) + " is unreadable and was left out");
            continue;
        }
        // A mismatch does not drop the value, but the note in damage_ still triggers the copy and
        // the rebuild. The rebuilt row gets a check value that matches the value kept here.
        if (hasCheck && (sqlite3_column_type(st, 3) != SQLITE_INTEGER ||
                         sqlite3_column_int64(st, 3) != CheckValue(key, value)))
            damage_.push_back("the row of " + Quoted(key) + " does not match its check value; kept as read");
        // A sound primary key cannot repeat, so this points to damage. emplace() leaves the first
        // value in place.
        if (!values_.emplace(key, std::move(value)).second)
            damage_.push_back(Quoted(key) + " is stored twice; the first row read was kept");
    }
    sqlite3_finalize(st);
    // These rows have no name to report, so they share one line with their count.
    if (skippedKeys > 0)
        damage_.push_back(std::to_string(skippedKeys) + (skippedKeys == 1 ? " row" : " rows") +
                          " without a readable key left out");
}

bool SettingsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // An integer under this key is not turned into text; the caller gets the fallback.
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

int SettingsStore::GetInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // The file can hold 64-bit values, which are clamped instead of wrapped: with a 32-bit int,
    // 3000000000 reads as 2147483647.
    if (auto* i = std::get_if<std::int64_t>(&it->second))
        return static_cast<int>(std::clamp<std::int64_t>(*i, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max()));
    return fallback;
}

void SettingsStore::SetString(const std::string& key, std::string value) {
    // Getters see the new value at once; dirty_ holds one entry per key, so repeated sets before a
    // flush write just the last value.
    values_[key] = value;
    dirty_[key] = std::move(value);
}

void SettingsStore::SetInt(const std::string& key, int value) {
    values_[key] = static_cast<std::int64_t>(value);
    dirty_[key] = static_cast<std::int64_t>(value);
}

void SettingsStore::DeleteKey(const std::string& key) {
    values_.erase(key);
    // The empty entry has to stay in dirty_, as it tells Commit() to delete the row.
    dirty_[key] = std::monostate{};
}

void SettingsStore::Flush() {
    if (!db_) {
        // No file (in memory by choice, or one that could not be opened): error() and
        // LastWriteError() already tell.
        dirty_.clear();
        return;
    }
    {
        std::lock_guard lock(mu_);
        // Newer values replace what an earlier flush or a failed commit left pending.
        for (auto& kv : dirty_) pending_[kv.first] = std::move(kv.second);
        // Tests pending_, not dirty_, so a flush without new changes still retries what a failed
        // commit put back.
        if (pending_.empty()) return;
        flushRequested_ = true;
    }
    dirty_.clear();
    cv_.notify_all();
}

std::string SettingsStore::LastWriteError() const {
    std::lock_guard lock(mu_);
    return writeError_;
}

int SettingsStore::FailedWrites() const {
    std::lock_guard lock(mu_);
    return failedWrites_;
}

void SettingsStore::SetWriteError(std::string why) {
    // Counts changes between empty and non-empty, not each new text: two failures and then a
    // success add two. mu_ is still held, so a reader that sees the new number waits in
    // LastWriteError() for the new text.
    if (why.empty() != writeError_.empty()) writeStatusVersion_.fetch_add(1, std::memory_order_release);
    writeError_ = std::move(why);
}

void SettingsStore::WaitIdle() {
    std::unique_lock lock(mu_);
    // Both flags are needed: the writer clears flushRequested_ before it commits, and writing_
    // covers the time until the result is in.
    cv_.wait(lock, [this] { return !flushRequested_ && !writing_; });
}

void SettingsStore::WriterLoop() {
    std::unique_lock lock(mu_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || flushRequested_; });
        if (!flushRequested_) return;  // stopped with nothing left to write
        // Cleared before the commit, so a flush that arrives while the lock is released sets it
        // again and gets its own round.
        flushRequested_ = false;
        Batch batch = std::move(pending_);
        pending_.clear();
        writing_ = true;
        // The commit runs without the lock, so Flush() and the status getters do not wait for the
        // disk.
        lock.unlock();
        std::string why;
        const bool committed = batch.empty() || Commit(batch, why);
        lock.lock();
        writing_ = false;
        if (committed) {
            SetWriteError({});
        } else {
            // flushRequested_ is not set again here, so a lasting error such as a full disk does
            // not make the loop retry endlessly.
            ++failedWrites_;
            SetWriteError("settings write failed: " + why);
            // Kept for the next flush; a value of the same key flushed meanwhile is newer
            // and stays.
            for (auto& kv : batch) pending_.insert(std::move(kv));
        }
        cv_.notify_all();
    }
}

bool SettingsStore::Commit(const Batch& batch, std::string& why) {
    // IMMEDIATE takes the write lock now, so a conflict with another writer shows up before any
    // row is touched and leaves nothing to roll back.
    if (!Exec(db_, "BEGIN IMMEDIATE")) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    sqlite3_stmt* up = nullptr;
    sqlite3_stmt* del = nullptr;
    bool ok = sqlite3_prepare_v2(db_,
                                 "INSERT INTO settings(key, text_value, int_value, check_value) "
                                 "VALUES(?1, ?2, ?3, ?4) "
                                 "ON CONFLICT(key) DO UPDATE SET text_value = excluded.text_value, "
                                 "int_value = excluded.int_value, check_value = excluded.check_value",
                                 -1, &up, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &del, nullptr) == SQLITE_OK;
    if (!ok) why = sqlite3_errmsg(db_);
    for (const auto& [key, value] : batch) {
        if (!ok) break;
        sqlite3_stmt* st = std::holds_alternative<std::monostate>(value) ? del : up;
        // A statement that has been stepped must be reset before it accepts new bindings.
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (auto* s = std::get_if<std::string>(&value)) {
            sqlite3_bind_text(st, 2, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
            sqlite3_bind_null(st, 3);
        } else if (auto* i = std::get_if<std::int64_t>(&value)) {
            sqlite3_bind_null(st, 2);
            sqlite3_bind_int64(st, 3, *i);
        }
        if (st == up) sqlite3_bind_int64(st, 4, CheckValue(key, value));
        ok = sqlite3_step(st) == SQLITE_DONE;
        // Read the reason now: the ROLLBACK below replaces it.
        if (!ok) why = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(up);
    sqlite3_finalize(del);
    // Changes count as saved just when COMMIT succeeds; it can still fail after every row went
    // through.
    if (ok && !Exec(db_, "COMMIT")) {
        ok = false;
        why = sqlite3_errmsg(db_);
    }
    // Ends the transaction that a failure left open, or the next BEGIN would fail. Its own result
    // does not matter.
    if (!ok) Exec(db_, "ROLLBACK");
    return ok;
}

}  // namespace hd
