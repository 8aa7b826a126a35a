// The command-line parser: what each argv runs with, and every bad value refused with one
// line and status 2.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "match/core/match_bot.h"
#include "match_ui/bot_player.h"

namespace hd {
namespace {

CommandLine Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "handduel");
    std::vector<const char*> argv;
    for (const auto& a : args) argv.push_back(a.c_str());
    return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (const auto& a : args) {
        s += " '";
        s += a;
        s += '\'';
    }
    return s;
}

TEST(CommandLineParser, EvalTakesEveryCardAsWritten) {
    const std::vector<std::vector<std::string>> grids = {
        {"7h", "7s", "Kd", "[2-8]"},
        {"[2-8]"},
        {"[2-5]", "[2-7]", "[4-9]"},
        {"Td", "Th", "[2-8]"},
        {},
    };
    for (const auto& cards : grids) {
        std::vector<std::string> args{"eval"};
        args.insert(args.end(), cards.begin(), cards.end());
        CommandLine c = Parse(args);
        ASSERT_EQ(c.command, Command::Eval) << Joined(args) << ": " << c.message;
        EXPECT_EQ(c.eval.cards, cards) << Joined(args);
        EXPECT_FALSE(c.eval.batch);
    }
    CommandLine batch = Parse({"eval", "--batch"});
    EXPECT_EQ(batch.command, Command::Eval);
    EXPECT_TRUE(batch.eval.batch);
    EXPECT_TRUE(batch.eval.cards.empty());
    // Whatever follows "--", or names another command, is a card as written (the
    // evaluator then says what is wrong with it).
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> written{
        {{"eval", "--", "7h", "[2-8]"}, {"7h", "[2-8]"}},
        {{"eval", "7h", "--", "--batch", "-x"}, {"7h", "--batch", "-x"}},
        {{"eval", "simulate", "7h"}, {"simulate", "7h"}},
    };
    for (const auto& [args, cards] : written) {
        const CommandLine c = Parse(args);
        ASSERT_EQ(c.command, Command::Eval) << Joined(args) << ": " << c.message;
        EXPECT_EQ(c.eval.cards, cards) << Joined(args);
        EXPECT_FALSE(c.eval.batch);
    }
}

TEST(CommandLineParser, GoodValuesReachTheCommands) {
    CommandLine play = Parse({"--headless", "--seconds", "0.5", "--screenshot", "out.png", "--seed", "18446744073709551615",
                              "--lang", "kr", "--data-dir", "some/dir", "--resources", "res", "--bot", "-v", "--dev"});
    ASSERT_EQ(play.command, Command::Play) << play.message;
    EXPECT_TRUE(play.play.headless);
    EXPECT_FLOAT_EQ(play.play.seconds, 0.5f);
    EXPECT_EQ(play.play.screenshot, std::filesystem::path("out.png"));
    EXPECT_EQ(play.play.seed, UINT64_MAX);
    EXPECT_EQ(play.play.language, Language::Korean);
    EXPECT_EQ(play.play.dataDir, std::filesystem::path("some/dir"));
    EXPECT_EQ(play.play.resources, std::filesystem::path("res"));
    EXPECT_TRUE(play.play.bot);
    EXPECT_TRUE(play.play.verbose);
    EXPECT_TRUE(play.play.developer);

    CommandLine monkey = Parse({"--headless", "--monkey", "--seconds", "120", "--seed", "3"});
    ASSERT_EQ(monkey.command, Command::Play) << monkey.message;
    EXPECT_FALSE(monkey.play.developer);  // players get no developer buttons
    EXPECT_TRUE(monkey.play.monkey);
    EXPECT_FALSE(play.play.monkey);

    CommandLine full = Parse({"--fullscreen"});
    ASSERT_EQ(full.command, Command::Play) << full.message;
    EXPECT_TRUE(full.play.fullscreen);
    EXPECT_FALSE(play.play.fullscreen);

    CommandLine plain = Parse({});
    EXPECT_EQ(plain.command, Command::Play);
    EXPECT_TRUE(plain.play.dataDir.empty());
    EXPECT_FALSE(plain.play.screenshot);
    EXPECT_FALSE(plain.play.resources);

    CommandLine sim = Parse({"--data-dir", "d", "--resources", "r", "simulate", "--matches", "1000000", "--seed", "7",
                             "--jobs", "64", "--dt", "0.1", "--channel", "11"});
    ASSERT_EQ(sim.command, Command::Simulate) << sim.message;
    EXPECT_EQ(sim.simulate.matches, kMaxMatches);
    EXPECT_EQ(sim.simulate.seed, 7u);
    EXPECT_EQ(sim.simulate.jobs, kMaxJobs);
    EXPECT_FLOAT_EQ(sim.simulate.dt, 0.1f);
    EXPECT_EQ(sim.simulate.channel, 11);
    EXPECT_EQ(sim.simulate.dataDir, std::filesystem::path("d"));
    EXPECT_EQ(sim.simulate.resourceRoot, std::filesystem::path("r"));
    EXPECT_TRUE(sim.simulate.reportPath.empty());
    EXPECT_EQ(Parse({"simulate", "--matches", "1", "--report", "out.html"}).simulate.reportPath,
              std::filesystem::path("out.html"));

    CommandLine simDefaults = Parse({"--seed", "9", "simulate", "--matches", "0", "--data-dir", "own", "--dt", "0.001"});
    ASSERT_EQ(simDefaults.command, Command::Simulate) << simDefaults.message;
    EXPECT_EQ(simDefaults.simulate.matches, 0);
    EXPECT_EQ(simDefaults.simulate.seed, 9u);  // the top-level seed when simulate has none
    EXPECT_EQ(simDefaults.simulate.jobs, 1);
    EXPECT_FLOAT_EQ(simDefaults.simulate.dt, 0.001f);
    EXPECT_EQ(simDefaults.simulate.dataDir, std::filesystem::path("own"));
    EXPECT_EQ(simDefaults.simulate.botLevel, 1);
    EXPECT_EQ(plain.play.botLevel, 1);

    // The bot's strength: a number, or max for the strongest; simulate takes the top-level one too.
    EXPECT_EQ(Parse({"--bot", "--bot-level", "2"}).play.botLevel, 2);
    EXPECT_EQ(Parse({"--bot", "--bot-level", "max"}).play.botLevel, BotPlayer::kMaxLevel);
    // Simulate plays on the match core, whose bot has a level above the screen bot's strongest.
    EXPECT_EQ(Parse({"simulate", "--matches", "1", "--bot-level", "max"}).simulate.botLevel, MatchBot::kMaxLevel);
    EXPECT_EQ(Parse({"--bot-level", "max", "simulate", "--matches", "1"}).simulate.botLevel, MatchBot::kMaxLevel);
    EXPECT_EQ(Parse({"--bot-level", "2", "simulate", "--matches", "1"}).simulate.botLevel, 2);
    EXPECT_EQ(Parse({"simulate", "--matches", "10", "--careers", "100000"}).simulate.careers, kMaxCareers);
    EXPECT_EQ(sim.simulate.careers, 0);
}

// Sets (or with null, clears) HANDDUEL_CLOUD for one test; restores it at the end.
class CloudVariable {
public:
    explicit CloudVariable(const char* value) {
        if (const char* old = std::getenv(kCloudEnvironmentVariable)) old_ = old;
        Set(value);
    }
    ~CloudVariable() { Set(old_ ? old_->c_str() : nullptr); }
    void Set(const char* value) {
        if (value) setenv(kCloudEnvironmentVariable, value, 1);
        else unsetenv(kCloudEnvironmentVariable);
    }

private:
    std::optional<std::string> old_;
};

TEST(CommandLineParser, CloudLocationComesFromTheFlagElseTheEnvironment) {
    CloudVariable variable(nullptr);
    EXPECT_EQ(Parse({}).play.cloud, "") << "neither: the embedded default";
    EXPECT_EQ(Parse({"--cloud", "postgresql://game:pw@db/hand"}).play.cloud, "postgresql://game:pw@db/hand");
    EXPECT_EQ(Parse({"--cloud", "sqlite:/tmp/c.sqlite"}).play.cloud, "sqlite:/tmp/c.sqlite");
    variable.Set("postgres://db/hand");
    EXPECT_EQ(Parse({}).play.cloud, "postgres://db/hand");
    EXPECT_EQ(Parse({"--cloud", "sqlite:/tmp/c.sqlite"}).play.cloud, "sqlite:/tmp/c.sqlite") << "the flag wins";
    variable.Set("");
    EXPECT_EQ(Parse({}).play.cloud, "") << "an empty variable is no setting";

    // A bad variable is a usage error naming it, but not the value (it may hold a password);
    // the designer's evaluator does not use the cloud and runs regardless.
    variable.Set("host=db password=hunter2");
    const CommandLine bad = Parse({});
    EXPECT_EQ(bad.status, kUsageErrorStatus);
    EXPECT_NE(bad.message.find(kCloudEnvironmentVariable), std::string::npos) << bad.message;
    EXPECT_EQ(bad.message.find("hunter2"), std::string::npos) << bad.message;
    EXPECT_EQ(Parse({"eval", "7h"}).command, Command::Eval);
    EXPECT_EQ(Parse({"simulate", "--matches", "1"}).command, Command::Simulate) << "the simulator does not read it";
    EXPECT_EQ(Parse({"--cloud", "sqlite:/tmp/c.sqlite"}).play.cloud, "sqlite:/tmp/c.sqlite") << "the flag wins";
}

// The simulator writes only to a store named on its command line: the bot's line-ups
// never reach the shared statistics because the environment names them.
TEST(CommandLineParser, SimulateUsesOnlyAStoreNamedOnTheCommandLine) {
    CloudVariable variable("postgresql://db/hand");
    const auto location = [](std::vector<std::string> args) {
        args.insert(args.end(), {"--matches", "1"});
        const CommandLine c = Parse(args);
        EXPECT_EQ(c.command, Command::Simulate) << c.message;
        return c.simulate.cloudLocation;
    };
    EXPECT_EQ(location({"simulate"}), "") << "not from the environment";
    EXPECT_EQ(location({"simulate", "--cloud", "sqlite:/tmp/s.sqlite"}), "sqlite:/tmp/s.sqlite");
    EXPECT_EQ(location({"--cloud", "sqlite:/tmp/g.sqlite", "simulate"}), "sqlite:/tmp/g.sqlite");
    EXPECT_EQ(location({"--cloud", "sqlite:/tmp/g.sqlite", "simulate", "--cloud", "sqlite:/tmp/s.sqlite"}),
              "sqlite:/tmp/s.sqlite");
    const CommandLine bad = Parse({"simulate", "--matches", "1", "--cloud", "host=db password=hunter2"});
    EXPECT_EQ(bad.status, kUsageErrorStatus);
    EXPECT_NE(bad.message.find("simulate --cloud"), std::string::npos) << bad.message;
    EXPECT_EQ(bad.message.find("hunter2"), std::string::npos) << bad.message;
}

TEST(CommandLineParser, HelpAndVersionExitZero) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"--version"}, {"eval", "--help"}, {"simulate", "--help"}}) {
        CommandLine c = Parse(args);
        EXPECT_EQ(c.command, Command::Exit) << Joined(args);
        EXPECT_EQ(c.status, 0) << Joined(args);
        EXPECT_FALSE(c.message.empty()) << Joined(args);
    }
    // The bounds are stated where the options are listed.
    EXPECT_NE(Parse({"--help"}).message.find("at most 3600"), std::string::npos);
    EXPECT_NE(Parse({"--help"}).message.find("--cloud"), std::string::npos);
    EXPECT_NE(Parse({"--help"}).message.find(kCloudEnvironmentVariable), std::string::npos);
    const std::string simHelp = Parse({"simulate", "--help"}).message;
    for (const char* bound : {"0 to 1000000", "1 to 64", "0.001 to 0.1", "0 to 11"})
        EXPECT_NE(simHelp.find(bound), std::string::npos) << bound << "\n" << simHelp;
}

TEST(CommandLineParser, BadValuesAreOneLineUsageErrors) {
    const auto file = std::filesystem::temp_directory_path() / ("hd_cli_not_a_dir_" + std::to_string(getpid()));
    { std::FILE* f = std::fopen(file.c_str(), "w"); ASSERT_TRUE(f); std::fclose(f); }
    const std::string longValue(5000, '9');
    struct Case {
        std::vector<std::string> args;
        const char* mentions;  // the message names what was wrong
    };
    const std::vector<Case> cases = {
        {{"--no-such-flag"}, "--no-such-flag"},
        {{"--lang", "fr"}, "--lang"},
        {{"--lang", ""}, "--lang"},
        {{"--headless", "--seconds", "-1"}, "--seconds"},
        {{"--headless", "--seconds", "0"}, "--seconds"},
        {{"--headless", "--seconds", "nan"}, "--seconds"},
        {{"--headless", "--seconds", "inf"}, "--seconds"},
        {{"--headless", "--seconds", "1e30"}, "--seconds"},
        {{"--headless", "--seconds", "1e309"}, "--seconds"},
        {{"--headless", "--seconds", "3600.5"}, "--seconds"},
        {{"--headless", "--seconds", "5s"}, "--seconds"},
        {{"--headless", "--seconds", longValue}, "--seconds"},
        {{"--headless", "--seconds", ""}, "--seconds"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "18446744073709551616"}, "--seed"},
        {{"--seed", "0x10"}, "--seed"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--data-dir", file.string()}, "not a directory"},
        {{"--resources", ""}, "--resources"},
        {{"--screenshot", "x.png"}, "--headless"},
        {{"--seconds", "5"}, "--headless"},
        {{"--bot", "--seconds", "5"}, "--headless"},
        {{"--headless", "--screenshot", ""}, "--screenshot"},
        {{"--monkey", "--seconds", "5"}, "--headless"},
        {{"--headless", "--monkey", "--bot"}, "--bot"},
        {{"--headless", "--fullscreen"}, "--fullscreen"},
        {{"--cloud", ""}, "--cloud"},
        {{"--cloud", "sqlite:"}, "--cloud"},
        {{"--cloud", "mysql://game:hunter2@db/hand"}, "--cloud"},
        {{"--cloud", "host=db password=hunter2"}, "--cloud"},
        {{"eval", "--batch", "7h"}, "--batch"},
        {{"--headless", "--seconds", "4e-324"}, "--seconds"},  // above 0, but 0 as the game keeps it
        {{"--headless", "--seconds", "1e-46"}, "--seconds"},
        {{"--data-dir", "eval", "--", "7h"}, "--"},
        {{"eval", "7h", "--frobnicate"}, "--frobnicate"},
        {{"simulate"}, "--matches"},
        {{"simulate", "--matches", "-1"}, "--matches"},
        {{"simulate", "--matches", "1000001"}, "--matches"},
        {{"simulate", "--matches", "99999999999999999999"}, "--matches"},
        {{"simulate", "--matches", "1.5"}, "--matches"},
        {{"simulate", "--matches", "1", "--dt", "nan"}, "--dt"},
        {{"simulate", "--matches", "1", "--dt", "-nan"}, "--dt"},
        {{"simulate", "--matches", "1", "--dt", "0"}, "--dt"},
        {{"simulate", "--matches", "1", "--dt", "0.0009"}, "--dt"},
        {{"simulate", "--matches", "1", "--dt", "100"}, "--dt"},
        {{"simulate", "--matches", "1", "--dt", "1e309"}, "--dt"},
        {{"simulate", "--matches", "1", "--jobs", "0"}, "--jobs"},
        {{"simulate", "--matches", "1", "--jobs", "65"}, "--jobs"},
        {{"simulate", "--matches", "1", "--report", ""}, "--report"},
        {{"simulate", "--matches", "1", "--channel", "12"}, "--channel"},
        {{"simulate", "--matches", "1", "--channel", "-1"}, "--channel"},
        {{"simulate", "--matches", "1", "--seed", "x"}, "--seed"},
        {{"simulate", "--matches", "1", "--data-dir", ""}, "--data-dir"},
        {{"--bot-level", "2"}, "--bot"},
        {{"simulate", "--matches", "1", "--careers", "0"}, "--careers"},
        {{"simulate", "--matches", "1", "--careers", "100001"}, "--careers"},
        {{"simulate", "--matches", "11", "--careers", "100000"}, "--careers"},
        {{"--bot", "--bot-level", "0"}, "--bot-level"},
        {{"--bot", "--bot-level", "Max"}, "--bot-level"},
        {{"simulate", "--matches", "1", "--bot-level", std::to_string(MatchBot::kMaxLevel + 1)}, "--bot-level"},
        {{"--bot", "--bot-level", std::to_string(BotPlayer::kMaxLevel + 1)}, "--bot-level"},
        {{"simulate", "--matches", "1", "--bot-level", ""}, "--bot-level"},
        {{"simulate", "--matches", "1", "--data-dir", file.string()}, "not a directory"},
    };
    for (const Case& c : cases) {
        CommandLine r = Parse(c.args);
        EXPECT_EQ(r.command, Command::Exit) << Joined(c.args);
        EXPECT_EQ(r.status, kUsageErrorStatus) << Joined(c.args);
        ASSERT_FALSE(r.message.empty()) << Joined(c.args);
        EXPECT_EQ(r.message.find('\n'), r.message.size() - 1) << "one line: " << r.message;
        EXPECT_LT(r.message.size(), 400u) << r.message;
        EXPECT_EQ(r.message.rfind("handduel: ", 0), 0u) << r.message;
        EXPECT_NE(r.message.find(c.mentions), std::string::npos) << Joined(c.args) << ": " << r.message;
        EXPECT_EQ(r.message.find("hunter2"), std::string::npos) << "a password is never repeated: " << r.message;
    }
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace hd

namespace hd {
namespace {

TEST(CommandLineParser, ServiceConfigFileAndOverrides) {
    CommandLine c = Parse({"--config", "/etc/hd.conf", "--service", "store_page=https://a.example", "--headless",
                           "--service", "leaderboard=weekly"});
    ASSERT_EQ(c.command, Command::Play) << c.message;
    ASSERT_TRUE(c.play.serviceConfig);
    EXPECT_EQ(*c.play.serviceConfig, std::filesystem::path("/etc/hd.conf"));
    EXPECT_EQ(c.play.serviceOverrides, (std::vector<std::string>{"store_page=https://a.example", "leaderboard=weekly"}));
    EXPECT_TRUE(c.play.headless);
    EXPECT_FALSE(Parse({}).play.serviceConfig);
    EXPECT_EQ(Parse({"--config", ""}).status, kUsageErrorStatus);
}

}  // namespace
}  // namespace hd
