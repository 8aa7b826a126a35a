// Timed sequences: waits in game time, one-frame waits, nesting, stopping and the
// owner's destruction cancelling what is pending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"

namespace hd {
namespace {

// Runs coroutine sequences through a real Engine and checks which steps ran, and in which frame.
// Recorder is the component that owns the sequences and keeps the log they write to; Steps tags
// its entries with the frame count, and the fixture's Frames moves time on. StartSequence runs a
// body at once up to its first wait, and later steps need frames. The tests then read the log, the
// handle and the scheduler's count of pending sequences.
struct Recorder : Behaviour {
    std::vector<std::string> steps;
};

// Reference parameters are not copied into the coroutine frame, so the recorder and the engine
// must still exist whenever a step resumes.
Sequence Steps(Recorder& r, Engine& e) {
    r.steps.push_back("start@" + std::to_string(e.frameCount()));
    co_await Seconds{0.5f};
    r.steps.push_back("half@" + std::to_string(e.frameCount()));
    co_await NextFrame{};
    r.steps.push_back("next@" + std::to_string(e.frameCount()));
}

class SequenceTest : public ::testing::Test {
protected:
    // Members are initialised in this order, and node and rec are made from engine, so it has to
    // stay first.
    Engine engine;
    Node& node = engine.sceneRoot().AddChild("n");
    Recorder& rec = node.AddComponent<Recorder>();
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
};

TEST_F(SequenceTest, RunsAtOnceThenWaitsGameTimeThenOneFrame) {
    rec.StartSequence(Steps(rec, engine));
    ASSERT_EQ(rec.steps, (std::vector<std::string>{"start@0"}));
    Frames(4);  // t = 0.4
    EXPECT_EQ(rec.steps.size(), 1u);
    Frames(1);  // t = 0.5
    Frames(1);
    // Five frames of 0.1 s end the half-second wait in frame 5, and NextFrame resumes in frame 6,
    // not later in the same frame.
    EXPECT_EQ(rec.steps, (std::vector<std::string>{"start@0", "half@5", "next@6"}));
    EXPECT_EQ(engine.scheduler().Count(), 0u);
}

TEST_F(SequenceTest, TimeScaleStretchesWaits) {
    engine.timeScale = 0.5f;
    rec.StartSequence(Steps(rec, engine));
    Frames(9);  // 0.45 s of game time
    EXPECT_EQ(rec.steps.size(), 1u);
    // The tenth frame brings game time to 10 * 0.1 * 0.5 = 0.5 s, which ends the wait.
    Frames(1);
    EXPECT_EQ(rec.steps.size(), 2u);
}

TEST_F(SequenceTest, ZeroWaitStillEndsInALaterFrame) {
    auto seq = [](Recorder& r) -> Sequence {
        co_await Seconds{0.f};
        r.steps.push_back("after");
    };
    rec.StartSequence(seq(rec));
    EXPECT_TRUE(rec.steps.empty());
    Frames(1);
    EXPECT_EQ(rec.steps.size(), 1u);
}

TEST_F(SequenceTest, NestedSequenceRunsAsSubStep) {
    auto inner = [](Recorder& r) -> Sequence {
        r.steps.push_back("inner");
        co_await Seconds{0.2f};
        r.steps.push_back("inner done");
    };
    // The captured inner is reached through the lambda object, not the coroutine frame, so outer
    // must stay alive until the sequence has ended.
    auto outer = [&](Recorder& r) -> Sequence {
        co_await inner(r);
        r.steps.push_back("outer done");
    };
    rec.StartSequence(outer(rec));
    EXPECT_EQ(rec.steps, (std::vector<std::string>{"inner"}));
    Frames(2);
    // The inner wait of 0.2 s ends in the second frame, and the outer body goes on in that same
    // frame.
    EXPECT_EQ(rec.steps, (std::vector<std::string>{"inner", "inner done", "outer done"}));
}

TEST_F(SequenceTest, StoppedHandleRunsNoFurtherStep) {
    SequenceHandle h = rec.StartSequence(Steps(rec, engine));
    EXPECT_TRUE(engine.scheduler().IsRunning(h));
    rec.StopSequence(h);
    Frames(10);
    EXPECT_EQ(rec.steps.size(), 1u);
    EXPECT_FALSE(h);
}

TEST_F(SequenceTest, DestroyingOwnerCancelsPendingSteps) {
    // The log lives outside the recorder here because the recorder goes away with its node and
    // could not be read afterwards.
    std::vector<std::string> steps;
    auto seq = [](std::vector<std::string>& out) -> Sequence {
        co_await Seconds{0.05f};
        out.push_back("too late");
    };
    rec.StartSequence(seq(steps));
    node.Destroy();
    Frames(1);  // the wait ends in this frame, but the owner is already on its way out
    Frames(5);
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(engine.scheduler().Count(), 0u);
    EXPECT_EQ(engine.sceneRoot().Find("n"), nullptr);
}

TEST_F(SequenceTest, DeactivatingObjectStopsItsSequencesAndRefusesNewOnes) {
    rec.StartSequence(Steps(rec, engine));
    node.SetActive(false);
    // No frame has run since SetActive, so the cancelling happens inside that call.
    EXPECT_EQ(engine.scheduler().Count(), 0u);
    EXPECT_FALSE(rec.StartSequence(Steps(rec, engine)));
    EXPECT_TRUE(engine.log().Contains("inactive"));
}

TEST_F(SequenceTest, StepStoppingAnotherSequenceIsSafe) {
    SequenceHandle other = rec.StartSequence(Steps(rec, engine));
    auto stopper = [&](Recorder& r) -> Sequence {
        co_await Seconds{0.1f};
        r.StopSequence(other);
    };
    rec.StartSequence(stopper(rec));
    // The stopper resumes in the first frame, while the other sequence still waits for 0.5 s, so
    // the log keeps only its start entry.
    Frames(10);
    EXPECT_EQ(rec.steps.size(), 1u);
    EXPECT_EQ(engine.scheduler().Count(), 0u);
}

}  // namespace
}  // namespace hd

namespace hd {
namespace {

// A sequence that ends in its first step leaves nothing behind and returns no handle.
TEST_F(SequenceTest, FinishingInTheFirstStepReturnsNoHandle) {
    auto instant = [](Recorder& r) -> Sequence {
        r.steps.push_back("only");
        // The co_return is what makes this lambda a coroutine, as it has no co_await.
        co_return;
    };
    SequenceHandle h = rec.StartSequence(instant(rec));
    EXPECT_FALSE(h);
    EXPECT_EQ(engine.scheduler().Count(), 0u);
    EXPECT_EQ(rec.steps.size(), 1u);
}

}  // namespace
}  // namespace hd
