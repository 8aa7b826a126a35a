// The match core's bot: Decide tells the move Act makes and leaves the match alone, at every
// level; the strongest level's look-ahead keeps to its budget and plays futures of its own,
// never the match's coming draws.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "match/core/match_bot.h"
#include "match/core/match_core.h"

namespace hd {

void PrintTo(const BotMove& m, std::ostream* os) {
    *os << "{command " << static_cast<int>(m.kind) << ", card " << static_cast<int>(m.card.area) << ":" << m.card.index
        << ", index " << m.index << ", number " << m.number << "}";
}

namespace {

// The match of `seed` played by level 3 until the first move of stage `stage`'s preparation.
MatchCore MatchAtStage(std::uint64_t seed, int stage) {
    MatchSetup setup;
    setup.seed = seed;
    setup.accountLevel = 3;
    MatchCore match(setup);
    MatchBot lead(3);
    while (!match.over() && !(match.stage() >= stage && match.phase() == Phase::Preparation && !match.lineUpBeingDealt())) {
        match.Step(1.f / 60);
        lead.Act(match);
    }
    return match;
}

// What a player sees of a match: its board, store, gold, level and phase.
void ExpectTheSameBoard(const MatchCore& a, const MatchCore& b, const std::string& where) {
    EXPECT_EQ(a.bench(), b.bench()) << where;
    EXPECT_EQ(a.hand(), b.hand()) << where;
    EXPECT_EQ(a.grid(), b.grid()) << where;
    EXPECT_EQ(a.store(), b.store()) << where;
    EXPECT_EQ(a.storeOpen(), b.storeOpen()) << where;
    EXPECT_EQ(a.gold(), b.gold()) << where;
    EXPECT_EQ(a.experience(), b.experience()) << where;
    EXPECT_EQ(a.phaseSeconds(), b.phaseSeconds()) << where;
}

struct Moment {
    std::uint64_t seed;
    int stage;
};
constexpr Moment kMoments[] = {{1, 1}, {3, 4}, {7, 3}, {11, 5}};

TEST(MatchBotTest, DecideTellsTheMoveActMakesAndLeavesTheMatchAsItIs) {
    for (const Moment at : kMoments)
        for (int level = 1; level <= MatchBot::kMaxLevel; ++level) {
            const std::string where = "seed " + std::to_string(at.seed) + " stage " + std::to_string(at.stage) +
                                      " level " + std::to_string(level);
            const MatchCore match = MatchAtStage(at.seed, at.stage);
            MatchCore acted = match;
            MatchBot deciding(level), acting(level);
            const std::optional<BotMove> move = deciding.Decide(match);
            ExpectTheSameBoard(match, MatchAtStage(at.seed, at.stage), where);
            ASSERT_EQ(acting.Act(acted) != MatchBot::Move::None, move.has_value()) << where;
            if (!move) continue;
            MatchCore carried = match;
            ASSERT_TRUE(CarryOut(carried, *move)) << where;
            ExpectTheSameBoard(carried, acted, where);
        }
}

// The look-ahead's futures are drawn afresh: a match whose own coming draws differ gets the
// same move; and each move plays at most the budget of core steps.
TEST(MatchBotTest, TheLookAheadKeepsItsBudgetAndNeverPlaysTheMatchsOwnDraws) {
    int weighed = 0;
    for (const Moment at : kMoments) {
        const std::string where = "seed " + std::to_string(at.seed) + " stage " + std::to_string(at.stage);
        const MatchCore match = MatchAtStage(at.seed, at.stage);
        MatchCore otherDraws = match;
        otherDraws.random().Seed(at.seed * 7919 + 13);
        MatchBot bot(MatchBot::kMaxLevel), twin(MatchBot::kMaxLevel);
        const std::optional<BotMove> move = bot.Decide(match);
        EXPECT_EQ(twin.Decide(otherDraws), move) << where;
        EXPECT_LE(bot.lookAheadSteps, MatchBot::kLookAheadSteps) << where;
        weighed += bot.lookAheadSteps > 0 ? 1 : 0;
    }
    EXPECT_GT(weighed, 0) << "some of the moves were looked ahead for";
}

}  // namespace
}  // namespace hd
