// `handduel simulate`: complete matches played by the built-in bot, each on a match core
// of its own (no scene) stepped at a fixed frame time, on the profile of the data
// directory. Prints one JSON summary.
//
// Every match plays from the profile as it was when the run started (a snapshot), on a
// store of its own in memory, seeded from (seed, match index); the outcomes are applied
// to the stored profile in match order, by the same code the match uses (saved every few
// dozen matches and at the end; a run killed meanwhile loses its unsaved ones). So the summary
// and the stored profile do not depend on --jobs, which shares the matches out over
// worker threads.
//
// With careers (--careers K) the run plays K players instead, each its --matches in
// order, every match from the profile the one before left (rating, gold, account level;
// the channel the richest the lobby lets its gold enter); careers share the jobs, each
// seeded from (seed, career, match), so the results do not depend on --jobs either. The
// stored profile is the starting point of every career and is left as it was.
//
// With a report path the run also writes its balance report (app/balance_report.h) there:
// the path is tried before the first match, and the page written once all have ended.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "match/core/match_core.h"
#include "match/match_history.h"
#include "match/match_outcome.h"

namespace hd {

struct SimulateOptions {
    int matches = 1;
    std::uint64_t seed = 1;
    int jobs = 1;
    float dt = 1.f / 60.f;
    int channel = 0;
    int botLevel = 1;  // the bot's strength, 1 to MatchBot::kMaxLevel
    int careers = 0;   // above 0: this many careers of `matches` matches each
    std::filesystem::path dataDir;                      // empty: the default data directory
    std::optional<std::filesystem::path> resourceRoot;  // empty: beside the executable
    // A match that has not ended after this much game time is given up (a bot stuck).
    float maxMatchSeconds = 4.f * 3600.f;
    // The cloud database (a CloudClient location) the matches read their opponents'
    // statistics from and merge every turn into; empty: none (no statistics).
    std::string cloudLocation;
    // Where to write the balance report (a self-contained HTML page); empty: none.
    std::filesystem::path reportPath;
};

// What one simulated match reports.
struct SimulatedMatch {
    bool finished = false;  // ended with a result within maxMatchSeconds
    MatchOutcome outcome;   // when finished
    double gameSeconds = 0.0;
    std::uint64_t frames = 0;
    int saveDeckCalls = 0;
    int statisticsLost = 0;  // line-ups whose merge into the cloud database failed
    int opponentRank = 1;  // the rank shown for the opponent
    // Careers: the channel played and the profile after the match's outcome.
    int channel = 0;
    int ratingAfter = 0;
    std::int64_t goldAfter = 0;
    std::string statisticsLossReason;  // why the last of them failed
    std::string error;  // why the match could not be played; empty when it was
    MatchHistory history;  // its stages and battles, as far as it got
    bool operator==(const SimulatedMatch&) const = default;
};

class PlayerData;
struct GameTexts;
namespace cloud {
class CloudClient;
}

// Plays match `index` of a run with `options` (seed, frame time, channel), by the bot
// (match/core/match_bot.h) on a match core of its own (no scene), from the profile `start`
// as it is: several may run at once on different threads.
// With `reusedClient` (the calling worker's client of options.cloudLocation, made on first use and
// left there for its next match), the match reuses that connection.
SimulatedMatch PlaySimulatedMatch(const SimulateOptions& options, const PlayerData& start, const GameTexts& texts,
                                  int index, std::unique_ptr<cloud::CloudClient>* reusedClient = nullptr);
// The same match played the screen's way: a game scene at the frame time, through an
// engine, context and in-memory store of its own, by the screen's bot. A seed gives the
// same stages, battles and outcome as PlaySimulatedMatch.
SimulatedMatch PlaySimulatedMatchOnScene(const SimulateOptions& options, const PlayerData& start,
                                         const GameTexts& texts, int index,
                                         std::unique_ptr<cloud::CloudClient>* reusedClient = nullptr);
// What match `index` of a run is set up with: its random source (after the opponent is
// drawn from it), the profile's figures and the opponent's rating (and rank, when asked).
MatchSetup SimulatedMatchSetup(const SimulateOptions& options, const PlayerData& start, const GameTexts& texts,
                               int index, int* opponentRank = nullptr);

int RunSimulateCommand(const SimulateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace hd
