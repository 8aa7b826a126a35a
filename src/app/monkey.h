// handduel --headless --monkey: plays the running application with random input for a
// span of game time and checks the game's invariants after every frame (see
// monkey_invariants.h). It stops at the first broken rule with a report that names the
// seed, the frame and what broke; the same seed on a fresh data directory replays the
// same run.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace hd {

class Engine;

struct MonkeyOptions {
    double seconds = 60.0;          // game time to play
    std::uint64_t seed = 1;         // of the monkey's input (the game's random source is seeded apart)
    // Frame times: mostly `frameTime`, and now and then (share `hitchShare`) any time
    // from a fast display's frame up to the engine's longest step, as a real window has.
    float frameTime = 1.f / 60.f;
    double hitchShare = 0.2;
};

struct MonkeyFailure {
    std::uint64_t frame = 0;
    double gameSeconds = 0.0;
    std::string scene;
    std::string invariant;
    std::string detail;
    std::deque<std::string> gestures;  // the latest gestures, oldest first
    std::deque<std::string> log;       // the latest log lines, oldest first
};

struct MonkeyReport {
    std::uint64_t seed = 0;
    std::uint64_t frames = 0;
    double gameSeconds = 0.0;
    int matchesStarted = 0;
    int matchesEnded = 0;
    int stagesEnded = 0;
    int jokerEditorOpenings = 0;
    int jokersEdited = 0;
    int combineListOpenings = 0;
    std::uint64_t gestures = 0;
    std::uint64_t invariantChecks = 0;
    std::optional<MonkeyFailure> failure;

    bool ok() const { return !failure; }
    // One JSON object: the counts, and the failures (none or one).
    std::string Json() const;
    // The failure in words, for a person (empty when the run passed).
    std::string FailureText() const;
};

// Plays `engine` (an application already started) for options.seconds of game time.
// A new profile plays the tutorial match first; the tutorial ends at the latest with
// that match, so later matches meet the regular opponent and the back key's exit popup.
MonkeyReport RunMonkey(Engine& engine, const MonkeyOptions& options);

}  // namespace hd
