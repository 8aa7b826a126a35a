// The settings store keeps flushed values across a reopen, and only those; a damaged
// file is copied aside before anything is written; a failed commit is reported with its
// real reason and never wins over a newer value.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>

#include "platform/settings_store.h"
#include "platform/store_file.h"

namespace hd {
namespace {

using test::IntegrityCheck;
using test::ReadBytes;
using test::RunSql;
using test::WriteBytes;

// Runs SettingsStore against real SQLite files in a folder of each test's own. Values are set in
// memory, Flush hands them to a commit on another thread, and WaitIdle blocks until that is done;
// a second store on the same file then shows what was really written. The damage tests write a
// healthy store, alter its bytes or tables while it is closed and open it again. The commit tests
// plant a trigger in the file beforehand, so that an INSERT fails on demand.
class SettingsStoreTest : public ::testing::Test {
protected:
    // The test's name is part of the path, so tests of one run do not share files.
    // current_test_info is set here because gtest builds the fixture while the test is current.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("hd_settings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path file = dir / "settings.sqlite3";
    // Clears what an aborted run may have left. The folder is not created again, so a test that
    // writes the file without a store has to make it first.
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Iterating throws if the folder does not exist, so call this only after something has created
    // it.
    std::vector<std::filesystem::path> DamagedCopies() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
        return out;
    }
};

TEST_F(SettingsStoreTest, FlushedValuesSurviveReopen) {
    {
        SettingsStore s(file);
        ASSERT_TRUE(s.ok()) << s.error();
        s.SetString("player", R"({"name":"Kim 'O; DROP"})");
        s.SetInt("SoundOff", 1);
        s.SetString("gone", "x");
        s.Flush();
        // The key was already flushed, so this deletion has to remove a stored row and not just a
        // pending value.
        s.DeleteKey("gone");
        s.SetInt("SoundOff", 0);
        s.Flush();
        s.SetString("unflushed", "lost");
        s.WaitIdle();
    }
    SettingsStore s(file);
    EXPECT_TRUE(s.damage().empty());
    EXPECT_EQ(s.GetString("player"), R"({"name":"Kim 'O; DROP"})");
    // The fallback 7 is neither of the values stored, 1 and then 0, so a lost key cannot pass for
    // the right answer.
    EXPECT_EQ(s.GetInt("SoundOff", 7), 0);
    EXPECT_FALSE(s.HasKey("gone"));
    // The destructor flushes what is left, so "unflushed" is kept by a clean shutdown.
    EXPECT_EQ(s.GetString("unflushed"), "lost");
}

TEST_F(SettingsStoreTest, ReadsAreTypedAndFallBack) {
    SettingsStore s(file);
    s.SetInt("n", 5);
    s.SetString("t", "text");
    EXPECT_EQ(s.GetInt("n"), 5);
    // A value of the other type counts as absent: the integer 5 comes back as the fallback, not as
    // "5".
    EXPECT_EQ(s.GetString("n", "fb"), "fb");
    EXPECT_EQ(s.GetInt("t", -1), -1);
    EXPECT_EQ(s.GetInt("absent", 3), 3);
}

TEST_F(SettingsStoreTest, UnopenableFileIsReportedAndStoreWorksInMemory) {
    std::filesystem::create_directories(file);  // a directory where the file should be
    SettingsStore s(file);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error().find(file.string()), std::string::npos);
    EXPECT_EQ(s.LastWriteError(), s.error());
    // The failed open is booked as one failed write, so a caller that only watches the write
    // status learns of it too.
    EXPECT_EQ(s.FailedWrites(), 1);
    s.SetInt("k", 1);
    s.Flush();
    EXPECT_EQ(s.GetInt("k"), 1);
}

TEST_F(SettingsStoreTest, FileOfTheLayoutWithoutCheckValuesIsReadInFullAndUpgraded) {
    std::filesystem::create_directories(dir);
    ASSERT_EQ(RunSql(file,
                     "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, text_value TEXT, int_value INTEGER);"
                     "INSERT INTO settings VALUES ('player', '{\"mmr\":5}', NULL), ('SoundOff', NULL, 1);"),
              "");
    // The first pass reads the old table, the second reads the file as the first pass left it.
    for (int open = 0; open < 2; ++open) {
        SettingsStore s(file);
        ASSERT_TRUE(s.ok()) << s.error();
        // The streamed front() is evaluated only when the check fails, and then the list has at
        // least one entry.
        EXPECT_TRUE(s.damage().empty()) << s.damage().front();
        EXPECT_EQ(s.GetString("player"), "{\"mmr\":5}");
        EXPECT_EQ(s.GetInt("SoundOff"), 1);
    }
    EXPECT_TRUE(DamagedCopies().empty());
}

// ---- damaged files -------------------------------------------------------------------------

constexpr const char* kRecord = R"({"matches":37,"AccountName":"Lee"})";

// A store file as the game leaves it: the record, the sound switch, nothing in the journal.
void WriteRealStore(const std::filesystem::path& file) {
    SettingsStore s(file);
    s.SetString("player", kRecord);
    s.SetInt("SoundOff", 1);
    // The store is closed when the function returns, so callers can alter the file's bytes
    // directly.
    s.Flush();
}

// Zeroes page `index` (from 0) of the file.
std::function<void(const std::filesystem::path&)> ZeroPage(std::size_t index) {
    return [index](const std::filesystem::path& file) {
        std::string bytes = ReadBytes(file);
        ASSERT_GE(bytes.size(), (index + 1) * 4096u);
        bytes.replace(index * 4096, 4096, std::string(4096, '\0'));
        WriteBytes(file, bytes);
    };
}

// Replaces the first `from` in the bytes by `to` (same length).
std::function<void(const std::filesystem::path&)> ReplaceBytes(std::string from, std::string to) {
    // The strings are captured by copy because the returned function runs after the parameters are
    // gone.
    return [from, to](const std::filesystem::path& file) {
        std::string bytes = ReadBytes(file);
        // The first match is taken. "player{" occurs in the table row, where the value follows the
        // key, while an index entry has the row number after the key.
        const auto at = bytes.find(from);
        // A failed ASSERT leaves only this lambda. The test would go on with an unaltered file and
        // stop at its own check that damage was reported.
        ASSERT_NE(at, std::string::npos) << from;
        // A different length would shift all later bytes and break the offsets inside the file,
        // which is more damage than the case is about.
        bytes.replace(at, from.size(), to);
        WriteBytes(file, bytes);
    };
}

TEST_F(SettingsStoreTest, DamagedFileIsCopiedAsideReportedAndRebuiltFromWhatCouldBeRead) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
        const char* reported;                  // a fragment of one damage line
        std::vector<std::string> keptKeys;     // exactly the keys readable after the rebuild
        bool recordWhole = false;              // "player" holds the record as written
    };
    const std::string oldLayout =
        "DROP TABLE settings; CREATE TABLE settings (key TEXT PRIMARY KEY, text_value TEXT, int_value INTEGER);";
    auto sql = [](std::string text) {
        return [text](const std::filesystem::path& file) { ASSERT_EQ(RunSql(file, text), ""); };
    };
    const Case cases[] = {
        // The key of the record's row damaged: the index still finds "player", so a new
        // profile written under it would replace the old row.
        // The key of the record's row damaged: the index still finds "player", so a new
        // profile written under it would replace the old row.
        {"damaged key", ReplaceBytes("player{", "plbyer{"), "integrity check", {"plbyer", "SoundOff"}},
        {"damaged value", ReplaceBytes("\"matches\":37", "\"matches\":17"), "does not match its check value",
         {"player", "SoundOff"}},
        {"zeroed index page", ZeroPage(2), "integrity check", {"player", "SoundOff"}, true},
        // SQLite reads nothing of these; the rows are found in the file's bytes.
        {"zeroed first page", ZeroPage(0), "not a database", {"player", "SoundOff"}, true},
        {"no settings table", sql("ALTER TABLE settings RENAME TO settingz;"), "recovered from the file's bytes",
         {"player", "SoundOff"}, true},
        {"row without a key",
         sql(oldLayout + "INSERT INTO settings VALUES (NULL, 'x', NULL), ('player', 'p', NULL);"),
         "1 row without a readable key", {"player"}},
        {"row without a value", sql(oldLayout + "INSERT INTO settings VALUES ('a', NULL, NULL), ('b', 'p', NULL);"),
         "value of \"a\" is unreadable", {"b"}},
        {"not a database",
         [](const std::filesystem::path& file) { WriteBytes(file, std::string(600, 'x')); }, "not a database", {}},
        // A file too short to hold a database is damage, not a first start.
        {"cut to one byte", [](const std::filesystem::path& file) { WriteBytes(file, "S"); }, "only 1 byte long", {}},
        {"cut to nothing", [](const std::filesystem::path& file) { WriteBytes(file, ""); }, "the file is empty", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        WriteRealStore(file);
        c.damage(file);
        const std::string damaged = ReadBytes(file);
        {
            SettingsStore s(file);
            EXPECT_TRUE(s.ok()) << s.error();
            ASSERT_FALSE(s.damage().empty());
            bool found = false;
            for (const auto& line : s.damage()) found = found || line.find(c.reported) != std::string::npos;
            EXPECT_TRUE(found) << s.damage().front();
            // The file as found, byte for byte, before anything was written.
            ASSERT_FALSE(s.damagedCopy().empty());
            EXPECT_EQ(ReadBytes(s.damagedCopy()), damaged);
            for (const auto& key : c.keptKeys) EXPECT_TRUE(s.HasKey(key)) << key;
            for (const std::string key : {"player", "plbyer", "SoundOff", "b"}) {
                if (std::find(c.keptKeys.begin(), c.keptKeys.end(), key) == c.keptKeys.end()) {
                    EXPECT_FALSE(s.HasKey(key)) << key;
                }
            }
            if (c.recordWhole) {
                EXPECT_EQ(s.GetString("player"), kRecord);
            }
            s.SetInt("after", 1);
        }
        EXPECT_EQ(DamagedCopies().size(), 1u);
        EXPECT_EQ(IntegrityCheck(file), "ok");
        SettingsStore again(file);
        EXPECT_TRUE(again.damage().empty()) << again.damage().front();
        for (const auto& key : c.keptKeys) EXPECT_TRUE(again.HasKey(key)) << key;
        EXPECT_EQ(again.GetInt("after"), 1);
    }
}

// A file that cannot be read now is no damage: left byte for byte as it is, nothing
// copied aside, nothing written, and the store works in memory on the rows its bytes hold.
TEST_F(SettingsStoreTest, FileThatCannotBeReadNowIsLeftAsItIsAndReadIntoMemory) {
    struct Case {
        const char* name;
        // Makes the file unreadable; returns what undoes it.
        std::function<std::function<void()>(const std::filesystem::path&)> block;
        const char* reported;  // a fragment of error()
    };
    const Case cases[] = {
        {"held locked by another program",
         [](const std::filesystem::path& file) -> std::function<void()> {
             sqlite3* other = nullptr;
             EXPECT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
             // Exclusive locking: the other program keeps the file locked until it closes.
             EXPECT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             return [other] { sqlite3_close(other); };
         },
         "locked"},
        {"a directory in the journal's place",
         [](const std::filesystem::path& file) -> std::function<void()> {
             const std::filesystem::path wal = file.string() + "-wal";
             std::filesystem::create_directory(wal);
             return [wal] { std::filesystem::remove(wal); };
         },
         "cannot be read now"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        WriteRealStore(file);
        const std::string before = ReadBytes(file);
        const std::function<void()> unblock = c.block(file);
        {
            SettingsStore s(file);
            EXPECT_FALSE(s.ok());
            EXPECT_NE(s.error().find(c.reported), std::string::npos) << s.error();
            EXPECT_NE(s.error().find("nothing is saved"), std::string::npos) << s.error();
            EXPECT_TRUE(s.damage().empty()) << s.damage().front();
            EXPECT_TRUE(s.damagedCopy().empty());
            EXPECT_EQ(s.GetString("player"), kRecord);
            EXPECT_EQ(s.GetInt("SoundOff"), 1);
            EXPECT_EQ(s.FailedWrites(), 1);
            s.SetString("player", "{}");
            s.Flush();
        }
        unblock();
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_TRUE(DamagedCopies().empty());
        SettingsStore again(file);
        EXPECT_TRUE(again.ok()) << again.error();
        EXPECT_TRUE(again.damage().empty()) << again.damage().front();
        EXPECT_EQ(again.GetString("player"), kRecord);
    }
}

// A crash between the rows of a new file and its rename leaves the old file as it was.
TEST_F(SettingsStoreTest, ANewFileLeftByACrashIsDroppedAndTheFileKept) {
    std::filesystem::create_directories(dir);
    WriteRealStore(file);
    WriteBytes(file.string() + ".new", "half of a new file");
    SettingsStore s(file);
    EXPECT_TRUE(s.ok()) << s.error();
    EXPECT_TRUE(s.damage().empty()) << s.damage().front();
    EXPECT_EQ(s.GetString("player"), kRecord);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
}

// ---- failed commits ---------------------------------------------------------------------------

TEST_F(SettingsStoreTest, FailedCommitIsReportedWithItsRealReasonAndRetried) {
    WriteRealStore(file);
    // The trigger looks up its switch in a table, so another connection can end the failures with
    // a plain UPDATE while the store stays open.
    ASSERT_EQ(RunSql(file,
                     "CREATE TABLE refuse (on_ INTEGER); INSERT INTO refuse VALUES (1);"
                     "CREATE TRIGGER refuse_write BEFORE INSERT ON settings WHEN (SELECT on_ FROM refuse) = 1 "
                     "BEGIN SELECT RAISE(ABORT, 'the disk says no'); END;"),
              "");
    SettingsStore s(file);
    ASSERT_TRUE(s.ok()) << s.error();
    // Only a change of the version is checked, not its value. It moves when a write starts to fail
    // and again when writing recovers, so a caller can poll it.
    const auto version = s.WriteStatusVersion();
    s.SetInt("SoundOff", 0);
    s.Flush();
    s.WaitIdle();
    EXPECT_NE(s.LastWriteError().find("the disk says no"), std::string::npos) << s.LastWriteError();
    EXPECT_EQ(s.FailedWrites(), 1);
    EXPECT_NE(s.WriteStatusVersion(), version);

    ASSERT_EQ(RunSql(file, "UPDATE refuse SET on_ = 0;"), "");
    const auto failing = s.WriteStatusVersion();
    s.Flush();  // nothing new: the failed value is written again
    s.WaitIdle();
    EXPECT_EQ(s.LastWriteError(), "");
    EXPECT_NE(s.WriteStatusVersion(), failing);
    // The first store is still open, so the value must come from the file. The fallback 7 would
    // show a missing row.
    SettingsStore reopened(file);
    EXPECT_EQ(reopened.GetInt("SoundOff", 7), 0);
}

// A SQL function gate(v) for every connection of this process while installed: the first
// time v = 1 it waits until the test opens the gate and then fails the statement.
struct Gate {
    // Guards the three flags below, which the test thread and the committing thread both use.
    std::mutex mu;
    std::condition_variable cv;
    bool entered = false;
    bool open = false;
    bool failed = false;

    // A single shared instance, because SQLite calls a plain function pointer and gets no user
    // data from Install.
    static Gate& Get() {
        static Gate gate;
        return gate;
    }
    static void Call(sqlite3_context* ctx, int, sqlite3_value** argv) {
        Gate& g = Get();
        std::unique_lock lock(g.mu);
        // Once a failure has happened, 1 passes like any other value. A store that wrongly wrote
        // the old 1 again would therefore succeed, and the test could see it.
        if (sqlite3_value_int64(argv[0]) != 1 || g.failed) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        g.failed = true;
        g.entered = true;
        g.cv.notify_all();
        // Waiting releases the mutex, so the test can take it to set open. The limit of 20 s keeps
        // a broken run from hanging for good.
        g.cv.wait_for(lock, std::chrono::seconds(20), [&] { return g.open; });
        sqlite3_result_error(ctx, "write refused", -1);
    }
    static int Install(sqlite3* db, char**, const sqlite3_api_routines*) {
        return sqlite3_create_function(db, "gate", 1, SQLITE_UTF8, nullptr, &Gate::Call, nullptr, nullptr);
    }
};

TEST_F(SettingsStoreTest, ValueOfAFailedCommitNeverReplacesANewerOne) {
    WriteRealStore(file);
    // SQLite looks up gate only when the trigger fires, so the trigger can be created before the
    // function is registered.
    ASSERT_EQ(RunSql(file, "CREATE TRIGGER gated BEFORE INSERT ON settings BEGIN SELECT gate(NEW.int_value); END;"),
              "");
    auto entry = reinterpret_cast<void (*)()>(&Gate::Install);
    // Must come before the store is opened: SQLite calls the entry for each new connection, and
    // one opened earlier would not know gate.
    sqlite3_auto_extension(entry);
    {
        SettingsStore s(file);
        ASSERT_TRUE(s.ok()) << s.error();
        s.SetInt("n", 1);
        s.Flush();
        {
            // The commit of 1 is under way when 2 is flushed.
            std::unique_lock lock(Gate::Get().mu);
            ASSERT_TRUE(Gate::Get().cv.wait_for(lock, std::chrono::seconds(20), [] { return Gate::Get().entered; }));
        }
        // The commit of 1 is held inside gate at this point, so 2 is flushed before that commit
        // has failed.
        s.SetInt("n", 2);
        s.Flush();
        {
            std::lock_guard lock(Gate::Get().mu);
            Gate::Get().open = true;
        }
        Gate::Get().cv.notify_all();
        s.WaitIdle();
        // One more flush gives a kept copy of the failed 1 a chance to be written after 2, which
        // is the mistake this test looks for.
        s.SetInt("other", 3);
        s.Flush();
        s.WaitIdle();
        EXPECT_EQ(s.GetInt("n"), 2);
    }
    // The registration is process-wide, so it is withdrawn to keep later connections from getting
    // gate.
    sqlite3_cancel_auto_extension(entry);
    SettingsStore reopened(file);
    // The check above read the live store; this one reads the file, where an old value written
    // last would show.
    EXPECT_EQ(reopened.GetInt("n"), 2);
    EXPECT_EQ(reopened.GetInt("other"), 3);
}

}  // namespace
}  // namespace hd
