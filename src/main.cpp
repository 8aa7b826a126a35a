// handduel: the game in a window, headless runs and the designer's tools.
#include <cerrno>
#include <cstdio>
#include <cstring>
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
    for (const auto& line : app.dataLoss()) std::fprintf(stderr, "handduel: %s\n", line.c_str());
    int rc = 0;
    if (o.headless) {
        hd::frontend::HeadlessOptions h;
        h.seconds = o.seconds;
        h.screenshot = o.screenshot;
        std::string error;
        rc = hd::frontend::RunHeadless(app.engine(), h, &error);
        if (rc != 0) std::fprintf(stderr, "handduel: %s\n", error.c_str());
    } else {
        rc = hd::frontend::RunWindowed(app.engine(), hd::frontend::WindowOptions{});
    }
    // The window has shown failed saves as notices; a headless run fails with them.
    if (std::string why; !app.FinishSaving(&why)) {
        std::fprintf(stderr, "handduel: progress could not be saved: %s\n", why.c_str());
        if (o.headless && rc == 0) rc = 1;
    }
    return rc;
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

// Whatever went to standard output must have reached it: a full disk or a closed pipe
// makes the run fail rather than exit 0 with the output lost.
int FinishStandardOutput(int status) {
    errno = 0;
    std::cout.flush();
    bool written = std::cout.good();
    int reason = errno;
    if (std::fflush(stdout) != 0) {
        written = false;
        reason = errno;
    }
    if (written && !std::ferror(stdout)) return status;
    if (status != 0) return status;  // a failed command keeps its own status and message
    std::fprintf(stderr, "handduel: cannot write to standard output%s%s\n", reason ? ": " : "",
                 reason ? std::strerror(reason) : "");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    return FinishStandardOutput(Run(hd::ParseCommandLine(argc, argv)));
}
