/*
 * Turns the program's arguments into one CommandLine: options of the game itself, or of the eval,
 * simulate or cloud-setup subcommand. CLI11 collects most values as plain text; the Parse
 * functions then check and convert them, and rules between flags are tested once both sides are
 * known. A bad value is thrown as a UsageError, and ParseCommandLine catches it together with
 * CLI11's own exceptions. Help, version and errors come back as Command::Exit with the text in the
 * message, so the caller does the printing.
 */
#include "app/command_line.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "services/app_context.h"
#include "platform/engine.h"
#include "match/core/match_bot.h"
#include "match_ui/bot_player.h"
#include "rules/channel_tables.h"

namespace hd {

namespace {

// Compared in single precision because --dt is handed on as a float; the largest value the flag
// accepts must equal the engine's limit exactly.
static_assert(static_cast<float>(kMaxFrameSeconds) == Engine::kMaxFrameTime,
              "simulate --dt is bounded by the engine's longest frame step");

// A usage error: one line, whatever the text it was made from.
class UsageError {
public:
    explicit UsageError(std::string message) : message_(std::move(message)) {}
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// A value as quoted in an error: short and on one line.
std::string Quoted(std::string_view value) {
    // The limit counts bytes. The cast to unsigned char below matters where char is signed: bytes
    // of 0x80 and above would otherwise be negative, fall under 0x20 and turn accented or Korean
    // text into question marks.
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    for (char c : value.substr(0, kShown)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
    if (value.size() > kShown) out += "...";
    out += '"';
    return out;
}

// Line breaks become spaces and trailing spaces go first, so the length limit is measured on the
// text that remains. A longer text keeps its first 300 bytes and gains three dots.
std::string OneLine(std::string text) {
    constexpr std::size_t kLongest = 300;
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
    return text;
}

// The shortest text that reads back as `value`: 0.001, 3600.
std::string Number(double value) {
    // Enough for any double: the shortest form that reads back takes at most 24 characters.
    // to_chars writes no terminating zero, so the string is built from the range it returns.
    char buf[32];
    auto end = std::to_chars(buf, buf + sizeof(buf), value).ptr;
    return std::string(buf, end);
}

// Reads `text` as seconds up to and including `high`; `low` itself is accepted only with
// `lowIncluded`. It throws a UsageError that names the flag and the bounds, so a returned value is
// always in range.
double ParseSeconds(const std::string& flag, const std::string& text, double low, bool lowIncluded, double high) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The game keeps seconds in single precision: the bounds hold for the value it gets
    // (4e-324 is above 0, but 0 as a float).
    const float kept = static_cast<float>(value), lowKept = static_cast<float>(low);
    // The whole text has to be consumed, so "5s" fails because parsing stops at the s. from_chars
    // also reads "nan" and "inf", which isfinite turns down. The lower bound is tested on the
    // double and on the float; the upper one on the double alone.
    const bool inRange = ec == std::errc() && ptr == end && std::isfinite(value) && value <= high &&
                         (lowIncluded ? value >= low && kept >= lowKept : value > low && kept > lowKept);
    if (!inRange) {
        std::string bound = lowIncluded ? "from " + Number(low) + " to " : "above " + Number(low) + " and at most ";
        throw UsageError(flag + " must be a number of seconds " + bound + Number(high) + ", not " + Quoted(text));
    }
    return value;
}

// Reads a whole number of the type Int, with both bounds included. With an unsigned type "-1" is
// an error and does not wrap to a huge number, 2^64 is reported as out of range for a 64-bit seed,
// and "1.5" fails because ".5" is left over.
template <class Int>
Int ParseWhole(const std::string& flag, const std::string& text, Int low, Int high) {
    Int value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < low || value > high)
        throw UsageError(flag + " must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not " + Quoted(text));
    return value;
}

// --bot-level: 1 to `strongest`, or "max" for it.
int ParseBotLevel(const std::string& flag, const std::string& text, int strongest) {
    // Tested before the number is read, and only in this exact lower-case spelling; "MAX" goes on
    // to the number check and is refused.
    if (text == "max") return strongest;
    const char* end = text.data() + text.size();
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 1 || value > strongest)
        throw UsageError(flag + " must be a whole number from 1 to " + std::to_string(strongest) + " or max, not " +
                         Quoted(text));
    return value;
}

// --data-dir: a directory, or a path where one can be made.
std::filesystem::path ParseDataDir(const std::string& flag, const std::string& text) {
    if (text.empty()) throw UsageError(flag + " needs a directory, not an empty path");
    std::filesystem::path dir(text);
    std::error_code ec;
    // The error_code form reports a missing path without throwing. Such a path is accepted here
    // and not created; only something that exists and is not a directory is refused.
    auto status = std::filesystem::status(dir, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_directory(status))
        throw UsageError(flag + " " + Quoted(text) + " is not a directory");
    return dir;
}

std::filesystem::path ParsePath(const std::string& flag, const std::string& text, const char* what) {
    // Only emptiness is checked, so a missing or unreadable file is not noticed here. `what`
    // completes the message, as in "--report needs a file name, not an empty path".
    if (text.empty()) throw UsageError(flag + " needs " + what + ", not an empty path");
    return std::filesystem::path(text);
}

}  // namespace

// Returns an empty string for an acceptable location, otherwise the error text. `source` is the
// flag or variable the value came from, so the message points at the right place. Only the form is
// checked, by prefix: nothing is opened or connected to.
std::string CheckCloudLocation(const std::string& source, const std::string& location) {
    const auto startsWith = [&](std::string_view prefix) { return location.rfind(prefix, 0) == 0; };
    if (startsWith("sqlite:")) {
        if (location.size() == std::string_view("sqlite:").size()) return source + " sqlite: needs a file path (sqlite:PATH)";
        return {};
    }
    if (startsWith("postgresql://") || startsWith("postgres://")) return {};
    return source + " must be sqlite:PATH or a postgresql:// URL (the value is not shown: it may hold a password)";
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
    CommandLine result;
    CLI::App cli{"Hand Duel: a poker-hand card battler"};
    // One command at a time: "eval simulate" evaluates a card named simulate.
    cli.require_subcommand(0, 1);
    // CLI11 delivers this text by throwing CallForVersion out of the parse; the handler at the end
    // turns it into the message.
    cli.set_version_flag("--version", std::string("handduel ") + HANDDUEL_VERSION);

    // Values are read as text and checked below, so every bad value gets the same kind of
    // message and status.
    std::string dataDir, lang, resources, seconds, screenshot, seed, serviceConfig;
    // A reference into the result: flags bound to its fields are stored there directly during the
    // parse, while the text values wait in the local strings, which have to live until the parse
    // is over.
    PlayOptions& play = result.play;
    // The option pointer is kept because testing it later tells whether the flag was given. The
    // string alone could not: a flag given with an empty value must reach its check and be
    // refused, while an absent one leaves the default.
    auto* dataDirOption = cli.add_option("--data-dir", dataDir, "Where the profile and settings live")->type_name("DIR");
    auto* langOption =
        cli.add_option("--lang", lang, "Language of the texts: en or kr (default: the system language)")
            ->type_name("en|kr");
    auto* resourcesOption =
        cli.add_option("--resources", resources, "Resource folder (default: assets beside the executable, or ../share/handduel once installed)")
            ->type_name("DIR");
    cli.add_flag("--headless", play.headless, "Run without a window");
    cli.add_flag("--fullscreen", play.fullscreen, "Start the window fullscreen (F11 toggles)");
    auto* secondsOption =
        cli.add_option("--seconds", seconds, "Game time to run headless, above 0 and at most " + Number(kMaxHeadlessSeconds) + " (default 5)")
            ->type_name("SECONDS");
    auto* screenshotOption =
        cli.add_option("--screenshot", screenshot, "Write the last headless frame as PNG")->type_name("FILE");
    auto* seedOption = cli.add_option("--seed", seed, "Seed of the random source, 0 to 2^64-1")->type_name("N");
    cli.add_flag("-v,--verbose", play.verbose, "Echo diagnostic lines to stderr");
    cli.add_flag("--bot", play.bot, "The built-in bot plays every screen: lobby, channel choice, matches, results");
    std::string botLevel, simBotLevel;
    // Help for simulate's own --bot-level, which plays up to MatchBot::kMaxLevel. The game's flag
    // below states BotPlayer::kMaxLevel instead, matching the limit each one is checked against.
    const std::string botLevelHelp = "Strength of the built-in bot in a match, 1 to " +
                                     std::to_string(MatchBot::kMaxLevel) + " or max (default 1)";
    auto* botLevelOption =
        cli.add_option("--bot-level", botLevel,
                       "Strength of the built-in bot in a match, 1 to " + std::to_string(BotPlayer::kMaxLevel) +
                           " or max (default 1); needs --bot")
            ->type_name("L");
    cli.add_flag("--dev", play.developer, "Developer mode: the lobby gets a button that grants 10,000 gold");
    std::string cloud;
    auto* cloudOption =
        cli.add_option("--cloud", cloud,
                       std::string("Cloud database of the shared statistics: sqlite:PATH or postgresql://USER@HOST/DB "
                                   "(default: sqlite:<data dir>/cloud.sqlite; also the environment variable ") +
                           kCloudEnvironmentVariable + ", which this flag overrides)")
            ->type_name("URL");
    auto* configOption = cli.add_option("--config", serviceConfig,
                                        "Settings of the outside services (default: "
                                        "$XDG_CONFIG_HOME/handduel/services.conf, else ~/.config/handduel/services.conf)")
                             ->type_name("FILE");
    // Bound to a list, the option could take several values in a row; expected(1) limits each use
    // to one, so the word after it is not swallowed as another setting. take_all keeps the values
    // of repeated uses, in order.
    cli.add_option("--service", play.serviceOverrides,
                   "Overrides one setting of the outside services, over the file (repeatable; keys as in the file)")
        ->type_name("KEY=VALUE")
        ->expected(1)
        ->take_all();
    cli.add_flag("--monkey", play.monkey,
                 "With --headless: play every screen with random input, check the game's rules after every "
                 "frame, print a JSON summary (non-zero status on a failure); without --data-dir on a fresh "
                 "temporary profile");

    // handduel eval: the designer's hand evaluator.
    // The cards are taken as the subcommand's extra arguments, exactly as written: an
    // option's values would lose the brackets of a combined card ("[2-8]" read as a list).
    CLI::App* eval = cli.add_subcommand("eval", "Evaluate merge grids (e.g. eval 7h 7s Kd [2-8])");
    eval->footer(
        "Usage: handduel eval CARD... | handduel eval --batch\n"
        "CARD, in grid order: 2-9, T or 10, J, Q, K, A plus d, h, c or s; [R-H] a combined card of rank R and "
        "high H");
    // Extras also let a mistyped option through without an error from CLI11, which is why the
    // cards are searched for a leading dash after the parse.
    eval->allow_extras();
    eval->add_flag("--batch", result.eval.batch, "Read one grid per line from standard input");

    // handduel simulate: complete matches played headless by the built-in bot.
    CLI::App* sim = cli.add_subcommand("simulate", "Play complete matches headless with the built-in bot");
    std::string matches, simSeed, jobs, dt, channel, simDataDir;
    // Required only once simulate is chosen. Its value is therefore read below without first
    // testing whether the flag was given.
    sim->add_option("--matches", matches, "Number of matches, 0 to " + std::to_string(kMaxMatches))->required()->type_name("N");
    auto* simSeedOption =
        sim->add_option("--seed", simSeed, "Seed, 0 to 2^64-1; the same seed gives the same results")->type_name("S");
    auto* jobsOption = sim->add_option("--jobs", jobs, "Threads playing the matches, 1 to " + std::to_string(kMaxJobs) + " (default 1)")->type_name("J");
    auto* dtOption = sim->add_option("--dt", dt,
                    "Frame time in seconds, " + Number(kMinFrameSeconds) + " to " + Number(kMaxFrameSeconds) +
                        " (default 1/60)")
        ->type_name("SECONDS");
    auto* channelOption = sim->add_option("--channel", channel, "Channel, 0 to " + std::to_string(rules::kChannelCount - 1) + " (default 0)")->type_name("C");
    std::string careers;
    auto* careersOption = sim->add_option("--careers", careers,
                                          "Play K careers of --matches matches each, every match from the profile the one "
                                          "before left (1 to " + std::to_string(kMaxCareers) + ")")
                              ->type_name("K");
    auto* simBotLevelOption = sim->add_option("--bot-level", simBotLevel, botLevelHelp)->type_name("L");
    auto* simDataDirOption = sim->add_option("--data-dir", simDataDir, "Where the profile lives")->type_name("DIR");
    std::string report;
    auto* reportOption =
        sim->add_option("--report", report,
                        "Also write a balance report to FILE: one HTML page with charts (win rates, gold and "
                        "experience by stage, the hands that decided battles, match lengths) that any browser opens")
            ->type_name("FILE");
    std::string simCloud;
    auto* simCloudOption =
        sim->add_option("--cloud", simCloud,
                        "Cloud database the matches read the statistics of their opponents from and merge every turn "
                        "into: sqlite:PATH or postgresql://USER@HOST/DB (default: none; " +
                            std::string(kCloudEnvironmentVariable) + " is not read here)")
            ->type_name("URL");

    // handduel cloud-setup: the owner lays out a PostgreSQL store for the game.
    CLI::App* setup = cli.add_subcommand("cloud-setup", "Lay out a PostgreSQL cloud store for the game (run by its owner)");
    // Not marked as required, because --print-sql works without a URL. When the SQL is to be run,
    // a missing URL is an empty string and fails the location check below.
    setup->add_option("URL", result.cloudSetup.location, "postgresql://OWNER@HOST/DB")->type_name("URL");
    setup->add_flag("--print-sql", result.cloudSetup.printSql, "Print the SQL instead of running it");

    // "--" after eval ends its options: every argument after it is a card as written.
    int parsedArgs = argc;
    // For "handduel eval 7h -- -x" the mark is argument 3: CLI11 is given the first three
    // arguments, and "-x" is kept here as a card.
    std::vector<std::string> cardsAfterMark;
    bool evalSeen = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "eval") evalSeen = true;
        if (arg == "cloud-setup") break;  // its URL may follow a "--"
        if (arg == "--" && evalSeen) {
            parsedArgs = i;
            cardsAfterMark.assign(argv + i + 1, argv + argc);
            break;
        }
    }
    try {
        cli.parse(parsedArgs, argv);
        // The scan above goes by words alone, so an "eval" that was really the value of some
        // option also cuts the arguments at "--". Without this test the words after the mark would
        // be dropped silently.
        if (parsedArgs != argc && !eval->parsed()) throw UsageError("unexpected \"--\"");

        if (*dataDirOption) play.dataDir = ParseDataDir("--data-dir", dataDir);
        if (*langOption) {
            play.language = ParseLanguage(lang);
            if (!play.language) throw UsageError("--lang must be en or kr, not " + Quoted(lang));
        }
        if (*resourcesOption) play.resources = ParsePath("--resources", resources, "a folder");
        if (*secondsOption) {
            // The value is checked before the need for --headless, so a malformed number is
            // reported first. Zero is excluded, as the run needs some game time.
            play.seconds = static_cast<float>(ParseSeconds("--seconds", seconds, 0.0, false, kMaxHeadlessSeconds));
            // A window runs until it is closed; a game time given to it would go unused.
            if (!play.headless) throw UsageError("--seconds needs --headless");
        }
        if (*seedOption) play.seed = ParseWhole<std::uint64_t>("--seed", seed, 0, UINT64_MAX);
        if (*configOption) play.serviceConfig = ParsePath("--config", serviceConfig, "a file name");
        if (*screenshotOption) {
            play.screenshot = ParsePath("--screenshot", screenshot, "a file name");
            if (!play.headless) throw UsageError("--screenshot needs --headless");
        }
        // The flag wins outright: when it is given, the environment variable is not even checked,
        // so a bad value there cannot stop the run. An empty variable counts as unset.
        if (*cloudOption) {
            if (std::string error = CheckCloudLocation("--cloud", cloud); !error.empty()) throw UsageError(error);
            play.cloud = cloud;
        } else if (const char* env = std::getenv(kCloudEnvironmentVariable);
                   env && *env && !eval->parsed() && !sim->parsed() && !setup->parsed()) {
            // Only the game reads it: the evaluator uses no cloud, the simulator only one
            // named on its command line.
            if (std::string error = CheckCloudLocation(kCloudEnvironmentVariable, env); !error.empty())
                throw UsageError(error);
            play.cloud = env;
        }
        if (play.monkey && !play.headless) throw UsageError("--monkey needs --headless");
        if (play.fullscreen && play.headless) throw UsageError("--fullscreen is for a window; leave out --headless");
        if (*botLevelOption) {
            // The match core's bot plays every level in simulate; the screen's bot up to its own strongest.
            play.botLevel =
                ParseBotLevel("--bot-level", botLevel, sim->parsed() ? MatchBot::kMaxLevel : BotPlayer::kMaxLevel);
            // A --bot-level written before the subcommand, as in "handduel --bot-level 3 simulate
            // --matches 5", belongs to the game's options but is meant for simulate, so it needs
            // no --bot there.
            if (!play.bot && !sim->parsed()) throw UsageError("--bot-level needs --bot");
        }
        if (play.monkey && play.bot) throw UsageError("--monkey and --bot both play the game; give one of them");

        // At most one subcommand can have been parsed, so the order of these branches decides
        // nothing. With none, the command keeps the value it was created with.
        if (setup->parsed()) {
            if (!result.cloudSetup.printSql) {
                // The shared check also accepts sqlite:PATH, which this command cannot set up. In
                // that case the error is empty and the second condition refuses the location with
                // its own text.
                if (std::string error = CheckCloudLocation("cloud-setup URL", result.cloudSetup.location);
                    !error.empty() || result.cloudSetup.location.rfind("sqlite:", 0) == 0)
                    throw UsageError(error.empty() ? "cloud-setup needs a postgresql:// URL" : error);
            }
            result.command = Command::CloudSetup;
        } else if (eval->parsed()) {
            result.eval.cards = eval->remaining();
            for (const std::string& card : result.eval.cards)
                if (!card.empty() && card.front() == '-') throw UsageError("eval: unknown option " + Quoted(card));
            // Added after the dash test, so a word after "--" may start with a dash and reaches
            // the evaluator as written. They are in place before the --batch test, which therefore
            // counts them too.
            result.eval.cards.insert(result.eval.cards.end(), cardsAfterMark.begin(), cardsAfterMark.end());
            if (result.eval.batch && !result.eval.cards.empty())
                throw UsageError("eval --batch reads its grids from standard input; give no CARD arguments");
            result.command = Command::Eval;
        } else if (sim->parsed()) {
            SimulateOptions& s = result.simulate;
            // Zero is allowed. This has to be read before --careers, whose limit is on the product
            // of the two.
            s.matches = ParseWhole<int>("--matches", matches, 0, kMaxMatches);
            // Simulate's own --seed comes first, then one written before the subcommand; with
            // neither, the default of SimulateOptions stays.
            if (*simSeedOption)
                s.seed = ParseWhole<std::uint64_t>("--seed", simSeed, 0, UINT64_MAX);
            else if (play.seed)
                s.seed = *play.seed;
            if (*jobsOption) s.jobs = ParseWhole<int>("--jobs", jobs, 1, kMaxJobs);
            if (*dtOption)
                s.dt = static_cast<float>(ParseSeconds("--dt", dt, kMinFrameSeconds, true, kMaxFrameSeconds));
            if (*channelOption)
                s.channel = ParseWhole<int>("--channel", channel, 0, rules::kChannelCount - 1);
            if (*careersOption) {
                s.careers = ParseWhole<int>("--careers", careers, 1, kMaxCareers);
                // Each number may be in range while the product is not: 3 careers of 4 matches
                // count as 12 against the same limit as a plain run. The multiplication is done in
                // long long so that it cannot overflow an int before the comparison.
                if (static_cast<long long>(s.careers) * s.matches > kMaxMatches)
                    throw UsageError("--careers times --matches must be at most " + std::to_string(kMaxMatches));
            }
            // The subcommand's own flag wins over the one before it. The earlier one was already
            // held to MatchBot::kMaxLevel above, since simulate was parsed, so its number can be
            // taken over unchanged.
            if (*simBotLevelOption)
                s.botLevel = ParseBotLevel("--bot-level", simBotLevel, MatchBot::kMaxLevel);
            else if (*botLevelOption)
                s.botLevel = play.botLevel;
            // Without a directory of its own, simulate takes the one given before the subcommand,
            // which stays unset if that flag was absent too.
            s.dataDir = *simDataDirOption ? ParseDataDir("--data-dir", simDataDir) : play.dataDir;
            s.resourceRoot = play.resources;
            if (*reportOption) s.reportPath = ParsePath("--report", report, "a file name");
            // Only a store named on the command line: the bot's line-ups never reach the
            // shared statistics just because the environment names them.
            if (*simCloudOption) {
                if (std::string error = CheckCloudLocation("simulate --cloud", simCloud); !error.empty())
                    throw UsageError(error);
                s.cloudLocation = simCloud;
            } else if (*cloudOption) {
                // Already checked where the game's --cloud was read. Testing the option, not
                // play.cloud, keeps this branch tied to a location from the command line.
                s.cloudLocation = cloud;
            }
            result.command = Command::Simulate;
        }
    } catch (const CLI::CallForHelp&) {
        // The help and version exceptions derive from CLI::ParseError, so their handlers must
        // stand before the one for ParseError; after it, a request for help would end as a usage
        // error. The status is left at its default.
        result.command = Command::Exit;
        result.message = cli.help();
        return result;
    } catch (const CLI::CallForAllHelp&) {
        result.command = Command::Exit;
        // The All mode writes out the options of the subcommands as well, where plain help just
        // lists them.
        result.message = cli.help("", CLI::AppFormatMode::All);
        return result;
    } catch (const CLI::CallForVersion& e) {
        result.command = Command::Exit;
        result.message = std::string(e.what()) + "\n";
        return result;
    } catch (const CLI::ParseError& e) {
        result.command = Command::Exit;
        // Covers what CLI11 itself refuses, such as an unknown flag or a missing --matches. Its
        // text goes through OneLine, so the output has the same shape as for the errors thrown
        // here.
        result.status = kUsageErrorStatus;
        result.message = "handduel: " + OneLine(e.what()) + " (see handduel --help)\n";
        return result;
    } catch (const UsageError& e) {
        // UsageError shares no base class with CLI11's exceptions, so it needs this handler to end
        // in the same status and message form. Fields filled before the throw stay in the result,
        // but the Exit command tells the caller not to run them.
        result.command = Command::Exit;
        result.status = kUsageErrorStatus;
        result.message = "handduel: " + OneLine(e.message()) + " (see handduel --help)\n";
        return result;
    }
    return result;
}

}  // namespace hd
