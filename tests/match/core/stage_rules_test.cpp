// The rules of a stage's end, which the core and the screen both count by.
#include <gtest/gtest.h>

#include "match/core/stage_rules.h"

namespace hd {
namespace {

// Fixed cases pin how a stage's battles are split and how its result moves the streaks. Each
// side's cards pair off until the shorter side runs out, and the surplus becomes that side's
// unearned wins: 5 against 2 gives 2 exchanges and 3 unearned for the player.
TEST(StageRulesTest, ExchangesAndUnearnedWinsByTheCardsOfEachSide) {
    struct Case {
        int player, opponent, exchanges, playerUnearned, opponentUnearned;
    };
    for (const Case c : {Case{2, 2, 2, 0, 0}, Case{5, 2, 2, 3, 0}, Case{1, 4, 1, 0, 3}, Case{0, 3, 0, 0, 3}, Case{0, 0, 0, 0, 0}}) {
        const StageBattles b = BattlesOfStage(c.player, c.opponent);
        EXPECT_EQ(b.exchanges, c.exchanges) << c.player << " v " << c.opponent;
        EXPECT_EQ(b.playerUnearned, c.playerUnearned) << c.player << " v " << c.opponent;
        EXPECT_EQ(b.opponentUnearned, c.opponentUnearned) << c.player << " v " << c.opponent;
    }
}

TEST(StageRulesTest, TheStagesEndMovesTheStreaks) {
    struct Case {
        int playerWins, opponentWins;
        StageEnd end;
        int winStreak, loseStreak;  // after a win streak of 2
    };
    // Each case starts from a win streak of 2: a win makes it 3, a draw leaves it at 2, and a loss
    // clears it and starts a losing streak of 1.
    for (const Case c : {Case{3, 1, StageEnd::Won, 3, 0}, Case{1, 1, StageEnd::Drawn, 2, 0}, Case{0, 2, StageEnd::Lost, 0, 1}}) {
        EXPECT_EQ(StageEndOf(c.playerWins, c.opponentWins), c.end) << c.playerWins << ":" << c.opponentWins;
        int win = 2, lose = 0;
        CountStreaks(c.end, win, lose);
        EXPECT_EQ(win, c.winStreak) << c.playerWins << ":" << c.opponentWins;
        EXPECT_EQ(lose, c.loseStreak) << c.playerWins << ":" << c.opponentWins;
    }
    // A losing streak already running grows by one, from 4 to 5.
    int win = 0, lose = 4;
    CountStreaks(StageEnd::Lost, win, lose);
    EXPECT_EQ(lose, 5);
}

}  // namespace
}  // namespace hd
