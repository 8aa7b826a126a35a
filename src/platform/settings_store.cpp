#include "platform/settings_store.h"

#include <sqlite3.h>

#include <system_error>

namespace hd {

namespace {

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

}  // namespace

SettingsStore::SettingsStore() = default;

SettingsStore::SettingsStore(std::filesystem::path file) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        error_ = "cannot open settings file " + file.string() + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory");
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, 2000);
    // WAL with full sync: every commit is durable, readers never block the writer.
    if (!Exec(db_, "PRAGMA journal_mode=WAL") || !Exec(db_, "PRAGMA synchronous=FULL") ||
        !Exec(db_,
              "CREATE TABLE IF NOT EXISTS settings ("
              " key TEXT PRIMARY KEY NOT NULL,"
              " text_value TEXT,"
              " int_value INTEGER)")) {
        error_ = "cannot prepare settings file " + file.string() + ": " + sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    Load();
    writer_ = std::thread([this] { WriterLoop(); });
}

SettingsStore::~SettingsStore() {
    Flush();
    {
        std::lock_guard lock(mu_);
        stop_ = true;
    }
    cv_.notify_all();
    if (writer_.joinable()) writer_.join();
    if (db_) sqlite3_close(db_);
}

void SettingsStore::Load() {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, text_value, int_value FROM settings", -1, &st, nullptr) != SQLITE_OK)
        return;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (sqlite3_column_type(st, 2) != SQLITE_NULL)
            values_[key] = static_cast<std::int64_t>(sqlite3_column_int64(st, 2));
        else if (sqlite3_column_type(st, 1) != SQLITE_NULL)
            values_[key] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                       static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
    }
    sqlite3_finalize(st);
}

bool SettingsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

std::string SettingsStore::GetString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

int SettingsStore::GetInt(const std::string& key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<std::int64_t>(&it->second)) return static_cast<int>(*i);
    return fallback;
}

void SettingsStore::SetString(const std::string& key, std::string value) {
    values_[key] = value;
    dirty_[key] = std::move(value);
}

void SettingsStore::SetInt(const std::string& key, int value) {
    values_[key] = static_cast<std::int64_t>(value);
    dirty_[key] = static_cast<std::int64_t>(value);
}

void SettingsStore::DeleteKey(const std::string& key) {
    values_.erase(key);
    dirty_[key] = std::monostate{};
}

void SettingsStore::Flush() {
    if (!db_) {
        dirty_.clear();
        return;
    }
    {
        std::lock_guard lock(mu_);
        // Values of a failed commit go first so that newer changes override them.
        for (auto& kv : retry_) dirty_.insert(std::move(kv));
        retry_.clear();
        if (dirty_.empty()) return;
        queue_.emplace_back(dirty_.begin(), dirty_.end());
    }
    dirty_.clear();
    cv_.notify_all();
}

std::string SettingsStore::LastWriteError() const {
    std::lock_guard lock(mu_);
    return writeError_;
}

void SettingsStore::WaitIdle() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void SettingsStore::WriterLoop() {
    std::unique_lock lock(mu_);
    for (;;) {
        cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        if (queue_.empty()) {
            if (stop_) return;
            continue;
        }
        // Later batches overwrite earlier ones; commit them together.
        std::map<std::string, Value> merged;
        for (auto& b : queue_)
            for (auto& kv : b) merged[kv.first] = std::move(kv.second);
        queue_.clear();
        writing_ = true;
        lock.unlock();
        Batch batch(merged.begin(), merged.end());
        bool committed = Commit(batch);
        std::string why = committed ? std::string() : std::string(sqlite3_errmsg(db_));
        lock.lock();
        writing_ = false;
        if (!committed) {
            // Keep the values for the next flush instead of dropping them.
            writeError_ = "settings write failed: " + why;
            for (auto& kv : batch) retry_.insert(std::move(kv));
        } else {
            writeError_.clear();
        }
        cv_.notify_all();
    }
}

bool SettingsStore::Commit(const Batch& batch) {
    if (!Exec(db_, "BEGIN IMMEDIATE")) return false;
    sqlite3_stmt* up = nullptr;
    sqlite3_stmt* del = nullptr;
    bool ok = sqlite3_prepare_v2(db_,
                                 "INSERT INTO settings(key, text_value, int_value) VALUES(?1, ?2, ?3) "
                                 "ON CONFLICT(key) DO UPDATE SET text_value = excluded.text_value, "
                                 "int_value = excluded.int_value",
                                 -1, &up, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db_, "DELETE FROM settings WHERE key = ?1", -1, &del, nullptr) == SQLITE_OK;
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
        ok = sqlite3_step(st) == SQLITE_DONE;
    }
    sqlite3_finalize(up);
    sqlite3_finalize(del);
    if (ok) ok = Exec(db_, "COMMIT");
    if (!ok) Exec(db_, "ROLLBACK");
    return ok;
}

}  // namespace hd
