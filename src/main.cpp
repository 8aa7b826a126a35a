// handduel: the game in a window, headless runs and the designer's tools.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/application.h"
#include "app/command_line.h"
#include "app/cloud_setup_command.h"
#include "app/eval_command.h"
#include "app/monkey.h"
#include "app/simulate_command.h"
#include "frontend/fonts.h"
#include "frontend/frontend.h"
#include "services/service_config.h"

namespace {

// A fresh data directory for a monkey run given none: the monkey never plays on the
// player's own profile. Removed when the run ends.
struct ScratchDir {
    std::filesystem::path path;
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

int RunMonkey(hd::Application& app, const hd::PlayOptions& o, std::uint64_t seed) {
    hd::MonkeyOptions m;
    m.seconds = o.seconds;
    m.seed = seed;
    hd::MonkeyReport report = hd::RunMonkey(app.engine(), m);
    std::cout << report.Json() << std::endl;
    if (!report.ok()) std::fputs(report.FailureText().c_str(), stderr);
    if (o.screenshot) {
        std::string error;
        if (!hd::frontend::WriteScreenshot(app.engine(), *o.screenshot, &error)) {
            std::fprintf(stderr, "handduel: %s\n", error.c_str());
            return 1;
        }
    }
    return report.ok() ? 0 : 1;
}

int RunGame(const hd::PlayOptions& o) {
    hd::AppConfig config;
    ScratchDir scratch;
    // The monkey's run is replayed by its seed, which then seeds the game as well.
    const std::uint64_t monkeySeed =
        o.seed ? *o.seed : static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
    if (o.monkey && o.dataDir.empty()) {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "handduel-monkey-XXXXXX").string();
        const char* made = ec ? nullptr : mkdtemp(pattern.data());
        if (!made) {
            std::fprintf(stderr, "handduel: cannot make a data directory for the monkey: %s\n", std::strerror(errno));
            return 1;
        }
        scratch.path = made;
    }
    config.dataDir = scratch.path.empty() ? o.dataDir : scratch.path;
    config.language = o.language;
    config.resourceRoot = o.resources;
    config.seed = o.monkey ? std::optional<std::uint64_t>(monkeySeed) : o.seed;
    config.bot = o.bot;
    config.botLevel = o.botLevel;
    config.developerMode = o.developer;
    // The outside services: the file, then the command line's overrides.
    hd::ServiceConfigRead services = hd::ReadServiceConfig(o.serviceConfig ? *o.serviceConfig : hd::DefaultServiceConfigPath());
    hd::ApplyServiceOverrides(services, o.serviceOverrides);
    // The cloud: --cloud, else HANDDUEL_CLOUD (both read into o.cloud), else the services
    // file's, else the default.
    config.cloudLocation = o.cloud;
    if (config.cloudLocation.empty() && !services.config.cloud.empty()) {
        if (std::string error = hd::CheckCloudLocation("the services' cloud", services.config.cloud); error.empty())
            config.cloudLocation = services.config.cloud;
        else
            services.problems.push_back(error + "; the default applies");
    }
    for (const auto& line : services.problems) std::fprintf(stderr, "handduel: %s\n", line.c_str());
    config.services = services.config;
    config.serviceProblems = services.problems;
    config.openLinks = !o.headless;
    config.houseServices = true;
    // Without its fonts the game would draw no text: it does not start.
    const hd::Language language = o.language ? *o.language : hd::SystemLanguage();
    if (std::string why; !hd::frontend::CheckFonts(hd::frontend::FontFiles{}, language == hd::Language::Korean, &why)) {
        std::fprintf(stderr, "handduel: %s\n", why.c_str());
        return 1;
    }
    hd::Application app(config);
    app.engine().log().SetEcho(o.verbose);
    if (!app.Start()) {
        std::fprintf(stderr, "handduel: %s\n", app.error().c_str());
        // In a window the player sees why the game did not start, then closes it.
        if (app.profileInUse() && !o.headless) hd::frontend::RunWindowed(app.engine(), hd::frontend::WindowOptions{});
        return 1;
    }
    for (const auto& line : app.dataLoss()) std::fprintf(stderr, "handduel: %s\n", line.c_str());
    int rc = 0;
    // Headless, the run begins on the scene the start-up screen opens.
    if (o.headless) app.FinishStartUp(1.f / 60.f);
    if (o.monkey) {
        rc = RunMonkey(app, o, monkeySeed);
    } else if (o.headless) {
        hd::frontend::HeadlessOptions h;
        h.seconds = o.seconds;
        h.screenshot = o.screenshot;
        std::string error;
        rc = hd::frontend::RunHeadless(app.engine(), h, &error);
        if (rc != 0) std::fprintf(stderr, "handduel: %s\n", error.c_str());
    } else {
        hd::frontend::WindowOptions window;
        window.fullscreen = o.fullscreen;
        rc = hd::frontend::RunWindowed(app.engine(), window);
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
        case hd::Command::CloudSetup:
            return hd::RunCloudSetupCommand(command.cloudSetup.location, command.cloudSetup.printSql, std::cout,
                                            std::cerr);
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
