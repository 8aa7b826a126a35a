// Start-up of a new installation, headless, to the first frame of the lobby: the
// application takes a fresh data directory and opens the start-up scene, which makes the
// store's profile, reads the texts and asks the cloud client whether it can be used;
// frames run until it has opened the lobby, which is then drawn by the software renderer
// (its fonts and sprite art made on the way). The new profile is marked as past the
// tutorial, whose match would otherwise come first.
// And the whole process as a player starts it: the executable run headless for one frame,
// from the dynamic loader to the first frame drawn (the start-up screen's), on a new data
// directory and on one a first run has made.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/lobby_scene.h"
#include "frontend/software_target.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "services/app_context.h"

namespace hd {
namespace {

void BM_StartupToFirstLobbyFrame(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hd_bench_startup_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    for (auto _ : state) {
        {
            AppConfig config;
            config.dataDir = dir;
            config.language = Language::English;
            config.resourceRoot = HANDDUEL_ASSET_DIR;
            config.seed = 1;
            Application app(config);
            if (!app.Start()) {
                state.SkipWithError(app.error().c_str());
                break;
            }
            Engine& engine = app.engine();
            // The tutorial match comes before a new player's first lobby; it is not start-up.
            app.context().profile->tutorial_complete = true;
            // The start-up screen waits for the cloud client's worker (opening its store).
            for (int frame = 0; frame < 600 && engine.sceneName() != kLobbyScene; ++frame) {
                engine.Frame(1.f / 60);
                app.context().cloud->WaitForWorker();
            }
            if (engine.sceneName() != kLobbyScene) {
                state.SkipWithError("the lobby did not open");
                break;
            }
            frontend::SoftwareTarget target(engine.log());
            target.Render(engine);
            benchmark::DoNotOptimize(target.surface());
            state.PauseTiming();
        }
        // The application's end (its last save) and the directory's removal are not start-up.
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StartupToFirstLobbyFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

extern "C" char** environ;

// The game's executable as built, or another build's to compare with (its path in
// HANDDUEL_BENCH_EXECUTABLE).
std::string GameExecutable() {
    const char* other = std::getenv("HANDDUEL_BENCH_EXECUTABLE");
    return other && *other ? other : HANDDUEL_EXECUTABLE;
}

// Runs the executable headless for one frame; false when it could not run or failed.
bool RunOneHeadlessFrame(const std::filesystem::path& dataDir) {
    const std::string executable = GameExecutable(), dir = dataDir.string();
    std::vector<char*> argv;
    for (const char* arg : {executable.c_str(), "--headless", "--seconds", "0.016", "--data-dir", dir.c_str()})
        argv.push_back(const_cast<char*>(arg));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, executable.c_str(), &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return false;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Argument 1: a new data directory each run; 0: the one the first run made.
void BM_HeadlessProcessToFirstFrame(benchmark::State& state) {
    const bool fresh = state.range(0) != 0;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("hd_bench_process_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    if (!fresh && !RunOneHeadlessFrame(dir)) state.SkipWithError("the game did not run");
    for (auto _ : state) {
        if (!RunOneHeadlessFrame(dir)) {
            state.SkipWithError("the game did not run");
            break;
        }
        if (fresh) {
            state.PauseTiming();
            std::filesystem::remove_all(dir);
            state.ResumeTiming();
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_HeadlessProcessToFirstFrame)->ArgName("fresh")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace hd
