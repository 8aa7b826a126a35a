// Start-up of a new installation, headless, to the first frame of the lobby: the
// application takes a fresh data directory and opens the start-up scene, which makes the
// store's profile, reads the texts and asks the cloud client whether it can be used;
// frames run until it has opened the lobby, which is then drawn by the software renderer
// (its fonts and sprite art made on the way). The new profile is marked as past the
// tutorial, whose match would otherwise come first.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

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
            app.context().profile->bCompleteTutorial = true;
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

}  // namespace
}  // namespace hd
