// The built-in bot plays whole matches through pointer input, and the simulator built
// on it is reproducible and reports every match to the profile.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <latch>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include <unistd.h>

#include "app/simulate_command.h"
#include "match/core/match_bot.h"
#include "match/match_fixture.h"
#include "match_ui/bot_player.h"
#include "platform/resources.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"
#include "rules/card_numbers.h"
#include "services/app_context.h"

namespace hd {
namespace {

using BotTest = MatchFixture;

TEST_F(BotTest, PlaysFromTheFirstStageUntilASideHasNoHitPoints) {
    auto& bot = engine.sceneRoot().AddChild("Bot").AddComponent<BotPlayer>();
    for (int i = 0; i < 60 * 60 * 60 && GameEngine::Running(engine) && state().bGameStart; ++i) Frames(1);
    ASSERT_NE(GameEngine::Running(engine), nullptr);
    EXPECT_FALSE(state().bGameStart);
    EXPECT_TRUE(state().HP == 0 || state().HP_Opponent == 0);
    EXPECT_GT(bot.actions, 10u);
    EXPECT_GT(ge().cards_obtained, 0);  // it bought cards through clicks on the store
    ASSERT_TRUE(ge().outcome.has_value());
    EXPECT_EQ(context.profile->matches, 1);
}

class BotJokerTest : public MatchFixture {
protected:
    void PrepareProfile(PlayerData& p) override { p.GainGems(60); }
};

TEST_F(BotJokerTest, EditsAJokerIntoACardThatPairsWithOneItHolds) {
    state().gold = 0;  // nothing to buy: the joker is the bot's only business
    Card* held = Buy(9, 3);
    ASSERT_TRUE(PressButton("JokerCreator"));
    Card* joker = state().grid_draw[1]->card.get();
    ASSERT_NE(joker, nullptr);
    ASSERT_EQ(joker->number, kJokerNumber);
    engine.sceneRoot().AddChild("Bot").AddComponent<BotPlayer>();
    for (int i = 0; i < 600 && joker->number == kJokerNumber; ++i) Frames(1);
    EXPECT_EQ(joker->number, 9);
    EXPECT_FALSE(ui().Joker_Popup->activeSelf());
    EXPECT_EQ(Entry(SuitIndex(joker->suit), 9).activeCount, joker->suit == held->suit ? 2 : 1);
}

// Level 3 plans its combination over all its cards against the opponent's line-up: facing
// two Pairs, one of them of 9s, three 9s on the bench become one Triple (a Pair of 9s and
// a single 9 would at best draw one exchange and lose the other).
TEST_F(BotTest, StrongestLevelCombinesThreeOfAKindIntoOneTriple) {
    state().opponent_hands = {Hand{hands::kPair, 5}, Hand{hands::kPair, 9}};
    state().gold = 5;
    for (int suit : {0, 1, 3}) ASSERT_NE(Buy(9, suit), nullptr);
    state().gold = 5;
    engine.sceneRoot().AddChild("Bot").AddComponent<BotPlayer>(BotPlayer::kMaxLevel);
    auto combined = [&]() -> const Card* {
        for (const auto& r : state().grid_merge)
            if (const Card* c = r.get(); c && !c->Gone() && c->isHand) return c;
        for (const auto& r : state().hand_player)
            if (const Slot* s = r.get(); s && s->card && s->card->isHand) return s->card.get();
        return nullptr;
    };
    for (int i = 0; i < 1200 && !combined() && state().phase == MatchPhase::Preparation; ++i) Frames(1);
    ASSERT_NE(combined(), nullptr);
    EXPECT_EQ(combined()->hand, (Hand{hands::kTriple, 9}));
    EXPECT_EQ(state().gold, 1);  // the Triple's price, 4
}

class SimulateTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("hd_simulate_" + std::to_string(getpid()));
    void TearDown() override { std::filesystem::remove_all(dir); }

    SimulateOptions Options(const std::string& sub, int matches, int jobs, std::uint64_t seed, int botLevel = 1) {
        SimulateOptions o;
        o.botLevel = botLevel;
        o.matches = matches;
        o.jobs = jobs;
        o.seed = seed;
        o.dataDir = dir / sub;
        o.resourceRoot = HANDDUEL_ASSET_DIR;
        return o;
    }
    nlohmann::json Run(const std::string& sub, int matches, int jobs, std::uint64_t seed, int botLevel = 1) {
        std::ostringstream out, err;
        int rc = RunSimulateCommand(Options(sub, matches, jobs, seed, botLevel), out, err);
        EXPECT_EQ(rc, 0) << err.str();
        return nlohmann::json::parse(out.str());
    }
    int StoredMatches(const std::string& sub) {
        SettingsStore s(dir / sub / "settings.sqlite3");
        auto j = nlohmann::json::parse(s.GetString("player"));
        return j.at("matches").get<int>();
    }
};

TEST_F(SimulateTest, SameSeedSameResultsAndEveryMatchReachesTheProfile) {
    auto a = Run("a", 4, 1, 42);
    auto b = Run("b", 4, 1, 42);
    for (const char* key : {"matches", "wins", "losses", "mean_stages", "max_stage", "game_seconds", "save_deck_calls"})
        EXPECT_EQ(a[key], b[key]) << key;
    EXPECT_EQ(a["wins"].get<int>() + a["losses"].get<int>(), 4);
    EXPECT_GT(a["save_deck_calls"].get<int>(), 0);
    EXPECT_EQ(StoredMatches("a"), 4);
}

// Every match starts from the profile as the run found it, with a seed of its own, and the
// outcomes reach the profile in match order: the summary and the stored profile do not
// depend on how many jobs share the matches out.
TEST_F(SimulateTest, SummaryAndStoredProfileAreTheSameWhateverTheJobs) {
    auto storedProfile = [&](const std::string& sub) {
        SettingsStore s(dir / sub / "settings.sqlite3");
        auto j = nlohmann::json::parse(s.GetString("player"));
        j.erase("offlineTime");  // the clock when the run ended
        return j;
    };
    for (int level = 1; level <= MatchBot::kMaxLevel; ++level) {
        // The strongest level's look-ahead costs most: two matches, alone and on two jobs.
        const int matches = level == MatchBot::kMaxLevel ? 2 : 5;
        const std::string at = "level" + std::to_string(level) + "_jobs";
        const auto alone = Run(at + "1", matches, 1, 9, level);
        EXPECT_EQ(alone["matches"], matches);
        EXPECT_EQ(alone["bot_level"], level);
        EXPECT_EQ(StoredMatches(at + "1"), matches);
        for (int jobs : {2, 4}) {
            if (level == MatchBot::kMaxLevel && jobs == 4) continue;
            const std::string sub = at + std::to_string(jobs);
            const auto shared = Run(sub, matches, jobs, 9, level);
            for (const char* key :
                 {"matches", "wins", "losses", "mean_stages", "max_stage", "game_seconds", "save_deck_calls"})
                EXPECT_EQ(shared[key], alone[key]) << key << " with " << jobs << " jobs at level " << level;
            EXPECT_EQ(storedProfile(sub), storedProfile(at + "1")) << jobs << " jobs at level " << level;
        }
    }
}

// Two complete matches at once on two threads of one process end exactly as they do one
// after the other: nothing of one match reaches the other, whether the two play different
// matches of a run or the same one.
TEST(SimulatedMatchTest, TwoMatchesAtOnceOnTwoThreadsEndAsTheyDoOneAfterTheOther) {
    const GameTexts texts = ReadGameTexts(ResourceStore(HANDDUEL_ASSET_DIR), Language::English);
    PlayerData start;
    start.tutorial_complete = true;
    SimulateOptions o;
    o.seed = 17;
    o.resourceRoot = HANDDUEL_ASSET_DIR;
    struct Pair {
        int first, second;
    };
    for (const Pair pair : {Pair{0, 1}, Pair{2, 2}}) {
        const SimulatedMatch first = PlaySimulatedMatch(o, start, texts, pair.first);
        const SimulatedMatch second = PlaySimulatedMatch(o, start, texts, pair.second);
        ASSERT_TRUE(first.finished && second.finished) << first.error << second.error;
        SimulatedMatch firstAtOnce, secondAtOnce;
        std::latch go(2);
        std::thread a([&] {
            go.arrive_and_wait();
            firstAtOnce = PlaySimulatedMatch(o, start, texts, pair.first);
        });
        std::thread b([&] {
            go.arrive_and_wait();
            secondAtOnce = PlaySimulatedMatch(o, start, texts, pair.second);
        });
        a.join();
        b.join();
        EXPECT_EQ(firstAtOnce, first) << "match " << pair.first;
        EXPECT_EQ(secondAtOnce, second) << "match " << pair.second;
    }
}

// A run killed mid-match leaves the match marked as under way. The next run charges it as a
// loss once, before its own matches overwrite the record (it was overwritten uncharged), with
// one worker or several; a run after that charges nothing more.
TEST_F(SimulateTest, MatchLeftUnderWayByAKilledRunIsChargedOnceByTheNextRun) {
    struct Case {
        const char* sub;
        int matches, jobs;
    };
    for (const Case c : {Case{"alone", 0, 1}, Case{"played", 2, 1}, Case{"workers", 2, 2}}) {
        Run(c.sub, 1, 1, 5);
        {
            SettingsStore s(dir / c.sub / "settings.sqlite3");
            auto j = nlohmann::json::parse(s.GetString("player"));
            j["bPlaying"] = true;  // as a kill during a match leaves it
            j["nPlaying_oppHP"] = 40;
            s.SetString("player", j.dump());
        }
        auto stored = [&](const char* key) {
            SettingsStore s(dir / c.sub / "settings.sqlite3");
            return nlohmann::json::parse(s.GetString("player")).at(key);
        };
        const int losses = stored("losses").get<int>();
        std::ostringstream out, err;
        ASSERT_EQ(RunSimulateCommand(Options(c.sub, c.matches, c.jobs, 6), out, err), 0) << c.sub << err.str();
        EXPECT_NE(err.str().find("abandoned match settled as a loss"), std::string::npos) << c.sub << err.str();
        const int played = nlohmann::json::parse(out.str()).at("losses").get<int>();
        EXPECT_EQ(StoredMatches(c.sub), 1 + 1 + c.matches) << c.sub;
        EXPECT_EQ(stored("losses").get<int>(), losses + 1 + played) << c.sub;
        EXPECT_FALSE(stored("bPlaying").get<bool>()) << c.sub;

        std::ostringstream out2, err2;
        ASSERT_EQ(RunSimulateCommand(Options(c.sub, 0, 1, 7), out2, err2), 0) << c.sub << err2.str();
        EXPECT_EQ(err2.str().find("abandoned"), std::string::npos) << c.sub << err2.str();
        EXPECT_EQ(StoredMatches(c.sub), 1 + 1 + c.matches) << c.sub;
    }
}

// Values the command line would refuse are refused here too, before anything runs: a NaN
// frame time never passes as positive (it ran for ever), nor one beyond the engine's step.
TEST_F(SimulateTest, RefusesFrameTimesOutsideTheirBounds) {
    for (float dt : {std::nanf(""), -1.f, 0.f, 0.0001f, 100.f, std::numeric_limits<float>::infinity()}) {
        SimulateOptions o = Options("bad", 1, 1, 1);
        o.dt = dt;
        std::ostringstream out, err;
        EXPECT_EQ(RunSimulateCommand(o, out, err), 2) << dt;
        EXPECT_TRUE(out.str().empty()) << dt;
    }
    EXPECT_FALSE(std::filesystem::exists(dir / "bad"));
}

}  // namespace
}  // namespace hd
