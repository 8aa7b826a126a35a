// The key-value settings store: string and integer values under string keys, kept in
// one SQLite file. Reads come from memory; Set* changes memory only; Flush() hands
// every change since the last flush to a writer thread, which commits them in one
// durable transaction. A crash therefore loses at most what was not flushed.
//
// Every row carries a check value over its key and value. Opening reads the whole file
// and runs SQLite's integrity check; when anything cannot be read with confidence (a
// failed check, a read error, a row with no key or a wrong check value) the file and its
// journal are first copied aside ("<file>.damaged-<UTC time>"), then the file is built
// anew from every row that could be read. damage() lists what was found.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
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

    // Reads every row into values_, noting what is damaged. `hasCheck`: the table has
    // the check column.
    void Load(bool hasCheck);
    bool Prepare();
    bool Rebuild(const std::filesystem::path& file);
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
