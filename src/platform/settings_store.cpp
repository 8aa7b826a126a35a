#include "platform/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>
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

using StoredValue = std::variant<std::monostate, std::string, std::int64_t>;  // monostate: deleted
using StoredRows = std::map<std::string, StoredValue>;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " text_value TEXT,"
    " int_value INTEGER,"
    " check_value INTEGER)";

// Only a damaged file is damage; a busy file, a full or failing disk, a file that cannot
// be opened are reported as they are and leave the file alone.
bool IsCorruption(int extendedCode) {
    const int primary = extendedCode & 0xFF;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Writes (or deletes) the rows in one transaction on `db`; false with `why` on failure,
// nothing written.
bool WriteRows(sqlite3* db, const StoredRows& batch, std::string& why) {
    if (!Exec(db, "BEGIN IMMEDIATE")) {
        why = sqlite3_errmsg(db);
        return false;
    }
    sqlite3_stmt* up = nullptr;
    sqlite3_stmt* del = nullptr;
    bool ok = sqlite3_prepare_v2(db,
                                 "INSERT INTO settings(key, text_value, int_value, check_value) "
                                 "VALUES(?1, ?2, ?3, ?4) "
                                 "ON CONFLICT(key) DO UPDATE SET text_value = excluded.text_value, "
                                 "int_value = excluded.int_value, check_value = excluded.check_value",
                                 -1, &up, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, "DELETE FROM settings WHERE key = ?1", -1, &del, nullptr) == SQLITE_OK;
    if (!ok) why = sqlite3_errmsg(db);
    for (const auto& [key, value] : batch) {
        if (!ok) break;
        sqlite3_stmt* st = std::holds_alternative<std::monostate>(value) ? del : up;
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
        if (!ok) why = sqlite3_errmsg(db);
    }
    sqlite3_finalize(up);
    sqlite3_finalize(del);
    if (ok && !Exec(db, "COMMIT")) {
        ok = false;
        why = sqlite3_errmsg(db);
    }
    if (!ok) Exec(db, "ROLLBACK");
    return ok;
}

// ---- salvage: rows read from the file's bytes ----------------------------------------------
//
// When SQLite cannot read a row, its bytes may still be there: in the file, in the
// write-ahead log, or both. Every row of the settings table is a record of four columns
// (key, text value, integer value, check value) in SQLite's record format; one whose
// check value holds is the row as written. Records are looked for in the pages as the
// file and its log's committed frames leave them (the cells a table page lists), then
// anywhere in the bytes; the first are the current rows, the others may be older.

// Candidates by how current they are: anywhere in the bytes, listed by a page of the
// file, listed by a page of the log (newer than the file's).
enum class Found { Loose = 0, FilePage = 1, LogPage = 2 };

struct SalvagedRow {
    StoredValue value;
    Found where = Found::Loose;
};

std::uint32_t BigEndian(std::string_view b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int k = 0; k < bytes; ++k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    return v;
}

// A SQLite varint at `at`: its length (0 when it runs past the end) and value.
std::size_t ReadVarint(std::string_view b, std::size_t at, std::uint64_t& v) {
    v = 0;
    for (std::size_t k = 0; k < 9; ++k) {
        if (at + k >= b.size()) return 0;
        const auto c = static_cast<unsigned char>(b[at + k]);
        if (k == 8) {
            v = (v << 8) | c;
            return 9;
        }
        v = (v << 7) | (c & 0x7F);
        if (!(c & 0x80)) return k + 1;
    }
    return 0;
}

// Bytes of an integer of serial type `t` (1 to 6, 8, 9); -1 for any other type.
int IntegerBytes(std::uint64_t t) {
    static constexpr int kBytes[] = {-1, 1, 2, 3, 4, 6, 8, -1, 0, 0};
    return t < 10 ? kBytes[t] : -1;
}

std::int64_t ReadInteger(std::string_view b, std::size_t at, std::uint64_t t) {
    if (t == 8) return 0;
    if (t == 9) return 1;
    const int n = IntegerBytes(t);
    std::uint64_t v = (static_cast<unsigned char>(b[at]) & 0x80) ? ~0ull : 0ull;  // sign extension
    for (int k = 0; k < n; ++k) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    return static_cast<std::int64_t>(v);
}

// A row of the settings table whose record starts at `at` and lies wholly before `end`,
// when its check value holds.
std::optional<std::pair<std::string, StoredValue>> ReadRecord(std::string_view b, std::size_t at, std::size_t end) {
    std::uint64_t headerSize = 0;
    std::size_t pos = at + ReadVarint(b, at, headerSize);
    if (pos == at || headerSize < 5 || headerSize > 37 || at + headerSize > end) return std::nullopt;
    std::uint64_t types[4];
    for (auto& t : types) {
        const std::size_t n = ReadVarint(b, pos, t);
        if (n == 0) return std::nullopt;
        pos += n;
    }
    if (pos != at + headerSize) return std::nullopt;  // exactly the table's four columns
    const auto isText = [](std::uint64_t t) { return t >= 13 && t % 2 == 1; };
    const bool textValue = isText(types[1]);
    const bool intValue = IntegerBytes(types[2]) >= 0;
    if (!isText(types[0]) || textValue == intValue || (!textValue && types[1] != 0) || (!intValue && types[2] != 0) ||
        IntegerBytes(types[3]) < 0)
        return std::nullopt;
    const std::uint64_t keyLength = (types[0] - 13) / 2;
    const std::uint64_t textLength = textValue ? (types[1] - 13) / 2 : 0;
    const auto intLength = static_cast<std::uint64_t>(intValue ? IntegerBytes(types[2]) : 0);
    const auto checkLength = static_cast<std::uint64_t>(IntegerBytes(types[3]));
    if (keyLength + textLength + intLength + checkLength > end - pos) return std::nullopt;
    std::string key(b.substr(pos, keyLength));
    pos += keyLength;
    StoredValue value;
    if (textValue) {
        value = std::string(b.substr(pos, textLength));
        pos += textLength;
    } else {
        value = ReadInteger(b, pos, types[2]);
        pos += intLength;
    }
    if (ReadInteger(b, pos, types[3]) != CheckValue(key, value)) return std::nullopt;
    return std::pair{std::move(key), std::move(value)};
}

// The rows a table leaf page lists in its cells (page 1 has the file header first).
template <class F>
void ReadLeafPage(std::string_view page, bool firstPage, F&& found) {
    const std::size_t header = firstPage ? 100 : 0;
    if (page.size() < header + 8 || static_cast<unsigned char>(page[header]) != 0x0D) return;
    const std::uint32_t cells = BigEndian(page, header + 3, 2);
    for (std::uint32_t k = 0; k < cells; ++k) {
        const std::size_t pointer = header + 8 + 2 * static_cast<std::size_t>(k);
        if (pointer + 2 > page.size()) break;
        const std::size_t cell = BigEndian(page, pointer, 2);
        std::uint64_t payload = 0, rowid = 0;
        const std::size_t a = ReadVarint(page, cell, payload);
        const std::size_t r = a ? ReadVarint(page, cell + a, rowid) : 0;
        if (!a || !r) continue;
        if (auto row = ReadRecord(page, cell + a + r, page.size())) found(std::move(*row));
    }
}

bool ValidPageSize(std::uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

// Every row found in the file's bytes and its log's, the most current of each key.
std::map<std::string, SalvagedRow> SalvageRows(std::string_view file, std::string_view log) {
    std::map<std::string, SalvagedRow> rows;
    auto offer = [&](std::pair<std::string, StoredValue> row, Found where) {
        auto [it, added] = rows.try_emplace(std::move(row.first), SalvagedRow{std::move(row.second), where});
        // A later loose find is a later write (the log follows the file); a page's row
        // stays unless a more current page lists it.
        if (!added && (where > it->second.where || (where == Found::Loose && it->second.where == Found::Loose)))
            it->second = SalvagedRow{std::move(row.second), where};
    };

    // The pages as the file and the log's committed frames leave them.
    std::uint32_t pageSize = file.size() >= 100 ? BigEndian(file, 16, 2) : 0;
    if (pageSize == 1) pageSize = 65536;
    if (!ValidPageSize(pageSize)) pageSize = 4096;  // a damaged header: SQLite's default
    std::map<std::uint32_t, std::pair<std::string_view, Found>> pages;
    for (std::size_t at = 0; at + pageSize <= file.size(); at += pageSize)
        pages[static_cast<std::uint32_t>(at / pageSize) + 1] = {file.substr(at, pageSize), Found::FilePage};
    if (log.size() >= 32 && (BigEndian(log, 0, 4) & ~1u) == 0x377F0682u && ValidPageSize(BigEndian(log, 8, 4))) {
        const std::size_t logPageSize = BigEndian(log, 8, 4);
        const std::uint32_t salt1 = BigEndian(log, 16, 4), salt2 = BigEndian(log, 20, 4);
        std::vector<std::pair<std::uint32_t, std::string_view>> transaction;
        for (std::size_t at = 32; at + 24 + logPageSize <= log.size(); at += 24 + logPageSize) {
            // A frame of an earlier generation of the log ends it.
            if (BigEndian(log, at + 8, 4) != salt1 || BigEndian(log, at + 12, 4) != salt2) break;
            transaction.emplace_back(BigEndian(log, at, 4), log.substr(at + 24, logPageSize));
            if (BigEndian(log, at + 4, 4) == 0) continue;  // the transaction goes on
            for (const auto& [number, page] : transaction) pages[number] = {page, Found::LogPage};
            transaction.clear();
        }
    }
    for (const auto& [number, page] : pages)
        ReadLeafPage(page.first, number == 1, [&, where = page.second](auto row) { offer(std::move(row), where); });

    for (std::string_view bytes : {file, log})
        for (std::size_t at = 0; at < bytes.size(); ++at)
            if (auto row = ReadRecord(bytes, at, bytes.size())) offer(std::move(*row), Found::Loose);
    return rows;
}

// At most `limit` bytes of a file; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& path, std::size_t limit) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string out;
    char buf[65536];
    while (out.size() < limit) {
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, limit - out.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::filesystem::path file) {
    auto fail = [&](std::string why) {
        error_ = std::move(why);
        failedWrites_ = 1;
        writeError_ = error_;
    };
    std::error_code ec;
    bool tooShort = false;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // A new file cut off by a crash before its rename; the file itself is untouched.
    for (const char* suffix : {"", "-journal"}) std::filesystem::remove(NewFilePath(file).string() + suffix, ec);

    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) {
        // A first start. The file appears whole or not at all, so an empty or short
        // settings file is never the store's own doing.
        std::string why;
        if (!WriteNewFile(file, {}, why)) {
            fail("cannot create settings file " + file.string() + ": " + why);
            return;
        }
    } else if (std::filesystem::is_regular_file(status)) {
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        tooShort = !ec && size < kSmallestFile;
        if (tooShort)
            damage_.push_back(size == 0 ? std::string("the file is empty")
                                        : "the file is only " + std::to_string(size) +
                                              (size == 1 ? " byte" : " bytes") + " long");
    }
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        fail("cannot open settings file " + file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, kBusyMilliseconds);

    // Read everything before anything is written. Only corruption is damage; a file
    // another program holds locked, or a failing disk, is left exactly as it is.
    std::string unreadable;
    bool readInFull = damage_.empty();
    auto failed = [&](const char* what) {
        const int rc = sqlite3_extended_errcode(db_);
        std::string line = std::string(what) + ": " + sqlite3_errmsg(db_);
        readInFull = false;
        if (IsCorruption(rc))
            damage_.push_back(std::move(line));
        else if (unreadable.empty())
            unreadable = std::move(line);
    };
    bool hasTable = false, hasCheck = false;
    if (!tooShort) {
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
            if (rc != SQLITE_DONE) failed("integrity check failed");
        } else {
            failed("integrity check failed");
        }
        sqlite3_finalize(st);
        if (rows > 0) {
            readInFull = false;
            damage_.push_back("integrity check: " + first +
                              (rows > 1 ? " (and " + std::to_string(rows - 1) + " more)" : std::string()));
        }
    }
    if (!tooShort && unreadable.empty()) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA table_info(settings)", -1, &st, nullptr) == SQLITE_OK) {
            int rc;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                hasTable = true;
                const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
                if (name && std::string_view(name) == "check_value") hasCheck = true;
            }
            if (rc != SQLITE_DONE) failed("cannot read the table layout");
        } else if (damage_.empty()) {
            failed("cannot read the table layout");
        }
        sqlite3_finalize(st);
    }
    if (!tooShort && unreadable.empty()) {
        if (hasTable) {
            if (!Load(hasCheck, unreadable)) readInFull = false;
        } else if (damage_.empty()) {
            // A file that holds a schema but no settings table has lost it (a damaged name).
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) != SQLITE_OK ||
                sqlite3_step(st) != SQLITE_ROW)
                failed("cannot read the schema");
            else if (sqlite3_column_int64(st, 0) > 0)
                damage_.push_back("the file holds no settings table");
            sqlite3_finalize(st);
        }
    }

    if (!unreadable.empty()) {
        // Busy or failing: the game goes on with what the file's bytes hold, and writes
        // nothing to it.
        CloseWithoutWriting();
        damage_.clear();
        values_.clear();
        Salvage(file, /*tableReadInFull=*/false, /*report=*/false);
        fail("settings file " + file.string() + " cannot be read now (" + unreadable +
             "); it is left as it is and nothing is saved to it");
        return;
    }

    bool rebuilt = false;
    if (!damage_.empty()) {
        CopyAside(file);
        if (damagedCopy_.empty()) {
            CloseWithoutWriting();
            fail(error_);
            return;
        }
        Salvage(file, readInFull, /*report=*/true);
        if (!Rebuild(file)) {
            if (db_) CloseWithoutWriting();
            fail(error_);
            return;
        }
        rebuilt = true;
        hasTable = false;
    }
    if (!Prepare()) {
        std::string why = "cannot prepare settings file " + file.string() + ": " + sqlite3_errmsg(db_);
        CloseWithoutWriting();
        fail(std::move(why));
        return;
    }
    // A file of the layout without check values gets the column and every row's value.
    if (!rebuilt && hasTable && !hasCheck) {
        std::string why;
        bool upgraded = Exec(db_, "ALTER TABLE settings ADD COLUMN check_value INTEGER");
        if (!upgraded) why = sqlite3_errmsg(db_);
        if (upgraded && !values_.empty()) upgraded = Commit(values_, why);
        if (!upgraded) {
            std::string msg = "cannot write settings file " + file.string() + ": " + why;
            CloseWithoutWriting();
            fail(std::move(msg));
            return;
        }
    }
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

bool SettingsStore::Prepare() {
    // WAL with full sync: every commit is durable, readers never block the writer.
    return Exec(db_, "PRAGMA journal_mode=WAL") && Exec(db_, "PRAGMA synchronous=FULL") && Exec(db_, kCreateTable);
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

bool SettingsStore::Rebuild(const std::filesystem::path& file) {
    CloseWithoutWriting();
    // The new file is made whole beside the damaged one and then takes its name, so a
    // crash on the way leaves one of the two (and the copy aside).
    std::string why;
    if (!WriteNewFile(file, values_, why)) {
        error_ = "cannot replace damaged settings file " + file.string() + " (kept as " + damagedCopy_.string() +
                 "): " + why;
        return false;
    }
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        error_ = "cannot open settings file " + file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyMilliseconds);
    return true;
}

std::filesystem::path SettingsStore::NewFilePath(const std::filesystem::path& file) {
    return file.string() + ".new";
}

bool SettingsStore::WriteNewFile(const std::filesystem::path& file, const std::map<std::string, Value>& rows,
                                 std::string& why) {
    const std::filesystem::path made = NewFilePath(file);
    std::error_code ec;
    std::filesystem::remove(made, ec);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(made.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK;
    // A rollback journal while it is made: once committed, everything is in the file
    // itself, which is all that is renamed. The store's own connection turns on WAL.
    ok = ok && Exec(db, "PRAGMA journal_mode=DELETE") && Exec(db, "PRAGMA synchronous=FULL") && Exec(db, kCreateTable);
    if (ok && !rows.empty()) {
        Batch batch(rows.begin(), rows.end());
        ok = WriteRows(db, batch, why);
    } else if (!ok) {
        why = db ? sqlite3_errmsg(db) : "out of memory";
    }
    if (sqlite3_close(db) != SQLITE_OK && ok) {
        ok = false;
        why = "cannot close " + made.string();
    }
    if (ok) {
        // The damaged file's journal must not be replayed into the new one.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::remove(file.string() + suffix, ec);
            if (ec) {
                ok = false;
                why = "cannot remove " + file.string() + suffix + ": " + ec.message();
                break;
            }
        }
    }
    if (ok && ::rename(made.c_str(), file.c_str()) != 0) {
        ok = false;
        why = "cannot rename " + made.string() + ": " + std::strerror(errno);
    }
    if (!ok) {
        std::filesystem::remove(made, ec);
        std::filesystem::remove(made.string() + "-journal", ec);
        return false;
    }
    SyncDirectory(file.parent_path());
    return true;
}

bool SettingsStore::Load(bool hasCheck, std::string& unreadable) {
    sqlite3_stmt* st = nullptr;
    const char* sql = hasCheck ? "SELECT key, text_value, int_value, check_value FROM settings"
                               : "SELECT key, text_value, int_value FROM settings";
    auto failed = [&](const char* what) {
        std::string line = std::string(what) + ": " + sqlite3_errmsg(db_);
        if (IsCorruption(sqlite3_extended_errcode(db_)))
            damage_.push_back(std::move(line));
        else
            unreadable = std::move(line);
    };
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
        failed("cannot read the settings");
        return false;
    }
    bool complete = true;
    int skippedKeys = 0;
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
            failed("reading the settings failed");
            complete = false;
            break;
        }
        if (sqlite3_column_type(st, 0) != SQLITE_TEXT) {
            ++skippedKeys;
            continue;
        }
        std::string key(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                        static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        const int textType = sqlite3_column_type(st, 1);
        const int intType = sqlite3_column_type(st, 2);
        Value value;
        if (intType == SQLITE_INTEGER && textType == SQLITE_NULL) {
            value = static_cast<std::int64_t>(sqlite3_column_int64(st, 2));
        } else if (textType == SQLITE_TEXT && intType == SQLITE_NULL) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            value = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
        } else {
            damage_.push_back("the value of " + Quoted(key) + " is unreadable and was left out");
            continue;
        }
        if (hasCheck && (sqlite3_column_type(st, 3) != SQLITE_INTEGER ||
                         sqlite3_column_int64(st, 3) != CheckValue(key, value))) {
            damage_.push_back("the row of " + Quoted(key) + " does not match its check value");
            unchecked_.insert(key);
        }
        if (!values_.emplace(key, std::move(value)).second)
            damage_.push_back(Quoted(key) + " is stored twice; the first row read was kept");
    }
    sqlite3_finalize(st);
    if (skippedKeys > 0)
        damage_.push_back(std::to_string(skippedKeys) + (skippedKeys == 1 ? " row" : " rows") +
                          " without a readable key left out");
    return complete;
}

void SettingsStore::Salvage(const std::filesystem::path& file, bool tableReadInFull, bool report) {
    const std::string bytes = ReadFileBytes(file, kMaxSalvageBytes);
    const std::string log = ReadFileBytes(file.string() + "-wal", kMaxSalvageBytes);
    for (auto& [key, row] : SalvageRows(bytes, log)) {
        auto it = values_.find(key);
        if (it != values_.end()) {
            // Read by SQLite: it stands unless its check value failed.
            if (!unchecked_.erase(key)) continue;
            it->second = std::move(row.value);
            if (report) damage_.push_back("an intact row of " + Quoted(key) + " was found in the file's bytes and taken");
            continue;
        }
        // A row that no page lists, beside a table read in full, is an old one.
        if (row.where == Found::Loose && tableReadInFull) continue;
        if (report)
            damage_.push_back("the row of " + Quoted(key) + ", which could not be read, was recovered from the file's bytes");
        values_.emplace(key, std::move(row.value));
    }
    if (report)
        for (const auto& key : unchecked_) damage_.push_back("the row of " + Quoted(key) + " is kept as read");
    unchecked_.clear();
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

bool SettingsStore::Commit(const Batch& batch, std::string& why) { return WriteRows(db_, batch, why); }

}  // namespace hd
