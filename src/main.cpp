// handduel: the game in a window, headless runs and the designer's tools.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/eval_command.h"
#include "app/simulate_command.h"
#include "app/language.h"
#include "frontend/frontend.h"

namespace {

struct Options {
    std::string dataDir;
    std::string lang;
    std::string resources;
    bool headless = false;
    float seconds = 5.f;
    std::string screenshot;
    std::optional<std::uint64_t> seed;
    bool verbose = false;
    bool bot = false;
};

int RunGame(const Options& o) {
    hd::AppConfig config;
    config.dataDir = o.dataDir;
    if (!o.lang.empty()) config.language = hd::ParseLanguage(o.lang);
    if (!o.resources.empty()) config.resourceRoot = o.resources;
    config.seed = o.seed;
    config.bot = o.bot;
    hd::Application app(config);
    app.engine().log().SetEcho(o.verbose);
    if (!app.Start()) {
        std::fprintf(stderr, "handduel: %s\n", app.error().c_str());
        return 1;
    }
    if (o.headless) {
        hd::frontend::HeadlessOptions h;
        h.seconds = o.seconds;
        if (!o.screenshot.empty()) h.screenshot = o.screenshot;
        std::string error;
        int rc = hd::frontend::RunHeadless(app.engine(), h, &error);
        if (rc != 0) std::fprintf(stderr, "handduel: %s\n", error.c_str());
        return rc;
    }
    return hd::frontend::RunWindowed(app.engine(), hd::frontend::WindowOptions{});
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Hand Duel: a poker-hand card battler"};
    cli.set_version_flag("--version", std::string("handduel ") + HANDDUEL_VERSION);
    Options o;
    cli.add_option("--data-dir", o.dataDir, "Where the profile and settings live")->type_name("DIR");
    cli.add_option("--lang", o.lang, "Language of the texts (overrides the system language)")
        ->check(CLI::IsMember({"en", "kr"}));
    cli.add_option("--resources", o.resources, "Resource folder (default: assets beside the executable)")
        ->type_name("DIR");
    cli.add_flag("--headless", o.headless, "Run without a window");
    cli.add_option("--seconds", o.seconds, "Game time to run headless")->check(CLI::PositiveNumber);
    cli.add_option("--screenshot", o.screenshot, "Write the last headless frame as PNG")->type_name("FILE");
    cli.add_option("--seed", o.seed, "Seed of the random source");
    cli.add_flag("-v,--verbose", o.verbose, "Echo diagnostic lines to stderr");
    cli.add_flag("--bot", o.bot, "Start a match at once, played by the built-in bot");

    // handduel eval: the designer's hand evaluator.
    CLI::App* eval = cli.add_subcommand("eval", "Evaluate merge grids (e.g. eval Td Th [2-8])");
    std::vector<std::string> evalCards;
    bool evalBatch = false;
    eval->add_option("cards", evalCards, "Cards in grid order: 2-9, T/10, J, Q, K, A plus d/h/c/s; [R-H] combined");
    eval->add_flag("--batch", evalBatch, "Read one grid per line from standard input");

    // handduel simulate: complete matches played headless by the built-in bot.
    CLI::App* sim = cli.add_subcommand("simulate", "Play complete matches headless with the built-in bot");
    hd::SimulateOptions simOptions;
    std::string simDataDir;
    sim->add_option("--matches", simOptions.matches, "Number of matches")->required()->check(CLI::NonNegativeNumber);
    sim->add_option("--seed", simOptions.seed, "Seed; the same seed gives the same results");
    sim->add_option("--jobs", simOptions.jobs, "Worker processes")->check(CLI::PositiveNumber);
    sim->add_option("--dt", simOptions.dt, "Frame time in seconds")->check(CLI::PositiveNumber);
    sim->add_option("--channel", simOptions.channel, "Channel 0 to 11")->check(CLI::Range(0, 11));
    sim->add_option("--data-dir", simDataDir, "Where the profile lives")->type_name("DIR");

    CLI11_PARSE(cli, argc, argv);
    if (eval->parsed()) return hd::RunEvalCommand(evalCards, evalBatch, std::cin, std::cout, std::cerr);
    if (sim->parsed()) {
        simOptions.dataDir = simDataDir.empty() ? o.dataDir : simDataDir;
        if (!o.resources.empty()) simOptions.resourceRoot = o.resources;
        return hd::RunSimulateCommand(simOptions, std::cout, std::cerr);
    }
    if (!o.screenshot.empty() && !o.headless) {
        std::fprintf(stderr, "handduel: --screenshot needs --headless\n");
        return 2;
    }
    return RunGame(o);
}
