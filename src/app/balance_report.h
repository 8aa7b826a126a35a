// The balance report of `handduel simulate --report`: what a run's matches did, tallied
// match by match, drawn as one self-contained HTML page (inline SVG charts, a style sheet,
// no scripts, nothing fetched) that any browser opens. The page depends only on the
// options and the matches, never on the clock, so a run's seed gives the same page.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "app/simulate_command.h"

namespace hd {

struct BalanceTally {
    // Adds one match of the run. A match that did not end with a result counts only as
    // unfinished: its stages are left out of every chart.
    void Add(const SimulatedMatch& match);
    // Adds match `index` (from 0) of a career, with the profile it left; `last`: the
    // career's last match.
    void AddCareerMatch(const SimulatedMatch& match, int index, bool last);

    // Stages by the result of their battles.
    struct StageEnds {
        long long won = 0, drawn = 0, lost = 0;
    };
    struct MatchEnds {
        long long won = 0, played = 0;
    };
    // Counts of each value seen, for the mean and percentiles of one stage's values.
    using Counts = std::map<int, long long>;

    int matches = 0;
    int finished = 0;
    int won = 0;
    std::map<int, StageEnds> stagesByOpponentLevel;
    std::map<int, MatchEnds> matchesByStageReached;
    std::vector<Counts> goldByStage;  // index stage - 1
    std::vector<Counts> expByStage;
    // Decided battles by the rank of the winning hand (index rank, 1 to 10).
    std::array<long long, 11> playerWinningHands{};
    std::array<long long, 11> opponentWinningHands{};
    long long drawnBattles = 0;
    std::vector<double> stagesReached;  // of every finished match
    std::vector<double> gameMinutes;
    // Finished matches by the rank shown for the opponent.
    std::map<int, MatchEnds> matchesByOpponentRank;

    // Careers: the profile's rating and gold after each match (index match - 1), over
    // the careers that played it, and each career's richest channel played.
    int careers = 0;
    std::vector<Counts> ratingByMatch;
    std::vector<Counts> goldByMatch;
    std::map<int, long long> careersByChannelReached;
    int careerChannel_ = 0;  // the richest channel of the career being added
};

// The page for a run with `options` (as the run used them) and the matches tallied.
std::string BalanceReportHtml(const BalanceTally& tally, const SimulateOptions& options);

}  // namespace hd
