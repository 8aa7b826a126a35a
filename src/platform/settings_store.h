// The key-value settings store: string and integer values under string keys, kept in
// one SQLite file. Reads come from memory; Set* changes memory only; Flush() hands
// every change since the last flush to a writer thread, which commits them in one
// durable transaction. A crash therefore loses at most what was not flushed.
//
// Every row carries a check value over its key and value. Opening reads the whole file
// and runs SQLite's integrity check. When the file is damaged (SQLite finds it corrupt or
// no database, a failed check, a row with no key or a wrong check value, a file too short
// to be a database) the file and its journal are first copied aside
// ("<file>.damaged-<UTC time>"); rows SQLite could not read are then looked for in the
// file's bytes (records whose check value holds), and a new file is made from every row
// found and takes the damaged one's name. damage() lists what was found. A file that
// cannot be read for another reason (held locked by another program past a short wait, a
// failing or full disk) is no damage: it is left as it is, `ok()` is false, and the store
// works in memory on the rows its bytes hold.
//
// The file appears whole or not at all: a new one is made beside it ("<file>.new") and
// renamed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

struct sqlite3;

namespace hd {

class SettingsStore {
public:
    // Opens (creating if needed) the store file. On failure `ok()` is false, `error()`
    // says why, and the store keeps working in memory only (with what it could read).
    explicit SettingsStore(std::filesystem::path file);
    // An in-memory store with no file (tests, tools).
    SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    // Flushes and waits for the writer.
    ~SettingsStore();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // What opening found damaged, one line each; empty when the file was read in full.
    const std::vector<std::string>& damage() const { return damage_; }
    // Where the damaged file was copied before it was rebuilt; empty when it was not.
    const std::filesystem::path& damagedCopy() const { return damagedCopy_; }

    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& fallback = {}) const;
    int GetInt(const std::string& key, int fallback = 0) const;
    void SetString(const std::string& key, std::string value);
    void SetInt(const std::string& key, int value);
    void DeleteKey(const std::string& key);

    // Queues every unflushed change for one committed transaction; does not block on disk.
    void Flush();
    // Blocks until every queued flush has been tried (shutdown, tests).
    void WaitIdle();
    // Why the last commit failed; empty after a successful one. Failed values are kept
    // and written again by the next Flush(), unless a newer value of the key was flushed
    // meanwhile. A store whose file could not be opened reports error() here.
    std::string LastWriteError() const;
    // Commits that failed since opening (1 for a file that could not be opened at all).
    int FailedWrites() const;
    // Changes whenever LastWriteError() turns empty or non-empty; cheap enough to read
    // every frame.
    std::uint64_t WriteStatusVersion() const { return writeStatusVersion_.load(std::memory_order_acquire); }

private:
    using Value = std::variant<std::monostate, std::string, std::int64_t>;  // monostate: deleted
    using Batch = std::map<std::string, Value>;

    // A file shorter than this holds no database (the smallest page SQLite writes).
    static constexpr std::uintmax_t kSmallestFile = 512;
    // How long opening waits for a file another program holds locked.
    static constexpr int kBusyMilliseconds = 2000;
    // The most of a file (and of its log) that is looked through for rows.
    static constexpr std::size_t kMaxSalvageBytes = 64u << 20;

    // Reads every row into values_, noting what is damaged (in damage_) and why the file
    // could not be read otherwise (in `unreadable`). `hasCheck`: the table has the check
    // column. True when the table was read to its end.
    bool Load(bool hasCheck, std::string& unreadable);
    // Takes into values_ the rows found in the bytes of `file` and its log that SQLite did
    // not read, or read with a wrong check value; `tableReadInFull`: rows no page lists
    // are old ones. `report`: each goes into damage_.
    void Salvage(const std::filesystem::path& file, bool tableReadInFull, bool report);
    bool Prepare();
    // Replaces the damaged file by one made from values_ and opens it.
    bool Rebuild(const std::filesystem::path& file);
    static std::filesystem::path NewFilePath(const std::filesystem::path& file);
    // Makes a settings file holding `rows` beside `file`, then renames it to `file` (whose
    // journal is removed first); false with `why` on failure, `file` untouched.
    static bool WriteNewFile(const std::filesystem::path& file, const std::map<std::string, Value>& rows,
                             std::string& why);
    void CopyAside(const std::filesystem::path& file);
    void CloseWithoutWriting();
    void WriterLoop();
    // Commits the batch; on failure returns false with `why` set.
    bool Commit(const Batch& batch, std::string& why);
    void SetWriteError(std::string why);  // mu_ held

    std::map<std::string, Value> values_;
    Batch dirty_;

    sqlite3* db_ = nullptr;
    std::string error_;
    std::vector<std::string> damage_;
    std::set<std::string> unchecked_;  // rows read whose check value failed
    std::filesystem::path damagedCopy_;

    mutable std::mutex mu_;
    Batch pending_;  // flushed and not yet committed; newer values replace older ones
    bool flushRequested_ = false;
    std::string writeError_;
    int failedWrites_ = 0;
    std::atomic<std::uint64_t> writeStatusVersion_{0};
    std::condition_variable cv_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread writer_;
};

}  // namespace hd
