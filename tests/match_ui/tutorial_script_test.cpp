// The tutorial's script on a bare match core, no scene: played through by commands, what
// each step lets through, the events and screen actions that move it on, the cards it
// marks, the held battle, and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "match/core/match_core.h"
#include "match_ui/tutorial_script.h"
#include "rules/card_numbers.h"

namespace hd {
namespace {

// One core step of 60 to the second, so the loops below write a stretch of match time as 60 times
// its seconds: 60 * 31 frames are 31 seconds.
constexpr float kFrame = 1.f / 60;

// The tutorial flag has to be in the setup before the core is built from it, because the script is
// laid over a core that already runs a first match.
MatchSetup FirstMatch(std::uint64_t seed) {
    MatchSetup s;
    s.seed = seed;
    s.tutorial = true;
    return s;
}

// Commands name a place and not a card, and a card's place changes as it moves, so callers keep
// the id and look the place up anew before a command. Bench and hand slots may be empty and are
// tested first; the grid is a plain list of cards without gaps. An id found in none of the three
// gives nullopt.
std::optional<Place> PlaceOf(const MatchCore& m, int id) {
    for (int i = 0; i < MatchCore::kBenchSlots; ++i)
        if (const auto& c = m.bench()[static_cast<std::size_t>(i)]; c && c->id == id) return Place{Area::Bench, i};
    for (int i = 0; i < MatchCore::kHandSlots; ++i)
        if (const auto& c = m.hand()[static_cast<std::size_t>(i)]; c && c->id == id) return Place{Area::Hand, i};
    for (int i = 0; i < static_cast<int>(m.grid().size()); ++i)
        if (m.grid()[static_cast<std::size_t>(i)].id == id) return Place{Area::Grid, i};
    return std::nullopt;
}

// The first card of the bench, then the grid, that is not an unedited joker.
std::optional<Place> FirstPlayable(const MatchCore& m) {
    for (int i = 0; i < MatchCore::kBenchSlots; ++i)
        if (const auto& c = m.bench()[static_cast<std::size_t>(i)]; c && c->number != kJokerNumber) return Place{Area::Bench, i};
    if (!m.grid().empty()) return Place{Area::Grid, 0};
    return std::nullopt;
}

// A match core with the script over it, stepped as the screen steps it: only while the
// script does not hold it.
struct FirstMatchPlay {
    // The script works on the core it is given, so the core has to be built first. The callback
    // keeps this pointer, which means a FirstMatchPlay must stay where it was constructed.
    explicit FirstMatchPlay(std::uint64_t seed = 3) : core(FirstMatch(seed)), script(std::make_unique<TutorialScript>(core)) {
        script->onChanged = [this] {
            // A further call within the same step adds nothing, so shown can be compared directly
            // with the list of steps in their order.
            if (shown.empty() || shown.back() != script->step()) shown.push_back(script->step());
        };
    }

    void Frame() {
        // While the script holds the match no time passes in the core at all, so surplus frames in
        // a loop cannot carry it past the point where it is held.
        if (!script->HoldsMatch()) core.Step(kFrame);
    }

    // Does once what the running step asks (a frame passes where the step waits for time).
    void Act() {
        MatchCore& m = core;
        TutorialScript& s = *script;
        // A failed ASSERT or FAIL in here returns from Act alone and the caller carries on, which
        // is why PlayTo asks for a fatal failure after each call.
        switch (s.step()) {
        case TutorialStep::BuyCards: {
            // The first offer, or with `avoidPairs` the first whose number the bench lacks.
            auto onBench = [&](int number) {
                for (const auto& c : m.bench())
                    if (c && c->number == number) return true;
                return false;
            };
            int offer = -1;
            // The loop runs downwards so that the lowest fitting index is the one left. The
            // highest filled offer is taken first as a fallback, whatever its number. With
            // avoidPairs, offers 5, 7, 5 and a 5 on the bench, index 2 is the fallback, index 1
            // replaces it because 7 is new, and index 0 is passed over, so the 7 is bought.
            for (int i = MatchCore::kStoreOffers - 1; i >= 0; --i)
                if (const auto& o = m.store()[static_cast<std::size_t>(i)];
                    o && (offer < 0 || !avoidPairs || !onBench(o->number)))
                    offer = i;
            ASSERT_GE(offer, 0) << "no offer left to buy";
            ASSERT_TRUE(m.Buy(offer));
            return;
        }
        case TutorialStep::CloseStore:
            ASSERT_TRUE(m.CloseStore());
            return;
        case TutorialStep::PairOnGrid:
            // One call moves one card: the first of the pair that is not on the grid yet. Putting
            // both there takes two calls, and the step is expected to have moved on before a
            // third.
            for (int id : s.pair())
                if (auto p = PlaceOf(m, id); p && p->area != Area::Grid) {
                    ASSERT_TRUE(m.MoveToGrid(*p));
                    return;
                }
            FAIL() << "the marked pair is already on the grid";
        case TutorialStep::Combine:
            ASSERT_TRUE(m.Combine());
            return;
        case TutorialStep::SellMode:
            s.SellModeOn();
            return;
        case TutorialStep::SellCard: {
            // A saleCard of 0 means that no card is marked; then the first playable card is sold
            // instead.
            const auto p = s.saleCard() != 0 ? PlaceOf(m, s.saleCard()) : FirstPlayable(m);
            ASSERT_TRUE(p);
            ASSERT_TRUE(m.Sell(*p));
            return;
        }
        case TutorialStep::HandList:
            // Opening the list hides the message and closing it is what ends the step, so both
            // calls are needed and in this order.
            s.CombineListOpened();
            s.CombineListClosed();
            return;
        case TutorialStep::FillHand: {
            const auto p = FirstPlayable(m);
            ASSERT_TRUE(p);
            // The card goes into the first slot that is both open and empty. A call places a
            // single card, so the step needs a second call to be done.
            for (int slot = 0; slot < MatchCore::kHandSlots; ++slot)
                if (m.HandSlotOpen(slot) && !m.hand()[static_cast<std::size_t>(slot)]) {
                    ASSERT_TRUE(m.MoveToHand(*p, slot));
                    return;
                }
            FAIL() << "no open hand slot";
        }
        case TutorialStep::PickBattleCard:
            // Before the first pick the battle may still need frames to get there, and after it
            // the battle runs by itself. So a card is chosen only while the match is held, and
            // otherwise a frame passes.
            if (s.HoldsMatch()) {
                for (int slot = 0; slot < MatchCore::kHandSlots; ++slot)
                    if (const auto& c = m.hand()[static_cast<std::size_t>(slot)]; c && c->result == BattleResult::NotFought) {
                        ASSERT_TRUE(m.PickBattleCard(slot));
                        return;
                    }
                FAIL() << "the battle is held with no card to choose";
            }
            Frame();
            return;
        case TutorialStep::WaitForBattle:
            Frame();
            return;
        default:
            // The steps without a case of their own are the ones a tap moves on. The assertion
            // stops a step with some other trigger from being tapped in vain until PlayTo runs out
            // of turns.
            ASSERT_EQ(s.info().movesOn, TutorialTrigger::Tap);
            s.Tap();
            return;
        }
    }

    // Plays on until `target` shows (or the tutorial is over); false if it never does.
    bool PlayTo(TutorialStep target) {
        // The comparison relies on the steps being numbered in the order they are played. The
        // limit of 7200 acts covers two minutes of match time where an act is one frame, and ends
        // the loop if a step gets stuck.
        for (int i = 0; i < 60 * 120 && script->step() < target; ++i) {
            Act();
            if (::testing::Test::HasFatalFailure()) return false;
        }
        // A target that was passed over, or that lay behind the current step from the start, gives
        // false as well as one never reached.
        return script->step() == target;
    }

    // The core is declared before the script so that it is built first and destroyed last; the
    // script never outlives the match it refers to.
    MatchCore core;
    std::unique_ptr<TutorialScript> script;
    // Makes Act prefer offers whose number the bench lacks, which puts off the first pair. It has
    // to be set before the purchases begin.
    bool avoidPairs = false;
    // Starts with Welcome because the script is already at that step when onChanged is attached,
    // so no call reports it.
    std::vector<TutorialStep> shown{TutorialStep::Welcome};
};

std::string Name(TutorialStep s) { return "step " + std::to_string(static_cast<int>(s)); }

TEST(TutorialScriptTest, TheWholeTutorialPlaysThroughByCommandsOnTheCore) {
    FirstMatchPlay play;
    ASSERT_EQ(play.core.OpenStore().refusal, Refusal::NotForTheTutorial);
    ASSERT_TRUE(play.PlayTo(TutorialStep::Done));
    std::vector<TutorialStep> every;
    // The end is included: Done has the value kTutorialStepCount, one past the last step that is
    // counted.
    for (int i = 0; i <= kTutorialStepCount; ++i) every.push_back(static_cast<TutorialStep>(i));
    EXPECT_EQ(play.shown, every) << "a seed with a pair among the first four offers shows every step";
    // The tutorial's end leaves the second stage's preparation to the player.
    EXPECT_EQ(play.core.stage(), 2);
    EXPECT_EQ(play.core.phase(), Phase::Preparation);
    EXPECT_FALSE(play.script->HoldsMatch());
    // The script refuses both commands at earlier steps, so their success here shows that its
    // filter no longer applies.
    EXPECT_TRUE(play.core.OpenStore());
    EXPECT_TRUE(play.core.Ready());
}

// What each step lets through; Forfeit always goes.
TEST(TutorialScriptTest, EachStepLetsThroughOnlyWhatItAsksFor) {
    // How a row picks the card its command names. None leaves the request's place at its default,
    // for commands that move no card.
    enum class Card { None, Marked, Unmarked, Bench, Hand };
    struct Case {
        TutorialStep step;
        CommandKind kind;
        Card card;
        bool allowed;
    };
    using enum CommandKind;
    using S = TutorialStep;
    // The same command appears with opposite answers at different steps: selling a marked card is
    // refused at PairOnGrid and allowed at SellCard. A change to what a step permits needs its row
    // changed here.
    const Case cases[] = {
        {S::Welcome, Buy, Card::None, false},
        {S::Welcome, OpenStore, Card::None, false},
        {S::Welcome, Forfeit, Card::None, true},
        {S::BuyCards, Buy, Card::None, true},
        {S::BuyCards, Refresh, Card::None, false},
        {S::BuyCards, CloseStore, Card::None, false},
        {S::BuyCards, MakeJoker, Card::None, false},
        {S::Bench, Buy, Card::None, false},
        {S::CloseStore, CloseStore, Card::None, true},
        {S::CloseStore, Buy, Card::None, false},
        {S::PairOnGrid, MoveToGrid, Card::Marked, true},
        {S::PairOnGrid, MoveToBench, Card::Marked, true},
        {S::PairOnGrid, MoveToGrid, Card::Unmarked, false},
        {S::PairOnGrid, MoveToHand, Card::Marked, false},
        {S::PairOnGrid, Sell, Card::Marked, false},
        {S::Combine, Combine, Card::None, true},
        {S::Combine, Sell, Card::Bench, false},
        {S::SellMode, Sell, Card::Bench, false},
        {S::SellCard, Sell, Card::Marked, true},
        {S::SellCard, Sell, Card::Unmarked, false},
        {S::CombineAgain, Combine, Card::None, false},
        {S::HandList, MoveToHand, Card::Bench, false},
        {S::FillHand, MoveToHand, Card::Bench, true},
        {S::FillHand, MoveToGrid, Card::Bench, true},
        {S::FillHand, Combine, Card::None, true},
        {S::FillHand, Sell, Card::Bench, false},
        {S::FillHand, OpenStore, Card::None, false},
        {S::FillHand, Ready, Card::None, false},
        {S::WaitForBattle, MoveToBench, Card::Hand, false},
        {S::WaitForBattle, Ready, Card::None, false},
        {S::PickBattleCard, PickBattleCard, Card::None, true},
        {S::PickBattleCard, AutoBattle, Card::None, false},
        {S::BuyExperience, BuyExperience, Card::None, false},
        {S::BuyExperience, Forfeit, Card::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.step) + ", command " + std::to_string(static_cast<int>(c.kind)));
        // A fresh match is played up to the step for each row, so no row depends on what an
        // earlier one did.
        FirstMatchPlay play;
        ASSERT_TRUE(play.PlayTo(c.step));
        const TutorialScript& s = *play.script;
        // The request is put to Allows directly and never carried out. The answer is therefore the
        // script's own and does not mix with refusals by the core, for example for lack of gold.
        CommandRequest r{c.kind, {}, 0};
        if (c.card != Card::None) {
            // The marked card of the step (the pair's first, the card for sale), another
            // card, or the first card of the bench.
            const int marked = c.step == S::SellCard ? s.saleCard() : s.pair()[0];
            std::optional<Place> p;
            // Takes the first bench card that fits. Marked wants the marked id itself, Unmarked
            // wants neither that id nor the pair's second, and Bench takes any card. With a pair
            // of ids 4 and 7, Marked finds 4 and Unmarked skips both.
            for (int i = 0; i < MatchCore::kBenchSlots && !p && c.card != Card::Hand; ++i)
                if (const auto& b = play.core.bench()[static_cast<std::size_t>(i)];
                    b && (c.card == Card::Bench || (c.card == Card::Marked) == (b->id == marked)) &&
                    (c.card != Card::Unmarked || b->id != s.pair()[1]))
                    p = Place{Area::Bench, i};
            // Act fills the hand from the lowest open slot, so by WaitForBattle slot 0 holds a
            // card.
            if (c.card == Card::Hand && play.core.hand()[0]) p = Place{Area::Hand, 0};
            ASSERT_TRUE(p) << "no such card";
            r.place = *p;
        }
        EXPECT_EQ(s.Allows(r), c.allowed ? Refusal::None : Refusal::NotForTheTutorial);
    }
}

// Each step moves on by its own trigger and by nothing else.
TEST(TutorialScriptTest, StepsMoveOnByTheirOwnTriggerOnly) {
    struct Case {
        const char* what;
        TutorialStep step;
        // A plain function pointer, so the lambdas in the table capture nothing and reach the
        // match only through their argument.
        void (*act)(FirstMatchPlay&);
        // Equal to step where the action must not move the tutorial on.
        TutorialStep expected;
    };
    const Case cases[] = {
        {"a tap on a message", TutorialStep::Welcome, [](FirstMatchPlay& p) { p.script->Tap(); }, TutorialStep::PreparationTime},
        {"a tap where the step asks for a purchase", TutorialStep::BuyCards, [](FirstMatchPlay& p) { p.script->Tap(); },
         TutorialStep::BuyCards},
        {"the sell button where a tap is asked", TutorialStep::Bench, [](FirstMatchPlay& p) { p.script->SellModeOn(); },
         TutorialStep::Bench},
        {"the sell button at its step", TutorialStep::SellMode, [](FirstMatchPlay& p) { p.script->SellModeOn(); },
         TutorialStep::SellCard},
        {"a tap while the combination list hides the message", TutorialStep::CombineAgain,
         [](FirstMatchPlay& p) {
             // This step does wait for a tap, but a tap does not count while the list covers the
             // message. Closing the list brings the message back without ending the step, unlike
             // at HandList.
             p.script->CombineListOpened();
             EXPECT_FALSE(p.script->messageShown());
             p.script->Tap();
             p.script->CombineListClosed();
             EXPECT_TRUE(p.script->messageShown());
         },
         TutorialStep::CombineAgain},
        {"the combination list closed at its step", TutorialStep::HandList,
         [](FirstMatchPlay& p) {
             p.script->CombineListOpened();
             p.script->CombineListClosed();
         },
         TutorialStep::FillHand},
        {"one card placed of two", TutorialStep::FillHand, [](FirstMatchPlay& p) { p.Act(); }, TutorialStep::FillHand},
        {"two cards placed", TutorialStep::FillHand,
         [](FirstMatchPlay& p) {
             p.Act();
             p.Act();
         },
         TutorialStep::WaitForBattle},
        {"time passing short of the preparation's end", TutorialStep::WaitForBattle,
         [](FirstMatchPlay& p) {
             // Ten seconds leave the preparation running and the 31 seconds of the next case
             // outlast it, so the time left when this step begins lies between the two.
             for (int i = 0; i < 60 * 10; ++i) p.Frame();
         },
         TutorialStep::WaitForBattle},
        {"the preparation's end", TutorialStep::WaitForBattle,
         [](FirstMatchPlay& p) {
             // Frames beyond the preparation's end do no harm, because the script holds the match
             // at the first pick and Frame then stops stepping.
             for (int i = 0; i < 60 * 31; ++i) p.Frame();
         },
         TutorialStep::PickBattleCard},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FirstMatchPlay play;
        ASSERT_TRUE(play.PlayTo(c.step));
        c.act(play);
        EXPECT_EQ(play.script->step(), c.expected) << Name(play.script->step());
    }
}

// The battle waits for the player's first choice while the step's message shows, then
// runs; the step moves on with the next stage.
TEST(TutorialScriptTest, TheBattleWaitsForTheFirstChoiceOnly) {
    FirstMatchPlay play;
    ASSERT_TRUE(play.PlayTo(TutorialStep::PickBattleCard));
    // The step begins shortly before the first pick does; up to one second of frames is allowed
    // for the battle to get there.
    for (int i = 0; i < 60 && play.core.phase() != Phase::Picking; ++i) play.Frame();
    ASSERT_EQ(play.core.phase(), Phase::Picking);
    EXPECT_TRUE(play.script->HoldsMatch());
    const float pickTime = play.core.phaseSeconds();
    // Ten seconds of frames that must not reach the core. Since Step is never called, the clock
    // can be compared for exact equality.
    for (int i = 0; i < 600; ++i) play.Frame();
    EXPECT_EQ(play.core.phaseSeconds(), pickTime);  // held
    ASSERT_TRUE(play.core.PickBattleCard(0));
    EXPECT_FALSE(play.script->messageShown());
    EXPECT_FALSE(play.script->HoldsMatch());
    // The second exchange's pick is not held: its time runs out and the battle goes on.
    bool secondPick = false;
    // Up to a minute of battle with no further choice made. The loop ends as soon as the step
    // moves on, and the battle index counts from 0, so 1 is the second exchange.
    for (int i = 0; i < 60 * 60 && play.script->step() == TutorialStep::PickBattleCard; ++i) {
        if (play.core.phase() == Phase::Picking && play.core.battleIndex() == 1) {
            secondPick = true;
            EXPECT_FALSE(play.script->HoldsMatch());
        }
        play.Frame();
    }
    // Without this flag the check inside the loop would pass unnoticed if the second pick never
    // came.
    EXPECT_TRUE(secondPick);
    EXPECT_EQ(play.script->step(), TutorialStep::StageOver);
    EXPECT_EQ(play.core.stage(), 2);
    EXPECT_TRUE(play.script->messageShown());
}

// Over many first matches (bought two ways): the pair marked is the bench's first pair in
// slot order, its combination is affordable (the tutorial makes up the gold), the card
// marked for sale is the lowest single below 10, and every match gets through.
TEST(TutorialScriptTest, TheMarkedCardsOverManyFirstMatches) {
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        FirstMatchPlay play(seed);
        // Odd seeds buy the first offer, even seeds avoid pairs, so the pair turns up at different
        // points of the buying.
        play.avoidPairs = seed % 2 == 0;
        ASSERT_TRUE(play.PlayTo(TutorialStep::PairOnGrid));
        std::array<int, 2> first{};
        const auto& bench = play.core.bench();
        // An id of 0 stands for not found and ends both loops once it is replaced. The lower slot
        // decides: on a bench of 3, 7, 7, 3 the two 3s are the pair, although the 7s lie closer
        // together.
        for (std::size_t i = 0; i < bench.size() && first[0] == 0; ++i)
            for (std::size_t j = i + 1; j < bench.size() && first[0] == 0; ++j)
                if (bench[i] && bench[j] && bench[i]->number == bench[j]->number) first = {bench[i]->id, bench[j]->id};
        EXPECT_EQ(play.script->pair(), first);
        ASSERT_TRUE(play.PlayTo(TutorialStep::Combine));
        EXPECT_GE(play.core.gold(), play.core.mergePrice());
        ASSERT_TRUE(play.PlayTo(TutorialStep::SellCard));
        // The search starts at the limit itself, so the value is unchanged if no single lies below
        // it, and the ASSERT_LT further down catches that.
        int lowest = TutorialScript::kLowCardBelow;
        for (const auto& c : play.core.bench())
            if (c && !c->combined && c->number != kJokerNumber) lowest = std::min(lowest, c->number);
        for (const MatchCard& c : play.core.grid())
            if (!c.combined && c.number != kJokerNumber) lowest = std::min(lowest, c.number);
        ASSERT_LT(lowest, TutorialScript::kLowCardBelow) << "a first match's store has only low cards";
        const auto p = PlaceOf(play.core, play.script->saleCard());
        ASSERT_TRUE(p);
        // Numbers are compared and not ids, because two singles may share the lowest number and
        // either would do.
        EXPECT_EQ(play.core.CardAt(*p)->number, lowest);
        ASSERT_TRUE(play.PlayTo(TutorialStep::Done));
    }
}

// However it ends, the filter goes: the last tap, the skip button, a lost match, or the
// script destroyed before its core (its filter then lets everything through).
TEST(TutorialScriptTest, TheFilterGoesWhenTheTutorialEnds) {
    struct Case {
        const char* what;
        void (*end)(FirstMatchPlay&);
        // False where the match itself is over, so that a refused command would say nothing about
        // the filter.
        bool matchGoesOn;
    };
    const Case cases[] = {
        {"the last tap", [](FirstMatchPlay& p) { ASSERT_TRUE(p.PlayTo(TutorialStep::Done)); }, true},
        {"the skip button", [](FirstMatchPlay& p) { p.script->Skip(); }, true},
        {"the match given up", [](FirstMatchPlay& p) { ASSERT_TRUE(p.core.Forfeit()); }, false},
        {"the script destroyed", [](FirstMatchPlay& p) { p.script.reset(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FirstMatchPlay play;
        c.end(play);
        // The script is gone in the last case, and only the core can be asked there.
        if (play.script) {
            EXPECT_TRUE(play.script->finished());
            EXPECT_EQ(play.shown.back(), TutorialStep::Done);
            EXPECT_FALSE(play.script->HoldsMatch());
        }
        if (c.matchGoesOn) {
            // After the skip and the destruction the match is still where Welcome refused this
            // very command, so its success shows that the filter has gone.
            EXPECT_TRUE(play.core.OpenStore());
        }
    }
}

}  // namespace
}  // namespace hd
