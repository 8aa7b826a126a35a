// The executable's command line: help and version on stdout with status 0, a bad flag
// on stderr with a non-zero status, a missing text document stopping start-up.
#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "platform/cloud/cloud_backend.h"
#include "support/game_store.h"
#include "support/postgres_server.h"
#include "platform/data_dir_lock.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"

namespace hd {
namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// Runs a shell script, its stdout and stderr captured and no stdin.
CliRun RunShell(const std::string& script) {
    // CTest runs tests in parallel processes: each run gets its own stderr file.
    static int calls = 0;
    std::filesystem::path errFile = std::filesystem::temp_directory_path() /
                                    ("hd_cli_stderr_" + std::to_string(getpid()) + "_" + std::to_string(++calls));
    std::string cmd = "{ " + script + "\n} 2>" + errFile.string() + " </dev/null";
    CliRun r{-1, {}, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(errFile);
    return r;
}

// Runs the executable; `shellPrefix` runs first (limits, traps).
CliRun RunBinary(const std::string& args, const std::string& shellPrefix = "") {
    return RunShell(shellPrefix + "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + HANDDUEL_BINARY + " " + args);
}

TEST(CommandLine, HelpAndVersionGoToStdout) {
    CliRun help = RunBinary("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    EXPECT_NE(help.out.find("--data-dir"), std::string::npos);
    CliRun version = RunBinary("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find(HANDDUEL_VERSION), std::string::npos);
}

TEST(CommandLine, BadInputIsRefusedOnStderr) {
    for (const char* args : {"--no-such-flag", "--lang fr", "--seconds -1 --headless", "--screenshot x.png",
                             "simulate --matches 1 --dt nan", "--headless --seconds 1e309", "eval --batch 7h"}) {
        CliRun r = RunBinary(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_TRUE(r.out.empty()) << args;
        ASSERT_FALSE(r.err.empty()) << args;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

TEST(CommandLine, EvalReadsCombinedCardsAsWritten) {
    CliRun r = RunBinary("eval 7h 7s Kd '[2-8]'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"rank\":3,\"high\":8,\"name\":\"2 Pair\",\"used\":[1,0,3],\"keep\":[3]}\n");
}

// Output that cannot be written fails the run instead of being lost quietly.
TEST(CommandLine, LostOutputFailsTheRun) {
    for (const char* args : {"eval 7h 7s >/dev/full", "--help >/dev/full", "--version >/dev/full"}) {
        CliRun r = RunBinary(args);
        EXPECT_NE(r.status, 0) << args;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << args << ": " << r.err;
    }
}

TEST(CommandLine, AScreenshotThatCannotBeWrittenFailsAndLeavesNoFile) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_cli_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto shot = dir / "shot.png";
    // A file-size limit of 64 blocks (32 or 64 KB, by shell) stands in for a full disk:
    // the store fits, the picture does not. Writes past it fail once SIGXFSZ is ignored.
    CliRun r = RunBinary("--headless --seconds 0.1 --data-dir " + (dir / "data").string() + " --screenshot " +
                             shot.string(),
                         "trap '' XFSZ; ulimit -f 64; ");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(shot.string()), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(shot));
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename(), "data") << "left behind: " << entry.path();
    std::filesystem::remove_all(dir);
}

// A second copy on a profile in use refuses, headless or simulating, and changes nothing.
TEST(CommandLine, AProfileInUseIsRefused) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_cli_in_use_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const std::string data = " --data-dir " + dir.string();
    ASSERT_EQ(RunBinary("--headless --seconds 0.1" + data).status, 0);
    DataDirLock otherCopy(dir);
    ASSERT_TRUE(otherCopy.held()) << otherCopy.error();
    const auto store = dir / "settings.sqlite3";
    const auto written = std::filesystem::last_write_time(store);
    for (const std::string& args : {"--headless --seconds 0.1" + data, "simulate --matches 1" + data,
                                   "simulate --matches 2 --jobs 2" + data}) {
        CliRun r = RunBinary(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("in use"), std::string::npos) << args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << args;
    }
    EXPECT_EQ(std::filesystem::last_write_time(store), written);
    std::filesystem::remove_all(dir);
}

// Copies started together on one profile: each either records all its matches or
// refuses; no recorded match is lost to another copy's save.
TEST(CommandLine, SimultaneousSimulationsLoseNoResults) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_cli_together_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    constexpr int kCopies = 8, kMatches = 3;
    const std::string one = std::string(HANDDUEL_BINARY) + " simulate --matches " + std::to_string(kMatches) +
                            " --data-dir " + dir.string() + " >/dev/null 2>&1; echo $?";
    CliRun r = RunShell("for i in $(seq " + std::to_string(kCopies) + "); do (" + one + ") & done; wait");
    int recorded = 0, refused = 0;
    std::istringstream statuses(r.out);
    for (int status; statuses >> status;) (status == 0 ? recorded : refused) += 1;
    EXPECT_EQ(recorded + refused, kCopies) << r.out << r.err;
    EXPECT_GE(recorded, 1);
    SettingsStore store(dir / "settings.sqlite3");
    auto profile = nlohmann::json::parse(store.GetString(PlayerData::kStoreKey), nullptr, false);
    ASSERT_TRUE(profile.is_object());
    EXPECT_EQ(profile.value("matches", -1), recorded * kMatches);
    std::filesystem::remove_all(dir);
}

// Simulators on profiles of their own share one statistics store at `location`
// (`environment` is put before each command): every turn of every match, on every thread
// of every process, is merged once into its stage node.
void SimulatorsMergeEveryTurnInto(const std::string& location, const std::string& environment = "") {
    auto dir = std::filesystem::temp_directory_path() / ("hd_cli_cloud_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    constexpr int kCopies = 3, kMatches = 4;
    std::string script;
    for (int i = 0; i < kCopies; ++i)
        script += "(" + environment + std::string(HANDDUEL_BINARY) + " simulate --matches " + std::to_string(kMatches) +
                  " --jobs 2 --seed " + std::to_string(i + 1) + " --cloud '" + location + "' --data-dir " +
                  (dir / ("data" + std::to_string(i))).string() + " > " + (dir / ("out" + std::to_string(i))).string() +
                  "; echo $?) & ";
    CliRun r = RunShell(script + "wait");
    std::istringstream statuses(r.out);
    int saveDeckCalls = 0, copies = 0;
    for (int status; statuses >> status;) EXPECT_EQ(status, 0) << r.err;
    for (int i = 0; i < kCopies; ++i) {
        std::ifstream in(dir / ("out" + std::to_string(i)));
        const auto summary = nlohmann::json::parse(in, nullptr, false);
        ASSERT_TRUE(summary.is_object()) << r.err;
        EXPECT_EQ(summary.value("matches", -1), kMatches);
        EXPECT_EQ(summary.value("statistics_lost", -1), 0);
        saveDeckCalls += summary.value("save_deck_calls", 0);
        ++copies;
    }
    ASSERT_EQ(copies, kCopies);
    // New profiles are of rank range 1: every line-up went to its stages.
    auto backend = cloud::OpenBackend(location);
    const std::optional<nlohmann::json> tree = backend->ReadTree("DeckData/RankRange_1/Stages");
    ASSERT_TRUE(tree && tree->is_object());
    int merged = 0;
    for (const auto& [stage, node] : tree->items()) merged += node.at("count").get<int>();
    EXPECT_EQ(merged, saveDeckCalls);
    EXPECT_EQ(tree->at("0").at("count"), kCopies * kMatches);  // every match plays stage 1
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, SimulatorsMergeEveryTurnIntoOneSharedStore) {
    const auto file = std::filesystem::temp_directory_path() / ("hd_cli_cloud_" + std::to_string(getpid()) + ".sqlite");
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
    SimulatorsMergeEveryTurnInto("sqlite:" + file.string());
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

// The same on the test run's PostgreSQL server, in a database of its own; the password
// goes through the environment, not the command line.
TEST(CommandLine, SimulatorsMergeEveryTurnIntoOneSharedPostgresStore) {
    test::PostgresServer& server = test::SharedPostgres();
    const std::string database = "simulators_" + std::to_string(getpid());
    const auto inDatabase = [](std::string location, const std::string& name) {
        return location.replace(location.find("@/handduel?"), std::string("@/handduel?").size(), "@/" + name + "?");
    };
    PGconn* admin = PQconnectdb(inDatabase(server.Location(), "postgres").c_str());
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
    PQclear(PQexec(admin, ("DROP DATABASE IF EXISTS " + database).c_str()));
    PGresult* created = PQexec(admin, ("CREATE DATABASE " + database).c_str());
    EXPECT_EQ(PQresultStatus(created), PGRES_COMMAND_OK) << PQerrorMessage(admin);
    PQclear(created);
    PQfinish(admin);
    test::SetUpGameStore(inDatabase(server.Location(), database));
    const std::string location = inDatabase(server.Location("handduel_owner", ""), database);
    setenv("PGPASSWORD", server.ownerPassword().c_str(), 1);  // for the check below, as for the simulators
    SimulatorsMergeEveryTurnInto(location, "PGPASSWORD='" + server.ownerPassword() + "' ");
    unsetenv("PGPASSWORD");
}

// Every resource the game needs is checked at start-up: a broken one stops it with one
// line naming it and a non-zero status, before a profile is made.
TEST(CommandLine, BrokenResourcesStopStartUpWithOneLineNamingThem) {
    namespace fs = std::filesystem;
    const auto dir = fs::temp_directory_path() / ("hd_cli_resources_" + std::to_string(getpid()));
    const auto rewrite = [](const fs::path& file, const std::string& from, const std::string& to) {
        std::ifstream in(file);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
            text.replace(at, from.size(), to);
        std::ofstream(file, std::ios::trunc) << text;
    };
    struct Case {
        const char* name;
        std::function<void(const fs::path& root)> damage;
        const char* reported;
    };
    const Case cases[] = {
        {"no Tutorials", [](const fs::path& root) { fs::remove(root / "Text" / "Tutorials.xml"); }, "Text/Tutorials"},
        {"no tutorial entries",
         [](const fs::path& root) { std::ofstream(root / "Text" / "Tutorials.xml", std::ios::trunc) << "<Tutorials/>"; },
         "\"Text/Tutorials\" has 0 entries"},
        {"a Shop entry short",
         [&](const fs::path& root) { rewrite(root / "Text" / "Shop.xml", "<Text kr=\"무료 보석\" en=\"Free Gems\" />", ""); },
         "\"Text/Shop\" has 3 entries"},
        {"Strings without en texts", [&](const fs::path& root) { rewrite(root / "Text" / "Strings.xml", " en=\"", " fr=\""); },
         "\"Text/Strings\" has no en text for entry 0"},
        {"a 5 MB Strings",
         [](const fs::path& root) {
             std::ofstream(root / "Text" / "Strings.xml", std::ios::app) << std::string(5u << 20, ' ');
         },
         "a text document is at most"},
        {"no sound effects", [](const fs::path& root) { fs::remove_all(root / "Sound"); }, "sound clips"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(HANDDUEL_ASSET_DIR, dir / "res", fs::copy_options::recursive);
        c.damage(dir / "res");
        CliRun r = RunBinary("--headless --seconds 0.1 --resources " + (dir / "res").string() + " --data-dir " +
                             (dir / "data").string());
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.reported), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        const fs::path store = dir / "data" / "settings.sqlite3";
        EXPECT_TRUE(!fs::exists(store) || SettingsStore(store).GetString(PlayerData::kStoreKey).empty())
            << "a profile was made";
    }
    fs::remove_all(dir);
}

// The cloud location: --cloud, else HANDDUEL_CLOUD, else the services file, else the
// embedded store in the data directory; a bad location in the file is reported (without
// the value, which may hold a password) and the default applies.
TEST(CommandLine, CloudLocationFromFlagEnvironmentFileOrDefault) {
    const auto dir = std::filesystem::temp_directory_path() / ("hd_cli_cloud_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "file.sqlite").string();
    const std::string env = (dir / "env.sqlite").string();
    const std::string flag = (dir / "flag.sqlite").string();
    const std::string def = (dir / "data" / "cloud.sqlite").string();
    {
        std::ofstream(dir / "good.conf") << "cloud = sqlite:" << file << "\n";
        std::ofstream(dir / "bad.conf") << "cloud = ftp://user:secret@host/db\n";
    }
    struct Case {
        const char* what;
        std::string conf, env, flag, expected;
    };
    const Case cases[] = {
        {"file", "good.conf", "", "", file},
        {"environment over file", "good.conf", env, "", env},
        {"flag over all", "good.conf", env, flag, flag},
        {"no file", "missing.conf", "", "", def},
        {"bad file value", "bad.conf", "", "", def},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string args = "--headless --seconds 0.1 -v --data-dir " + (dir / "data").string() + " --config " +
                           (dir / c.conf).string();
        if (!c.flag.empty()) args += " --cloud sqlite:" + c.flag;
        const CliRun r = RunBinary(args, c.env.empty() ? "unset HANDDUEL_CLOUD; " : "HANDDUEL_CLOUD=sqlite:" + c.env + " ");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("cloud database: sqlite:" + c.expected), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("secret"), std::string::npos) << r.err;
        if (c.conf == "bad.conf") {
            EXPECT_NE(r.err.find("the default applies"), std::string::npos) << r.err;
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace hd
