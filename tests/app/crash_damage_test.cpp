// Crashes and damage, in the manner of SQLite's own tests: bot matches killed at random
// moments, and a real store file damaged one byte at a time. After each: no crash, the
// store passes the integrity check or the damaged file was copied aside, the profile's
// match counters never go backwards, and every change of the profile was reported. A store
// found busy or damaged at start-up keeps what it can, and a second copy never runs beside
// the first. scripts/kill-test runs many more kills by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "services/app_context.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/store_file.h"
#include "profile/player_data.h"

extern char** environ;

namespace hd {
namespace {

struct Counters {
    int matches = 0, wins = 0, losses = 0;
};

class CrashDamageTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("hd_crash_" + std::to_string(getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path file = dir / "settings.sqlite3";
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
    }

    // Starts `handduel simulate` on the data directory; output goes to `log`.
    pid_t StartSimulation(int matches, std::uint64_t seed, const std::filesystem::path& log) {
        std::vector<std::string> args = {HANDDUEL_BINARY, "--resources",         HANDDUEL_ASSET_DIR,
                                         "simulate",      "--matches",           std::to_string(matches),
                                         "--seed",        std::to_string(seed),  "--data-dir",
                                         dir.string()};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    // Runs `handduel simulate` to its end; its exit status (-1: it did not exit by itself).
    int RunSimulation(int matches, std::uint64_t seed, const std::filesystem::path& log) {
        const pid_t pid = StartSimulation(matches, seed, log);
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    std::vector<std::filesystem::path> DamagedCopies() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().find(".damaged-") != std::string::npos) out.push_back(e.path());
        return out;
    }
};

// Reads the profile as a start-up would, in this process; `reported` tells whether the
// store or the profile found something to report.
Counters ReadProfile(const std::filesystem::path& file, bool& reported, std::filesystem::path* copy = nullptr,
                     PlayerData* loaded = nullptr) {
    Counters c;
    {
        SettingsStore store(file);
        std::unique_ptr<PlayerData> profile;
        const PlayerData::LoadReport report = PlayerData::LoadOrCreate(ProfileOutlets(&store, nullptr), profile);
        reported = !store.damage().empty() || !report.problem.empty() || !store.ok();
        if (copy) *copy = store.damagedCopy();
        c = {profile->matches, profile->wins, profile->losses};
        if (loaded) *loaded = *profile;
    }
    return c;
}

TEST_F(CrashDamageTest, BotMatchesKilledAtRandomMomentsLoseNothingRecorded) {
    const char* seedText = std::getenv("HANDDUEL_FUZZ_SEED");
    const std::uint64_t seed = seedText ? std::strtoull(seedText, nullptr, 10) : 20261223;
    SCOPED_TRACE("HANDDUEL_FUZZ_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    const std::filesystem::path log = dir.string() + ".stderr";
    Counters last;
    int kills = 0;
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        // Every eighth run is a short one left to finish, so matches are recorded even
        // where the binary is slow (sanitizers).
        const bool finish = run % 8 == 7;
        // A long run lasts well past the kill (a match takes a millisecond or two).
        pid_t pid = StartSimulation(finish ? 2 : 5000, random(), log);
        ASSERT_GT(pid, 0);
        // Waits for the process's end for up to a random time, then kills it.
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        ASSERT_GE(pidfd, 0);
        pollfd pfd{pidfd, POLLIN, 0};
        const int delayMs = finish ? -1 : static_cast<int>(random() % 120);
        const bool ended = poll(&pfd, 1, delayMs) > 0;
        if (!ended) {
            kill(pid, SIGKILL);
            ++kills;
        }
        close(pidfd);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Ended by itself with success, or by our kill: never by a crash.
        if (WIFSIGNALED(status))
            EXPECT_EQ(WTERMSIG(status), SIGKILL) << test::ReadBytes(log);
        else
            EXPECT_EQ(WEXITSTATUS(status), 0) << test::ReadBytes(log);
        const std::string err = test::ReadBytes(log);
        EXPECT_EQ(err.find("damaged"), std::string::npos) << err;
        if (!std::filesystem::exists(file)) continue;  // killed before the store was made
        EXPECT_EQ(test::IntegrityCheck(file), "ok");
        bool reported = false;
        const Counters now = ReadProfile(file, reported);
        EXPECT_FALSE(reported);
        EXPECT_GE(now.matches, last.matches);
        EXPECT_GE(now.wins, last.wins);
        EXPECT_GE(now.losses, last.losses);
        EXPECT_EQ(now.matches, now.wins + now.losses);
        last = now;
    }
    EXPECT_GT(kills, 20);
    EXPECT_GT(last.matches, 0);
    RecordProperty("kills", kills);
    std::filesystem::remove(log);
}

// What a store found at start-up does to the matches it holds: a busy one keeps them
// (nothing is written to it), a damaged one is copied aside and reported, and the record
// is kept wherever its bytes are still whole.
TEST_F(CrashDamageTest, StoreFoundBusyOrDamagedAtStartUpKeepsEveryMatchItCan) {
    struct Case {
        const char* name;
        // Acts on the store before the run; returns what undoes it after the run.
        std::function<std::function<void()>(const std::filesystem::path&)> before;
        int status;          // of the run of two matches
        const char* stderrHas;
        bool copiedAside;
        int matchesAfter;    // the record's matches after the run (3 stored)
    };
    const Case cases[] = {
        {"held locked by another program",
         [](const std::filesystem::path& store) -> std::function<void()> {
             sqlite3* other = nullptr;
             EXPECT_EQ(sqlite3_open(store.c_str(), &other), SQLITE_OK);
             EXPECT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; COMMIT;", nullptr,
                                    nullptr, nullptr),
                       SQLITE_OK);
             return [other] { sqlite3_close(other); };
         },
         1, "database is locked", false, 3},
        {"zeroed first page",
         [](const std::filesystem::path& store) -> std::function<void()> {
             std::string bytes = test::ReadBytes(store);
             EXPECT_GE(bytes.size(), 4096u);
             bytes.replace(0, 4096, std::string(4096, '\0'));
             test::WriteBytes(store, bytes);
             return [] {};
         },
         0, "damaged", true, 5},
        {"cut to one byte",
         [](const std::filesystem::path& store) -> std::function<void()> {
             test::WriteBytes(store, "S");
             return [] {};
         },
         0, "only 1 byte long", true, 2},
    };
    const std::filesystem::path log = dir.string() + ".stderr";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ASSERT_EQ(RunSimulation(3, 7, log), 0) << test::ReadBytes(log);
        const std::string stored = test::ReadBytes(file);
        const std::function<void()> after = c.before(file);
        EXPECT_EQ(RunSimulation(2, 8, log), c.status) << test::ReadBytes(log);
        after();
        const std::string err = test::ReadBytes(log);
        EXPECT_NE(err.find(c.stderrHas), std::string::npos) << err;
        const auto copies = DamagedCopies();
        EXPECT_EQ(copies.size(), c.copiedAside ? 1u : 0u);
        if (!c.copiedAside) {
            EXPECT_EQ(test::ReadBytes(file), stored);
        }
        EXPECT_EQ(test::IntegrityCheck(file), "ok");
        bool reported = false;
        const Counters now = ReadProfile(file, reported);
        EXPECT_FALSE(reported);
        EXPECT_EQ(now.matches, c.matchesAfter);
        EXPECT_EQ(now.matches, now.wins + now.losses);
    }
    std::filesystem::remove(log);
}

// A second copy started while the first runs is refused, whatever was removed from the
// data directory meanwhile, so the first one's matches are never lost to it.
TEST_F(CrashDamageTest, RemovingFilesOfTheDataDirectoryLetsNoSecondCopyIn) {
    const std::filesystem::path firstLog = dir.string() + ".first", secondLog = dir.string() + ".second";
    const pid_t first = StartSimulation(100000, 11, firstLog);
    ASSERT_GT(first, 0);
    // The store appears whole once the first copy holds the directory.
    for (int i = 0; i < 3000 && !std::filesystem::exists(file); ++i) usleep(10'000);
    ASSERT_TRUE(std::filesystem::exists(file)) << test::ReadBytes(firstLog);
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path() != file && e.path().filename().string().rfind("settings.sqlite3", 0) != 0)
            std::filesystem::remove_all(e.path());  // the lock file of earlier versions included
    EXPECT_EQ(RunSimulation(5, 12, secondLog), 1);
    const std::string err = test::ReadBytes(secondLog);
    EXPECT_NE(err.find("in use by another copy"), std::string::npos) << err;
    int status = 0;
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first copy ended before the second was tried";
    kill(first, SIGKILL);
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_EQ(test::IntegrityCheck(file), "ok");
    bool reported = false;
    const Counters now = ReadProfile(file, reported);
    EXPECT_FALSE(reported);
    EXPECT_EQ(now.matches, now.wins + now.losses);
    std::filesystem::remove(firstLog);
    std::filesystem::remove(secondLog);
}

TEST_F(CrashDamageTest, SingleByteDamagesAreCopiedAsideOrChangeNothingUnreported) {
    // A real store: the game's own file after some matches.
    {
        const std::filesystem::path log = dir.string() + ".stderr";
        pid_t pid = StartSimulation(3, 7, log);
        ASSERT_GT(pid, 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << test::ReadBytes(log);
        std::filesystem::remove(log);
    }
    bool reported = false;
    PlayerData original;
    ReadProfile(file, reported, nullptr, &original);
    ASSERT_FALSE(reported);
    ASSERT_EQ(original.matches, 3);
    const std::string pristine = test::ReadBytes(file);
    ASSERT_FALSE(std::filesystem::exists(file.string() + "-wal") &&
                 std::filesystem::file_size(file.string() + "-wal") > 0);

    const char* seedText = std::getenv("HANDDUEL_FUZZ_SEED");
    const std::uint64_t seed = seedText ? std::strtoull(seedText, nullptr, 10) : 20261223;
    SCOPED_TRACE("HANDDUEL_FUZZ_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    int copied = 0, noticed = 0, keptProfile = 0;
    for (int round = 0; round < 300; ++round) {
        std::string bytes = pristine;
        const std::size_t at = random() % bytes.size();
        const auto flip = static_cast<char>(1 + random() % 255);
        bytes[at] = static_cast<char>(bytes[at] ^ flip);
        SCOPED_TRACE("byte " + std::to_string(at) + " ^ " + std::to_string(static_cast<unsigned char>(flip)));
        for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
        test::WriteBytes(file, bytes);

        std::filesystem::path copy;
        PlayerData loaded;
        const Counters c = ReadProfile(file, reported, &copy, &loaded);
        if (!copy.empty()) {
            ++copied;
            EXPECT_EQ(test::ReadBytes(copy), bytes);
        }
        EXPECT_TRUE(test::IntegrityCheck(file) == "ok" || !copy.empty());
        // Stamps of the load itself aside, the profile is the one stored, or that it is
        // not was reported.
        loaded.offline_since = original.offline_since;
        loaded.free_gems_wait = original.free_gems_wait;
        if (!(loaded == original)) {
            EXPECT_TRUE(reported);
            ++noticed;
        } else if (!copy.empty()) {
            ++keptProfile;  // damaged, copied aside, and the profile read whole
        }
        if (c.matches < original.matches) {
            EXPECT_TRUE(reported);
        }
    }
    // The seeded damages reach the file's pages, not only its unused bytes.
    EXPECT_GT(copied, 0);
    RecordProperty("copied_aside", copied);
    RecordProperty("profile_changed", noticed);
    RecordProperty("copied_kept_profile", keptProfile);
    std::printf("damaged and copied aside: %d of 300; of those the profile kept: %d\n", copied, keptProfile);
}

}  // namespace
}  // namespace hd
