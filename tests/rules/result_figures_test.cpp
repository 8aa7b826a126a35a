// The result screen's figures and its experience gauge.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "rules/result_figures.h"

namespace hd {
namespace {

using rules::MatchResult;

// The player's side decides first: at 0 or below the player has lost, so 0 against 0 is Lost.
// Undecided needs both sides above 0.
TEST(ResultFigures, WhoWonByHitPoints) {
    struct Case {
        int player, opponent;
        MatchResult result;
    };
    const Case cases[] = {
        {0, 10, MatchResult::Lost},   {-5, 10, MatchResult::Lost},  {0, 0, MatchResult::Lost},
        {12, 0, MatchResult::Won},    {12, -3, MatchResult::Won},   {1, 1, MatchResult::Undecided},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::DecideResult(c.player, c.opponent), c.result) << c.player << " " << c.opponent;
}

// The rows follow 2 * (level - 1), negated on a loss: level 5 gives 8 or -8. The level is held to
// 1..15, so 0 pays like 1 and 99 like 15.
TEST(ResultFigures, LevelBonus) {
    struct Case {
        int level;
        bool won;
        int percent;
    };
    const Case cases[] = {
        {1, false, 0}, {1, true, 0},   {5, true, 8},  {5, false, -8},
        {15, true, 28}, {15, false, -28}, {0, true, 0}, {99, true, 28},  // the payout's bounds
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::LevelBonusPercent(c.level, c.won), c.percent) << c.level << (c.won ? " won" : " lost");
}

TEST(ResultFigures, CardFactor) {
    struct Case {
        int score, attack, stake;
        float factor;
    };
    const Case cases[] = {
        {1, 1, 1, 0.0002f},
        {10, 50, 100, 10.f},
        {3, 7, 5000, 21.f},
        {100'000, 100'000, 5'000, 1e10f},  // the product is beyond 32 bits
        {1'000'000, 1'000'000, 5'000, 1e12f},
    };
    // The expected values are score * attack * stake / 5000, for example 10 * 50 * 100 / 5000 =
    // 10. They span 0.0002 to 1e12, so the tolerance has to scale with the value.
    for (const Case& c : cases)
        EXPECT_NEAR(rules::CardFactor(c.score, c.attack, c.stake), c.factor, c.factor * 1e-5f)
            << c.score << " " << c.attack << " " << c.stake;
}

// The argument is the level just reached, and the reward is 10 * (level + 1): reaching 2 pays 30.
TEST(ResultFigures, LevelUpRewardIsThatOfTheLevelReached) {
    EXPECT_EQ(rules::LevelUpReward(2), 30);
    EXPECT_EQ(rules::LevelUpReward(3), 40);
    EXPECT_EQ(rules::LevelUpReward(15), 160);
}

// Runs the gauge frame by frame until it rests; counts the frames and the full bars.
struct GaugeRun {
    float fill;
    int wraps = 0;
    int frames = 0;
    float largestStep = 0.f;
};
GaugeRun RunGauge(rules::Gauge g, float target, float dt, int maxFrames = 100'000) {
    GaugeRun run{g.fill};
    for (; run.frames < maxFrames; ++run.frames) {
        const rules::GaugeStep s = rules::StepGauge(g, target, dt);
        // A wrapping frame drops the fill back to 0, which says nothing about speed, so it is left
        // out.
        if (!s.wrapped) run.largestStep = std::max(run.largestStep, std::abs(s.gauge.fill - g.fill));
        run.wraps += s.wrapped ? 1 : 0;
        // Rest means a step that changed nothing with no level-up owed. The break skips the loop's
        // increment, so a gauge already on its target reports 0 frames.
        const bool resting = !s.wrapped && s.gauge.levelUpsLeft == 0 && s.gauge.fill == g.fill;
        g = s.gauge;
        if (resting) break;
    }
    run.fill = g.fill;
    return run;
}

TEST(ResultGauge, RunsToFullOncePerLevelThenSettles) {
    struct Case {
        const char* what;
        float fill;
        int levelUps;
        float target;
        int wraps;
        int framesAbout;  // at 60 frames a second
    };
    // The frame counts come from the distance at about 0.005 of the bar a frame: two levels from
    // 0.5 to 0.1 run 0.5 + 1 + 0.1 = 1.6 bars, or 320 frames.
    const Case cases[] = {
        {"no level: old share to new", 0.2f, 0, 0.5f, 0, 60},
        {"no experience gained", 0.4f, 0, 0.4f, 0, 0},
        {"one level", 0.5f, 1, 0.25f, 1, 150},
        {"two levels in one match", 0.5f, 2, 0.1f, 2, 320},
        {"level 15 reached: settles empty", 0.9f, 1, 0.f, 1, 20},
        {"share above the bar is held at full", 0.f, 0, 3.f, 0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GaugeRun run = RunGauge({c.fill, c.levelUps}, c.target, 1.f / 60.f);
        EXPECT_EQ(run.wraps, c.wraps);
        EXPECT_FLOAT_EQ(run.fill, std::clamp(c.target, 0.f, 1.f));
        EXPECT_NEAR(run.frames, c.framesAbout, 3);
        EXPECT_LE(run.largestStep, rules::kGaugeSpeed / 60.f + 1e-6f);
    }
}

// However long the frame, one step ends at the first full bar: one of the three level-ups is used,
// the fill restarts at 0 and the leftover time is dropped.
TEST(ResultGauge, ALongFrameRunsOneBarAtMost) {
    rules::GaugeStep s = rules::StepGauge({0.f, 3}, 0.5f, 100.f);
    EXPECT_TRUE(s.wrapped);
    EXPECT_EQ(s.gauge.levelUpsLeft, 2);
    EXPECT_EQ(s.gauge.fill, 0.f);
    s = rules::StepGauge({0.2f, 0}, 0.5f, -1.f);  // time never runs backwards
    EXPECT_EQ(s.gauge.fill, 0.2f);
}

}  // namespace
}  // namespace hd
