// The executable's command line: argv read into plain options and the command to run,
// or the text to print and the status to exit with (help, version, a usage error).
//
// Every value is checked here, so the commands behind it receive only sensible values:
// numbers finite and inside the bounds that --help states, paths non-empty, a data
// directory that is a directory when it exists. A usage error is one line on stderr and
// exit status 2, whatever CLI11 or a check found.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/language.h"
#include "app/simulate_command.h"

namespace hd {

enum class Command {
    Play,      // the game, in a window or headless
    Eval,      // handduel eval
    Simulate,  // handduel simulate
    CloudSetup,  // handduel cloud-setup
    Exit,      // print CommandLine::message and exit with CommandLine::status
};

struct PlayOptions {
    std::filesystem::path dataDir;                   // empty: the default data directory
    std::optional<Language> language;                // empty: the system language
    std::optional<std::filesystem::path> resources;  // empty: beside the executable
    bool headless = false;
    bool fullscreen = false;                         // window only: start fullscreen
    float seconds = 5.f;                             // game time of a headless run
    std::optional<std::filesystem::path> screenshot;  // headless only
    std::optional<std::uint64_t> seed;
    bool verbose = false;
    bool bot = false;
    int botLevel = 1;                                // --bot-level: the bot's strength, 1 to BotPlayer::kMaxLevel
    bool monkey = false;                             // headless only: random input, invariants checked
    bool developer = false;                          // --dev: developer buttons (free gold in the lobby)
    // --cloud, else $HANDDUEL_CLOUD: sqlite:PATH or postgresql://…; empty: the embedded
    // store in the data directory. May hold a password: never log or print it as it is.
    std::string cloud;
    std::optional<std::filesystem::path> serviceConfig;  // --config; empty: DefaultServiceConfigPath()
    std::vector<std::string> serviceOverrides;       // --service KEY=VALUE, in order
};

struct EvalOptions {
    std::vector<std::string> cards;
    bool batch = false;
};

struct CloudSetupOptions {
    std::string location;  // may hold a password: never print it as it is
    bool printSql = false;
};

struct CommandLine {
    Command command = Command::Play;
    PlayOptions play;
    EvalOptions eval;
    SimulateOptions simulate;
    CloudSetupOptions cloudSetup;
    // Command::Exit: help or version on stdout with status 0, or a one-line usage error
    // (ending in a newline) on stderr with status kUsageErrorStatus.
    int status = 0;
    std::string message;
};

inline constexpr int kUsageErrorStatus = 2;

// Bounds of the numeric values, as --help states them.
inline constexpr double kMaxHeadlessSeconds = 3600.0;  // 0 < --seconds <= this
inline constexpr double kMinFrameSeconds = 0.001;      // simulate --dt
inline constexpr double kMaxFrameSeconds = 0.1;        // the engine's longest frame step
inline constexpr int kMaxMatches = 1'000'000;          // simulate --matches 0..this
inline constexpr int kMaxCareers = 100'000;           // simulate --careers 1..this
inline constexpr int kMaxJobs = 64;                    // simulate --jobs 1..this

// The environment variable that names the cloud database when --cloud does not.
inline constexpr const char* kCloudEnvironmentVariable = "HANDDUEL_CLOUD";

// Checks a cloud database location from `source` (the flag or the variable): sqlite:PATH
// with a path, or a postgresql:// or postgres:// URL. Throws nothing; returns the error
// (which never repeats the value: it may hold a password), empty when the value is good.
std::string CheckCloudLocation(const std::string& source, const std::string& location);

CommandLine ParseCommandLine(int argc, const char* const* argv);

}  // namespace hd
