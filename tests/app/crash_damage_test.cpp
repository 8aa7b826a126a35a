// Crashes and damage, in the manner of SQLite's own tests: bot matches killed at random
// moments, and a real store file damaged one byte at a time. After each: no crash, the
// store passes the integrity check or the damaged file was copied aside, the profile's
// match counters never go backwards, and every change of the profile was reported.
// scripts/kill-test runs many more kills by hand.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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
        pid_t pid = StartSimulation(finish ? 2 : 40, random(), log);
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
    int copied = 0, noticed = 0;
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
        loaded.offlineTime = original.offlineTime;
        loaded.FreeGemCooltime = original.FreeGemCooltime;
        if (!(loaded == original)) {
            EXPECT_TRUE(reported);
            ++noticed;
        }
        if (c.matches < original.matches) {
            EXPECT_TRUE(reported);
        }
    }
    // The seeded damages reach the file's pages, not only its unused bytes.
    EXPECT_GT(copied, 0);
    RecordProperty("copied_aside", copied);
    RecordProperty("profile_changed", noticed);
}

}  // namespace
}  // namespace hd
