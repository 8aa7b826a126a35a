#include "app/monkey.h"

#include <cmath>
#include <random>

#include <nlohmann/json.hpp>

#include "services/app_context.h"
#include "app/monkey_input.h"
#include "app/monkey_invariants.h"
#include "app/preload_scene.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "profile/player_data.h"

namespace hd {

namespace {
constexpr float kFastestFrame = 1.f / 240.f;
}  // namespace

MonkeyReport RunMonkey(Engine& engine, const MonkeyOptions& options) {
    MonkeyReport report;
    report.seed = options.seed;
    MonkeyInput input(engine, options.seed);
    MonkeyInvariants invariants(engine);

    auto record = [&](const InvariantFailure& f) {
        MonkeyFailure m;
        m.frame = engine.frameCount();
        m.gameSeconds = engine.time();
        m.scene = engine.sceneName();
        m.invariant = f.invariant;
        m.detail = f.detail;
        m.gestures = input.recentGestures();
        m.log = invariants.recentLog();
        report.failure = std::move(m);
    };

    // Frame times come from a source of their own, so a seed replays them as well.
    std::mt19937_64 clock(options.seed ^ 0x6d6f6e6b6579ull);
    // The start-up screen waits for the cloud client's worker; the run begins on the scene
    // it opens, so that a seed replays the same run whatever the worker's timing.
    AppContext* context = AppContext::Find(&engine);
    for (int i = 0; i < 600 && engine.sceneName() == kPreloadScene; ++i) {
        engine.Frame(options.frameTime);
        if (context && context->cloud) context->cloud->WaitForWorker();
    }
    const double start = engine.time();
    // The state start-up left is checked too (its log lines above all).
    if (auto f = invariants.CheckFrame()) record(*f);
    while (!report.failure && engine.time() - start < options.seconds - 1e-6) {
        input.Step();
        engine.Frame(UniformReal(clock, 0.0, 1.0) < options.hitchShare ? UniformReal(clock, kFastestFrame, Engine::kMaxFrameTime)
                                                                         : options.frameTime);
        // Whatever the frame asked of the cloud client is answered by the next one, so a
        // seed replays the same run whatever the worker's timing.
        if (context && context->cloud) context->cloud->WaitForWorker();
        ++report.frames;
        if (auto f = invariants.CheckFrame()) record(*f);
        // Leaving the application (the exit popup outside a match) is one more screen
        // played through; the run goes on.
        engine.quitRequested = false;
    }
    report.gameSeconds = engine.time();
    report.matchesStarted = invariants.matchesStarted();
    report.matchesEnded = invariants.matchesEnded();
    report.stagesEnded = invariants.stagesEnded();
    report.jokerEditorOpenings = invariants.jokerEditorOpenings();
    report.jokersEdited = invariants.jokersEdited();
    report.combineListOpenings = invariants.combineListOpenings();
    report.gestures = input.gestures();
    report.invariantChecks = invariants.checks();
    return report;
}

std::string MonkeyReport::Json() const {
    nlohmann::ordered_json j;
    j["seed"] = seed;
    j["frames"] = frames;
    j["game_seconds"] = std::round(gameSeconds * 100.0) / 100.0;
    j["matches"] = matchesStarted;
    j["matches_ended"] = matchesEnded;
    j["stages"] = stagesEnded;
    j["joker_editor_opened"] = jokerEditorOpenings;
    j["jokers_edited"] = jokersEdited;
    j["combination_list_opened"] = combineListOpenings;
    j["gestures"] = gestures;
    j["invariant_checks"] = invariantChecks;
    j["failures"] = nlohmann::ordered_json::array();
    if (failure) {
        nlohmann::ordered_json f;
        f["frame"] = failure->frame;
        f["game_seconds"] = std::round(failure->gameSeconds * 100.0) / 100.0;
        f["scene"] = failure->scene;
        f["invariant"] = failure->invariant;
        f["detail"] = failure->detail;
        f["gestures"] = failure->gestures;
        f["log"] = failure->log;
        j["failures"].push_back(std::move(f));
    }
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string MonkeyReport::FailureText() const {
    if (!failure) return {};
    const MonkeyFailure& f = *failure;
    std::string s = "monkey: seed " + std::to_string(seed) + ", frame " + std::to_string(f.frame) + " (" +
                    std::to_string(f.gameSeconds) + " s of game time, scene \"" + f.scene + "\"): " + f.invariant +
                    " broken: " + f.detail + "\n";
    s += "  latest gestures:\n";
    for (const auto& g : f.gestures) s += "    " + g + "\n";
    s += "  latest log lines:\n";
    for (const auto& l : f.log) s += "    " + l + "\n";
    return s;
}

}  // namespace hd
