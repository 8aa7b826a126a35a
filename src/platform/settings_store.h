// The key-value settings store: string and integer values under string keys, kept in
// one SQLite file. Reads come from memory; Set* changes memory only; Flush() hands
// every change since the last flush to a writer thread, which commits them in one
// durable transaction. A crash therefore loses at most what was not flushed.
#pragma once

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
    // says why, and the store keeps working in memory only.
    explicit SettingsStore(std::filesystem::path file);
    // An in-memory store with no file (tests, tools).
    SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    // Flushes and waits for the writer.
    ~SettingsStore();

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    bool HasKey(const std::string& key) const;
    std::string GetString(const std::string& key, const std::string& fallback = {}) const;
    int GetInt(const std::string& key, int fallback = 0) const;
    void SetString(const std::string& key, std::string value);
    void SetInt(const std::string& key, int value);
    void DeleteKey(const std::string& key);

    // Queues every unflushed change for one committed transaction; does not block on disk.
    void Flush();
    // Blocks until every queued flush is on disk (shutdown, tests).
    void WaitIdle();
    // Why the last commit failed; empty after a successful one. Failed values are kept
    // and written again by the next Flush().
    std::string LastWriteError() const;

private:
    using Value = std::variant<std::monostate, std::string, std::int64_t>;  // monostate: deleted
    using Batch = std::vector<std::pair<std::string, Value>>;

    void Load();
    void WriterLoop();
    bool Commit(const Batch& batch);

    std::map<std::string, Value> values_;
    std::map<std::string, Value> dirty_;

    sqlite3* db_ = nullptr;
    std::string error_;

    mutable std::mutex mu_;
    std::map<std::string, Value> retry_;
    std::string writeError_;
    std::condition_variable cv_;
    std::vector<Batch> queue_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread writer_;
};

}  // namespace hd
