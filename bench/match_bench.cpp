// Cost of the match logic: one frame of a match played by the bot, and whole simulated
// matches (game seconds per wall second).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "services/app_context.h"
#include "services/notice.h"
#include "app/simulate_command.h"
#include "frontend/software_target.h"
#include "match/core/match_bot.h"
#include "match/core/match_core.h"
#include "match_ui/game_engine.h"
#include "match_ui/bot_player.h"
#include "match_ui/game_scene.h"
#include "match_ui/sprite_catalog.h"
#include "platform/engine.h"
#include "profile/player_data.h"

namespace hd {
namespace {

struct BotMatch {
    AppContext context;  // declared first: outlives the engine's objects
    Engine engine;
    BotMatch() {
        context.Attach(engine);
        engine.resources().SetRoot(HANDDUEL_ASSET_DIR);
        engine.SetSpriteSizes(NaturalSpriteSize);
        context.ReadTexts();
        context.SetProfile(std::make_unique<PlayerData>());
        context.profile->tutorial_complete = true;
        RegisterNoticeTemplate(engine.templates());
        engine.RegisterScene(kGameScene, [](Engine& e, Node& root) {
            BuildGameScene(e, root);
            root.AddChild("Bot").AddComponent<BotPlayer>();
        });
        engine.LoadSceneNow(kGameScene);
    }
    bool Running() const { return GameEngine::Running(engine) && GameEngine::Running(engine)->state && GameEngine::Running(engine)->state->bGameStart; }
};

// Frames of a bot-played match, the next match loaded untimed whenever one ends; `mouse`,
// when given, rests there every frame.
void PlayMatchFrames(benchmark::State& state, std::optional<Vec2> mouse) {
    BotMatch m;
    m.engine.Frame(1.f / 60);
    for (auto _ : state) {
        if (!m.Running()) {
            state.PauseTiming();
            m.engine.LoadSceneNow(kGameScene);
            m.engine.Frame(1.f / 60);
            state.ResumeTiming();
        }
        if (mouse) m.engine.input().MouseAt(*mouse);
        m.engine.Frame(1.f / 60);
    }
}

void BM_MatchFrame(benchmark::State& state) {
    PlayMatchFrames(state, std::nullopt);
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchFrame);

// The same with a mouse resting on the gold: the hover finds the object under it every
// frame and keeps its tooltip up.
void BM_MatchFrameWithAMouse(benchmark::State& state) { PlayMatchFrames(state, Vec2{322.f, -22.f}); }
BENCHMARK(BM_MatchFrameWithAMouse);

// The match screen drawn by the software renderer (headless runs and windows without a
// GPU), a few seconds into a bot-played match.
void BM_RenderMatchScreen(benchmark::State& state) {
    BotMatch m;
    for (int i = 0; i < 60 * 4; ++i) m.engine.Frame(1.f / 60);
    frontend::SoftwareTarget target(m.engine.log());
    target.Render(m.engine);
    for (auto _ : state) {
        m.engine.Frame(1.f / 60);
        target.Render(m.engine);
    }
}
BENCHMARK(BM_RenderMatchScreen)->Unit(benchmark::kMillisecond);

// One logic frame of a match on the match core alone (no scene), the bot moving every
// frame, a new match started untimed whenever one ends.
void BM_MatchCoreFrame(benchmark::State& state) {
    std::uint64_t seed = 1;
    auto fresh = [&] {
        MatchSetup s;
        s.seed = seed++;
        s.accountLevel = 3;
        return MatchCore(s);
    };
    MatchCore match = fresh();
    MatchBot bot;
    for (auto _ : state) {
        if (match.over()) {
            state.PauseTiming();
            match = fresh();
            bot = MatchBot{};
            state.ResumeTiming();
        }
        match.Step(1.f / 60);
        bot.Act(match);
    }
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MatchCoreFrame);

// A copy of a match under way (what a look-ahead makes for each move it tries).
void BM_MatchCoreCopy(benchmark::State& state) {
    MatchSetup s;
    s.seed = 3;
    MatchCore match(s);
    MatchBot bot;
    for (int f = 0; f < 60 * 60 && !match.over(); ++f) {
        match.Step(1.f / 60);
        bot.Act(match);
    }
    for (auto _ : state) {
        MatchCore copy = match;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_MatchCoreCopy);

// Whole runs of `handduel simulate` in process, of `matches` each by the bot of `level`, on
// a data directory kept between runs, shared out over `jobs`. Counters per wall second:
// "speedup" is game seconds, "matches" is matches; a run's start (texts, store, profile)
// and its end (the last save written, some 30 ms) are included, so runs of many matches
// show the matches' own speed.
void BM_SimulatedMatches(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    const int matchesPerRun = static_cast<int>(state.range(1));
    const int botLevel = static_cast<int>(state.range(2));
    auto dir = std::filesystem::temp_directory_path() / ("hd_bench_simulate_" + std::to_string(jobs));
    std::filesystem::remove_all(dir);
    double game = 0.0;
    int matches = 0;
    std::uint64_t seed = 11;
    for (auto _ : state) {
        SimulateOptions o;
        o.matches = matchesPerRun;
        o.jobs = jobs;
        o.botLevel = botLevel;
        o.seed = seed++;
        o.dataDir = dir;
        o.resourceRoot = HANDDUEL_ASSET_DIR;
        std::ostringstream out, err;
        if (RunSimulateCommand(o, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
        const auto summary = nlohmann::json::parse(out.str());
        game += summary.at("game_seconds").get<double>();
        matches += summary.at("matches").get<int>();
    }
    state.counters["speedup"] = benchmark::Counter(game, benchmark::Counter::kIsRate);
    state.counters["matches"] = benchmark::Counter(matches, benchmark::Counter::kIsRate);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SimulatedMatches)
    ->ArgNames({"jobs", "matches", "level"})
    ->Args({1, 8, 1})
    ->Args({1, 4096, 1})
    ->Args({2, 4096, 1})
    ->Args({4, 4096, 1})
    ->Args({1, 8, MatchBot::kMaxLevel})
    ->Args({2, 8, MatchBot::kMaxLevel})
    ->Args({4, 8, MatchBot::kMaxLevel})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hd
