// The match core on its own: commands accepted or refused with their reason, the events
// its listeners hear, its phases and their timers, copies that go on alone, and the card
// pool that always counts exactly the cards held.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "match/core/match_bot.h"
#include "match/core/match_core.h"
#include "match_ui/refusal_text.h"
#include "rules/card_numbers.h"

namespace hd {
namespace {

// Plays matches on MatchCore directly, with no scene, from setups that differ mainly in their
// seed, so a failing match can be played again. Time moves only through Step, mostly in frames of
// 1/60 s, and the bot or the test gives its commands between steps. The tests then compare the
// core's state, the events heard by listeners and the refusal carried by each command's result. A
// listener hears events only while its subscription object lives, so the tests keep that object in
// a local variable.
MatchSetup TestSetup(std::uint64_t seed) {
    MatchSetup s;
    s.seed = seed;
    s.accountLevel = 3;
    s.hitPointLevel = 1;
    s.gems = 12;
    s.opponentNameCount = 5;
    return s;
}

// Steps `m` by 1/60 s, the bot moving every frame, until `done` or `seconds` of game time.
void Play(MatchCore& m, MatchBot& bot, const std::function<bool(const MatchCore&)>& done, float seconds = 4 * 3600.f) {
    // The condition is asked before each frame, so a match that already meets it is not stepped at
    // all. The default limit is 4 * 3600 * 60 = 864000 frames. Reaching it ends the loop without a
    // failure, so callers have to check the state they wanted.
    for (int f = 0; f < static_cast<int>(seconds * 60.f) && !done(m); ++f) {
        m.Step(1.f / 60);
        bot.Act(m);
    }
}

// Every card the player holds is counted once by its pool entry (a combined card by the
// cards it holds); the store joker stays counted once taken.
void ExpectPoolCountsTheCardsHeld(const MatchCore& m, const std::string& where) {
    // Counts by suit and number, built from the cards themselves and then compared with the pool's
    // own counts.
    std::map<std::pair<int, int>, int> held;
    auto count = [&](const MatchCard& c) {
        // A combined card adds its material instead of itself: a pair of sevens adds one to each
        // of its two sevens. An unedited joker adds nothing, as it stands for no card of the pool
        // yet.
        if (c.combined) {
            for (const auto& [suit, number] : c.material) held[{static_cast<int>(suit), number}] += 1;
        } else if (c.number != kJokerNumber) {
            held[{static_cast<int>(c.suit), c.number}] += 1;
        }
    };
    // Bench and hand are fixed slots that may be empty; the grid is a plain list without gaps.
    for (const auto& c : m.bench())
        if (c) count(*c);
    for (const auto& c : m.hand())
        if (c) count(*c);
    for (const auto& c : m.grid()) count(c);
    // Each card is looked up, held or not. The map gives 0 for a card nobody holds, so a count
    // left behind in the pool fails here too, as would one for a card that is merely on offer in
    // the store.
    for (int suit = 0; suit < kSuitCount; ++suit)
        for (int number = 2; number <= 14; ++number)
            ASSERT_EQ(m.PoolHeld(static_cast<Suit>(suit), number), (held[{suit, number}]))
                << where << ": suit " << suit << " number " << number;
}

TEST(MatchCoreTest, TheBotPlaysAMatchToItsEndThroughEveryPhase) {
    MatchCore m(TestSetup(5));
    MatchBot bot;
    std::vector<Phase> seen;
    std::vector<EventKind> heard;
    // The subscription has to stay in a variable: were it dropped, the listener would be detached
    // at once.
    auto sub = m.Listen([&](const MatchEvent& e) { heard.push_back(e.kind); });
    for (int f = 0; f < 4 * 3600 * 60 && !m.over(); ++f) {
        m.Step(1.f / 60);
        bot.Act(m);
        // Only changes are stored, so the list stays short. The phase is sampled once a frame,
        // after the bot's move.
        if (seen.empty() || seen.back() != m.phase()) seen.push_back(m.phase());
        // The full count is made on every 97th frame only. As 97 is no multiple of 60, the checks
        // do not keep falling on the same part of a second.
        if (f % 97 == 0) ExpectPoolCountsTheCardsHeld(m, "frame " + std::to_string(f));
        ASSERT_GE(m.gold(), 0);
        ASSERT_GE(m.hitPoints(Side::Player), 0);
    }
    ASSERT_TRUE(m.over());
    ASSERT_TRUE(m.outcome().has_value());
    EXPECT_TRUE(m.hitPoints(Side::Player) == 0 || m.hitPoints(Side::Opponent) == 0);
    // The outcome must agree with the hit points: won exactly when the opponent has none left.
    EXPECT_EQ(m.outcome()->won, m.hitPoints(Side::Opponent) == 0);
    EXPECT_EQ(m.outcome()->stage, m.stage());
    for (Phase p : {Phase::Preparation, Phase::Picking, Phase::Decision, Phase::StageResult, Phase::Attacks, Phase::MatchOver})
        EXPECT_NE(std::find(seen.begin(), seen.end(), p), seen.end()) << static_cast<int>(p);
    for (EventKind k : {EventKind::CardBought, EventKind::CardsCombined, EventKind::ExchangeDecided, EventKind::Damage,
                        EventKind::StageEnded, EventKind::LevelUp, EventKind::MatchOver})
        EXPECT_NE(std::find(heard.begin(), heard.end(), k), heard.end()) << static_cast<int>(k);
    // One record for each stage played, the last one included.
    EXPECT_EQ(static_cast<int>(m.history().stages.size()), m.stage());
    EXPECT_GT(bot.moves, 10u);
}

TEST(MatchCoreTest, ACopyGoesOnAloneAndTwoCopiesPlayTheSameMatch) {
    MatchCore original(TestSetup(9));
    MatchBot bot;
    // Stops in the preparation of stage 3, so the copy is taken from a match with some history
    // behind it.
    Play(original, bot, [](const MatchCore& m) { return m.stage() == 3 && m.phase() == Phase::Preparation; });
    // Play also returns at its time limit or after a match that ended early, so the stage is
    // checked before going on.
    ASSERT_EQ(original.stage(), 3);
    int heard = 0;
    auto sub = original.Listen([&](const MatchEvent&) { ++heard; });

    // Copied while a listener is attached, which is what lets the count below show that listeners
    // stay with the original.
    MatchCore copy = original;
    // The bot is copied along with the match, so both runs start from the same bot as well as the
    // same board.
    MatchBot botA = bot, botB = bot;
    Play(original, botA, [](const MatchCore& m) { return m.over(); });
    // Saved before the copy plays; any event of the copy that reached this listener would raise
    // the count above it.
    const int heardByOriginal = heard;
    Play(copy, botB, [](const MatchCore& m) { return m.over(); });
    EXPECT_EQ(heard, heardByOriginal);  // the copy has no listeners
    // Without this the equality above would also hold for a listener that never hears anything.
    EXPECT_GT(heard, 0);
    EXPECT_EQ(copy.history(), original.history());
    EXPECT_EQ(copy.outcome(), original.outcome());

    // A move made on a copy changes the copy only.
    MatchCore start(TestSetup(9));
    MatchCore trial = start;
    // The first accepted purchase ends the expression, so exactly one offer is bought; the next
    // one is tried only if the one before was refused.
    ASSERT_TRUE(trial.Buy(0) || trial.Buy(1) || trial.Buy(2));
    EXPECT_NE(trial.gold(), start.gold());
    EXPECT_EQ(start.cardsObtained(), 0);
    EXPECT_EQ(start.bench()[0], std::nullopt);
}

TEST(MatchCoreTest, ListenersDetachWhenTheirSubscriptionGoes) {
    MatchCore m(TestSetup(3));
    int first = 0, second = 0;
    // Held by pointer so that the test can end this subscription in the middle, while the second
    // one lives on.
    auto a = std::make_unique<MatchSubscription>(m.Listen([&](const MatchEvent&) { ++first; }));
    MatchSubscription b = m.Listen([&](const MatchEvent&) { ++second; });
    ASSERT_TRUE(m.Refresh());
    EXPECT_GT(first, 0);
    const int firstBefore = first;
    a.reset();
    const int secondBefore = second;
    ASSERT_TRUE(m.Refresh());
    // The same command as before: the detached listener's count stands still while the other's
    // grows.
    EXPECT_EQ(first, firstBefore);
    EXPECT_GT(second, secondBefore);
    // A listener that detaches itself while told is not told again.
    MatchSubscription self;
    int selfCalls = 0;
    // The subscription is declared before the listener, which captures it by reference and resets
    // it from inside its own call. The match must cope with its listeners changing while it is
    // telling them.
    self = m.Listen([&](const MatchEvent&) {
        ++selfCalls;
        self.Reset();
    });
    m.CloseStore();
    m.OpenStore();
    EXPECT_EQ(selfCalls, 1);
}

// A match at its first preparation with a few cards bought.
struct Board {
    // The seed is fixed, and the refusal cases rely on the board it gives: a card that is no joker
    // in bench slot 0, and nothing in slot 7.
    MatchCore m{TestSetup(21)};
    Board() {
        // Goes through the offers in order and buys each one the remaining gold still covers, so a
        // dear offer is passed over and a cheaper one after it can still be bought.
        for (int i = 0; i < MatchCore::kStoreOffers; ++i)
            if (m.store()[static_cast<std::size_t>(i)] && m.gold() >= m.store()[static_cast<std::size_t>(i)]->price) m.Buy(i);
    }
};

// One command that must be refused, with the reason expected. The prepare step brings the match
// into the state needed and does nothing by default.
struct RefusalCase {
    const char* name;
    std::function<CommandResult(MatchCore&)> command;
    Refusal expected;
    std::function<void(MatchCore&)> prepare = [](MatchCore&) {};
};
// GoogleTest finds this by its name and prints the case's name in failures instead of raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// The refusals a player meets on screen carry the notice the screen shows for them.
TEST(MatchCoreTest, RefusalsAPlayerMeetsNameTheirNotice) {
    EXPECT_EQ(RefusalText(Refusal::NotEnoughGold), TextId::NotEnoughGold);
    EXPECT_EQ(RefusalText(Refusal::NotEnoughGems), TextId::NotEnoughGems);
    EXPECT_EQ(RefusalText(Refusal::NoEmptyBenchSlot), TextId::NoEmptyDrawSlot);
    EXPECT_EQ(RefusalText(Refusal::JokerLimitReached), TextId::JokerLimitReached);
    EXPECT_EQ(RefusalText(Refusal::IncompleteJokerChoice), TextId::JokerChoiceMissing);
    // A refusal without a notice gives no text at all, so whoever shows the text has to allow for
    // an empty result.
    EXPECT_EQ(RefusalText(Refusal::WrongPhase), std::nullopt);
}

TEST_P(Refusals, AreRefusedWithTheirReasonAndChangeNothing) {
    Board b;
    GetParam().prepare(b.m);
    // Taken after the preparation, which may itself spend gold or end the match; only what the
    // command changes counts.
    MatchCore before = b.m;
    const CommandResult r = GetParam().command(b.m);
    EXPECT_FALSE(r.accepted());
    EXPECT_EQ(r.refusal, GetParam().expected);
    EXPECT_EQ(b.m.gold(), before.gold());
    EXPECT_EQ(b.m.bench(), before.bench());
    EXPECT_EQ(b.m.hand(), before.hand());
    EXPECT_EQ(b.m.grid(), before.grid());
    EXPECT_EQ(b.m.phase(), before.phase());
}

// Spends gold until a refresh can no longer be paid. It ends because each refresh is accepted and
// takes its price; a refresh refused for another reason with gold left would repeat for ever, so
// it needs a match that is still running and allows one.
void Poor(MatchCore& m) {
    while (m.gold() >= MatchCore::kRefreshPrice) m.Refresh();
}

// A slot that is not open yet (2) and one that does not exist (9) give the same refusal, as do an
// offer index of -1 and any offer while the store is closed. The last argument turns the case
// names into test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    MatchCore, Refusals,
    ::testing::Values(
        RefusalCase{"RefreshWithoutGold", [](MatchCore& m) { return m.Refresh(); }, Refusal::NotEnoughGold, Poor},
        RefusalCase{"ExperienceWithoutGold", [](MatchCore& m) { return m.BuyExperience(); }, Refusal::NotEnoughGold, Poor},
        RefusalCase{"SellAnEmptySlot", [](MatchCore& m) { return m.Sell({Area::Bench, 7}); }, Refusal::NoSuchCard},
        RefusalCase{"PlaceInAClosedSlot", [](MatchCore& m) { return m.MoveToHand({Area::Bench, 0}, 2); }, Refusal::SlotClosed},
        RefusalCase{"PlaceInNoSlot", [](MatchCore& m) { return m.MoveToHand({Area::Bench, 0}, 9); }, Refusal::SlotClosed},
        RefusalCase{"CombineAnEmptyGrid", [](MatchCore& m) { return m.Combine(); }, Refusal::NothingToCombine},
        RefusalCase{"BuyAnOfferTaken", [](MatchCore& m) { return m.Buy(-1); }, Refusal::NoSuchOffer},
        RefusalCase{"BuyWithTheStoreClosed", [](MatchCore& m) { return m.Buy(0); }, Refusal::NoSuchOffer,
                    [](MatchCore& m) { m.CloseStore(); }},
        RefusalCase{"PickInThePreparation", [](MatchCore& m) { return m.PickBattleCard(0); }, Refusal::WrongPhase},
        RefusalCase{"AutoBattleInThePreparation", [](MatchCore& m) { return m.SetAutoBattle(true); }, Refusal::WrongPhase},
        RefusalCase{"EditACardNoJoker", [](MatchCore& m) { return m.EditJoker({Area::Bench, 0}, Suit::Heart, 9); }, Refusal::NotAJoker},
        RefusalCase{"CommandOfAMatchOver", [](MatchCore& m) { return m.Refresh(); }, Refusal::WrongPhase,
                    [](MatchCore& m) { m.Forfeit(); }}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(MatchCoreTest, JokersForGemsUntilTheLimitAndStayOnTheBenchUntilEdited) {
    MatchSetup s = TestSetup(4);
    // Enough gems for every joker up to the limit, so that the limit and not the price ends the
    // row.
    s.gems = 100;
    MatchCore m(s);
    for (int i = 0; i < MatchCore::kJokerLimit; ++i) {
        ASSERT_TRUE(m.MakeJoker()) << i;
        if (i < 2) m.Sell({Area::Bench, 0});  // refused: an unedited joker does not sell
    }
    EXPECT_EQ(m.gems(), 100 - MatchCore::kJokerLimit * MatchCore::kJokerGemPrice);
    EXPECT_EQ(m.MakeJoker().refusal, Refusal::JokerLimitReached);
    EXPECT_EQ(m.Sell({Area::Bench, 0}).refusal, Refusal::JokerStaysOnBench);
    EXPECT_EQ(m.MoveToHand({Area::Bench, 0}, 0).refusal, Refusal::JokerStaysOnBench);
    EXPECT_EQ(m.MoveToGrid({Area::Bench, 0}).refusal, Refusal::JokerStaysOnBench);
    // 15 is the joker's own number; a choice has to name a real card, from 2 to 14.
    EXPECT_EQ(m.EditJoker({Area::Bench, 0}, Suit::Spade, 15).refusal, Refusal::IncompleteJokerChoice);
    ASSERT_TRUE(m.EditJoker({Area::Bench, 0}, Suit::Spade, 12));
    EXPECT_EQ(m.bench()[0]->number, 12);
    // After the edit it is an ordinary single card: rank 1 with its number, here 12.
    EXPECT_EQ(m.bench()[0]->hand, (Hand{1, 12}));
    // The pool starts counting the card when the joker becomes it, and the move to the hand
    // refused above is now accepted.
    EXPECT_EQ(m.PoolHeld(Suit::Spade, 12), 1);
    ASSERT_TRUE(m.MoveToHand({Area::Bench, 0}, 0));
    MatchSetup poor = TestSetup(4);
    poor.gems = 5;
    MatchCore p(poor);
    EXPECT_EQ(p.MakeJoker().refusal, Refusal::NotEnoughGems);
}

TEST(MatchCoreTest, APairCombinesForItsPriceAndSellingGivesTheCardsBack) {
    // Seeds until the first store offers a pair's two cards for the bot's strategy.
    for (std::uint64_t seed = 1; seed < 200; ++seed) {
        MatchCore m(TestSetup(seed));
        MatchBot bot;
        // The condition is asked after each move of the bot, so play stops with both cards on the
        // grid and before the bot combines them itself.
        Play(m, bot, [](const MatchCore& c) { return c.cardsObtained() > 0 && c.grid().size() == 2 && c.mergePreview(); }, 30.f);
        // Seeds that bring no pair to the grid within 30 seconds of the first stage are passed
        // over.
        if (m.grid().size() != 2 || !m.mergePreview() || m.stage() != 1) continue;
        ASSERT_EQ(m.mergePreview()->hand.rank, 2);
        // Price and gold are read before combining, which changes both.
        const int price = m.mergePrice();
        const int gold = m.gold();
        std::vector<MatchEvent> events;
        // Attached only now, so the list holds no events of the bot's play before the combination.
        auto sub = m.Listen([&](const MatchEvent& e) { events.push_back(e); });
        ASSERT_TRUE(m.Combine());
        EXPECT_EQ(m.gold(), gold - price);
        ASSERT_EQ(m.grid().size(), 1u);
        const MatchCard made = m.grid()[0];
        EXPECT_TRUE(made.combined);
        EXPECT_EQ(made.hand.rank, 2);
        ExpectPoolCountsTheCardsHeld(m, "combined");
        ASSERT_FALSE(events.empty());
        // The combination is the last thing told, after any events it causes on the way, and its
        // amount is the price paid.
        EXPECT_EQ(events.back().kind, EventKind::CardsCombined);
        EXPECT_EQ(events.back().amount, price);
        ASSERT_TRUE(m.Sell({Area::Grid, 0}));
        // Selling pays the card's value, not the price of combining. With 5 gold, a price of 2 and
        // a value of 4, the gold goes to 3 and then to 7.
        EXPECT_EQ(m.gold(), gold - price + made.value);
        EXPECT_TRUE(m.grid().empty());
        ExpectPoolCountsTheCardsHeld(m, "sold");
        return;
    }
    // Reached only when none of the seeds 1 to 199 gave a pair.
    FAIL() << "no seed combined a pair";
}

TEST(MatchCoreTest, PhasesRunOnTheirOwnTimers) {
    MatchCore m(TestSetup(11));
    // Refused purchases do not matter here; one card is enough, and the next line makes sure of
    // it.
    for (int i = 0; i < MatchCore::kStoreOffers; ++i) m.Buy(i);
    ASSERT_GT(m.cardsObtained(), 0);
    EXPECT_EQ(m.phase(), Phase::Preparation);
    EXPECT_FLOAT_EQ(m.phaseSeconds(), MatchCore::kPreparationSeconds);
    // Nobody plays: the preparation runs out, the line-up is dealt and the battles begin.
    for (int i = 0; i < 29 * 60; ++i) m.Step(1.f / 60);
    // After 29 seconds the preparation still runs, and the loop below gives it 3 more to end, so a
    // change of its length has to change these numbers too.
    EXPECT_EQ(m.phase(), Phase::Preparation);
    for (int i = 0; i < 3 * 60 && m.phase() == Phase::Preparation; ++i) m.Step(1.f / 60);
    EXPECT_NE(m.phase(), Phase::Preparation);
    // The bench fills the hand slots by itself at the battle's start.
    const int inHand = static_cast<int>(std::count_if(m.hand().begin(), m.hand().end(), [](const auto& c) { return c.has_value(); }));
    EXPECT_GT(inHand, 0);
    // The checks for picking run only if the match stands in that phase when the loop ends.
    if (m.phase() == Phase::Picking) {
        EXPECT_FLOAT_EQ(m.phaseSeconds(), MatchCore::kPickSeconds);
        // Cards move to the hand in the preparation only, so the same command that worked there is
        // now refused.
        EXPECT_EQ(m.MoveToHand({Area::Hand, 0}, 1).refusal, Refusal::WrongPhase);
        // With auto battle on, a single step leaves the picking phase instead of waiting for its
        // timer to run out.
        ASSERT_TRUE(m.SetAutoBattle(true));
        m.Step(1.f / 60);
        EXPECT_EQ(m.phase(), Phase::Decision);
    }
    // The battle speed scales what plays out on its own.
    MatchCore fast = m;
    // Both matches go on from the same moment, so the speed is all that differs.
    fast.SetBattleSpeed(4);
    m.Step(0.5f);
    fast.Step(0.5f);
    if (m.phase() != Phase::Preparation) {
        // Half a second at speed 4 counts as 2 seconds against 0.5, a difference of 1.5; the bound
        // of 1.4 leaves room for rounding.
        EXPECT_GT(fast.elapsedSeconds() - m.elapsedSeconds(), 1.4);
    }
}

TEST(MatchCoreTest, ACommandFilterRefusesWhatItDoesNotAllow) {
    MatchCore m(TestSetup(2));
    // The filter answers with a refusal to stop a command, or None to let it through. Closing the
    // store below shows that other commands still pass.
    m.SetCommandFilter([](const CommandRequest& r) {
        return r.kind == CommandKind::Refresh ? Refusal::NotForTheTutorial : Refusal::None;
    });
    const int gold = m.gold();
    EXPECT_EQ(m.Refresh().refusal, Refusal::NotForTheTutorial);
    EXPECT_EQ(m.gold(), gold);
    EXPECT_TRUE(m.CloseStore());
    MatchCore copy = m;  // a copy plays without the filter
    EXPECT_TRUE(copy.Refresh());
}

TEST(MatchCoreTest, ForfeitEndsTheMatchAsALossAtOnce) {
    MatchCore m(TestSetup(8));
    // Overwritten by each event, so at the end it holds the last one told, which must be the end
    // of the match.
    MatchEvent last;
    auto sub = m.Listen([&](const MatchEvent& e) { last = e; });
    ASSERT_TRUE(m.Forfeit());
    EXPECT_TRUE(m.over());
    EXPECT_EQ(m.hitPoints(Side::Player), 0);
    ASSERT_TRUE(m.outcome());
    EXPECT_FALSE(m.outcome()->won);
    EXPECT_EQ(last.kind, EventKind::MatchOver);
    // A match that is over takes no second forfeit, so its outcome cannot be settled twice this
    // way.
    EXPECT_EQ(m.Forfeit().refusal, Refusal::WrongPhase);
}

}  // namespace
}  // namespace hd
