// The rules of a stage's end, defined once for the match core and the screen: how many
// exchanges a stage has and which cards win without one, the stage's winner, the streaks.
#pragma once

#include <algorithm>

#include "match/match_history.h"

namespace hd {

// The exchanges of a stage and the wins without one: as many exchanges as the side with
// fewer cards has, each card of the other side beyond them an unearned win.
struct StageBattles {
    int exchanges = 0;
    int playerUnearned = 0;
    int opponentUnearned = 0;
};
constexpr StageBattles BattlesOfStage(int playerCards, int opponentCards) {
    const int exchanges = std::min(playerCards, opponentCards);
    return {exchanges, playerCards - exchanges, opponentCards - exchanges};
}

// The stage's end by the wins of each side (unearned wins counted in).
constexpr StageEnd StageEndOf(int playerWins, int opponentWins) {
    return playerWins > opponentWins ? StageEnd::Won : playerWins == opponentWins ? StageEnd::Drawn : StageEnd::Lost;
}

// The streaks after a stage: a won stage adds to the win streak and ends the losing one, a
// lost stage the other way round, a drawn one leaves both.
constexpr void CountStreaks(StageEnd end, int& winStreak, int& loseStreak) {
    if (end == StageEnd::Won) {
        winStreak += 1;
        loseStreak = 0;
    } else if (end == StageEnd::Lost) {
        winStreak = 0;
        loseStreak += 1;
    }
}

}  // namespace hd
