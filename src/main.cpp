// handduel: the game in a window, headless runs and the designer's tools.
#include <cstdio>
#include <iostream>

#include "app/application.h"
#include "app/command_line.h"
#include "app/eval_command.h"
#include "app/simulate_command.h"
#include "frontend/frontend.h"

namespace {

int RunGame(const hd::PlayOptions& o) {
    hd::AppConfig config;
    config.dataDir = o.dataDir;
    config.language = o.language;
    config.resourceRoot = o.resources;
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
        h.screenshot = o.screenshot;
        std::string error;
        int rc = hd::frontend::RunHeadless(app.engine(), h, &error);
        if (rc != 0) std::fprintf(stderr, "handduel: %s\n", error.c_str());
        return rc;
    }
    return hd::frontend::RunWindowed(app.engine(), hd::frontend::WindowOptions{});
}

int Run(const hd::CommandLine& command) {
    switch (command.command) {
        case hd::Command::Exit:
            (command.status == 0 ? std::cout : std::cerr) << command.message;
            return command.status;
        case hd::Command::Eval:
            return hd::RunEvalCommand(command.eval.cards, command.eval.batch, std::cin, std::cout, std::cerr);
        case hd::Command::Simulate:
            return hd::RunSimulateCommand(command.simulate, std::cout, std::cerr);
        case hd::Command::Play:
            break;
    }
    return RunGame(command.play);
}

}  // namespace

int main(int argc, char** argv) {
    return Run(hd::ParseCommandLine(argc, argv));
}
