// The monkey: a seed replays its run, and each rule it checks is reported, with what broke,
// when a match is bent to break it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/application.h"
#include "services/app_context.h"
#include "app/match_start.h"
#include "app/monkey.h"
#include "app/monkey_invariants.h"
#include "match_ui/game_engine.h"
#include "match_ui/game_scene.h"

namespace hd {
namespace {

class MonkeyTest : public AppTest {
protected:
    static void Frames(Engine& e, int n) {
        for (int i = 0; i < n; ++i) e.Frame(1.f / 60.f);
    }
};

TEST_F(MonkeyTest, ASeedReplaysTheSameRun) {
    std::string first;
    for (int run = 0; run < 2; ++run) {
        Fresh();
        Application app(Config(4));
        ASSERT_TRUE(app.Start()) << app.error();
        MonkeyOptions o;
        o.seconds = 90.0;
        o.seed = 4;
        MonkeyReport r = RunMonkey(app.engine(), o);
        EXPECT_GT(r.frames, 0u);
        EXPECT_GT(r.gestures, 0u);
        EXPECT_GE(r.matchesStarted, 1);
        if (run == 0)
            first = r.Json();
        else
            EXPECT_EQ(r.Json(), first);
    }
}

// A regular match with one bought card in draw slot 0, checked sound; then one rule is broken.
TEST_F(MonkeyTest, EachBrokenRuleIsReportedByName) {
    struct Case {
        const char* invariant;
        std::function<void(GameEngine&, Card&)> bend;
        int frames;  // frames to run after bending, before the check that must fail
    };
    const std::vector<Case> cases = {
        // The pool counts a 7 of Dia that nobody holds.
        {"pool counts", [](GameEngine& ge, Card&) { ge.state->cardpool[5].activeCount += 1; }, 0},
        {"currencies", [](GameEngine& ge, Card&) { ge.state->gold = -1; }, 0},
        {"hit points", [](GameEngine& ge, Card&) { ge.state->HP = -1; }, 0},
        {"no error logged", [](GameEngine& ge, Card&) { ge.engine().log().Error("planted"); }, 0},
        {"held cards are shown", [](GameEngine&, Card& c) { c.node().SetActive(false); }, 0},
        {"shown cards are reachable", [](GameEngine&, Card& c) { c.node().localPosition.x += 40.f; }, 0},
        {"shown cards are reachable", [](GameEngine& ge, Card& c) { ge.state->grid_draw[0]->card = nullptr; (void)c; }, 0},
        {"drags end", [](GameEngine&, Card& c) { c.bDrag = true; }, 0},
        {"merge preview", [](GameEngine& ge, Card&) { ge.MergeCard->node().SetActive(true); }, 0},
        {"match reaches its end", [](GameEngine& ge, Card&) { ge.outcome = MatchOutcome{}; }, 0},
        {"jokers stay on the bench",
         [](GameEngine& ge, Card& c) {
             // Placing refuses a joker, so the card turns into one in the hand slot.
             c.PlaceCardHand(*ge.hand_player[0]);
             c.number = 15;
         },
         0},
        // The match freezes: the battle phase waits for an opponent that never comes.
        {"stage ends in time",
         [](GameEngine& ge, Card&) {
             ge.state->phase = MatchPhase::Battle;
             ge.opponent_ready = false;
         },
         60 * 100},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.invariant);
        Fresh();
        Application app(Config(7));
        ASSERT_TRUE(app.Start()) << app.error();
        Engine& e = app.engine();
        app.context().profile->tutorial_complete = true;  // a regular match, not the tutorial's
        FinishStartUp(app);  // the start-up screen opens the lobby
        StartMatch(e, 0);
        Frames(e, 3);
        GameEngine* ge = GameEngine::Running(e);
        ASSERT_TRUE(ge && ge->state);
        Card* offer = nullptr;
        for (Node* pos : ge->PurchaseCards)
            if (pos && pos->activeInHierarchy())
                if (Card* c = pos->GetComponentInChildren<Card>(); c && c->number != 15) offer = c;
        ASSERT_NE(offer, nullptr);
        offer->PurchaseCard();
        Frames(e, 1);
        Card* mine = ge->state->grid_draw[0]->card.get();
        ASSERT_NE(mine, nullptr);

        MonkeyInvariants invariants(e);
        ASSERT_FALSE(invariants.CheckFrame()) << "sound before bending";
        k.bend(*ge, *mine);
        std::optional<InvariantFailure> failure = invariants.CheckFrame();
        for (int i = 0; i < k.frames && !failure; ++i) {
            e.Frame(1.f / 60.f);
            failure = invariants.CheckFrame();
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->invariant, k.invariant) << failure->detail;
        EXPECT_FALSE(failure->detail.empty());
    }
}

// A tutorial step that nobody answers (no input at all) is reported as a stall.
TEST_F(MonkeyTest, ATutorialStepWaitingForeverIsReported) {
    Application app(Config(7));
    ASSERT_TRUE(app.Start()) << app.error();
    Engine& e = app.engine();
    FinishStartUp(app);  // the start-up screen opens the tutorial match
    ASSERT_NE(GameEngine::Running(e), nullptr);
    MonkeyInvariants invariants(e);
    std::optional<InvariantFailure> failure;
    const int bound = static_cast<int>(MonkeyInvariants::kTutorialStepSeconds * 60.0) + 60;
    for (int i = 0; i < bound && !failure; ++i) {
        e.Frame(1.f / 60.f);
        failure = invariants.CheckFrame();
    }
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->invariant, "the tutorial moves on") << failure->detail;
    EXPECT_NE(failure->detail.find("step 0"), std::string::npos) << failure->detail;
}

TEST_F(MonkeyTest, AFailureNamesSeedFrameAndRuleInItsReport) {
    MonkeyReport r;
    r.seed = 12;
    r.frames = 300;
    r.failure = MonkeyFailure{300, 5.0, kGameScene, "pool counts", "the pool entry 4 of suit 1 counts 2", {"frame 299: tap"}, {}};
    const std::string text = r.FailureText();
    for (const char* part : {"seed 12", "frame 300", "pool counts", "entry 4 of suit 1", "frame 299: tap"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    const std::string json = r.Json();
    EXPECT_NE(json.find("\"failures\":[{\"frame\":300"), std::string::npos) << json;
    EXPECT_NE(json.find("\"invariant_checks\""), std::string::npos) << json;
}

}  // namespace
}  // namespace hd
