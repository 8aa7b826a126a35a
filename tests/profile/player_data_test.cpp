// The profile: its stored record, loading, rating, payout, experience and offline time.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <unistd.h>
#include <vector>

#include "services/app_context.h"
#include "platform/log.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"

namespace hd {
namespace {

// Checks a player's profile from its stored JSON text through to the sums it does in play. Decode
// and Encode are tested on raw text first, then LoadOrCreate, which reads the "player" key of a
// settings store, credits the time away, saves the profile, and keeps a copy of any record it had
// to repair or give up on. The later tests drive rating, payout, currencies and experience, partly
// on bare PlayerData objects and partly on ones bound to outlets, where each change must also
// reach the store. Tests that need the store or the log share a fixture. Values taken from the
// clock are bounded or copied before comparing, since they differ from run to run.
constexpr std::int64_t kMinute = 60 * PlayerData::kTicksPerSecond;

// An in-memory settings store and a log for the profile to report to, as start-up
// leaves them.
class PlayerDataTest : public ::testing::Test {
protected:
    // The outlets carry the addresses of log and store, so both are declared before `loaded`:
    // members are destroyed in reverse order, and the profile goes first.
    Log log;
    SettingsStore store;
    std::unique_ptr<PlayerData> loaded;

    // Without a leaderboard argument the profile gets an empty function, so settling a payout has
    // to cope with having nowhere to send a score.
    ProfileOutlets Outlets(std::function<void(std::int64_t, int)> leaderboard = {}) {
        return ProfileOutlets(&store, &log, std::move(leaderboard));
    }
    PlayerData::LoadReport LoadOrCreate() { return PlayerData::LoadOrCreate(Outlets(), loaded); }
    // The reference points into `loaded` and lasts only as long as the object held there; after
    // another load, use the reference that load returns.
    PlayerData& Load() {
        LoadOrCreate();
        return *loaded;
    }
    // Decodes what the store holds now, apart from the object in memory, so comparing the two
    // shows whether an operation really saved.
    std::optional<PlayerData> Stored() const {
        return PlayerData::Decode(store.GetString("player")).data;
    }
};

// ---- the stored record ----------------------------------------------------------------------

TEST_F(PlayerDataTest, NewProfileRecordIsExact) {
    // Compares the whole text, so a renamed, reordered or added member fails here. The 2000 gold
    // of a new profile appears as "playtime":-2000, because gold is stored negated; "money" and
    // "yenom" are separate members that Gold() does not read.
    EXPECT_EQ(PlayerData{}.Encode(),
              "{\"g_rank\":0,\"rank\":1,\"mmr\":0,\"matches\":0,\"wins\":0,\"losses\":0,\"max_rank\":1,"
              "\"placement\":0,\"playtime\":-2000,\"totalplaytime\":0,\"money\":10000,\"yenom\":10000,\"elo\":0,"
              "\"level\":1,\"exp\":0,\"bPlaying\":false,\"nPlaying_gold\":0,\"nPlaying_cardScore\":0,"
              "\"nPlaying_cardAttack\":0,\"nPlaying_oppHP\":0,\"nBet_Level\":0,\"total_gold\":0,"
              "\"nHighestStage\":0,\"nHighestCardTier\":0,\"AccountName\":\"\",\"bCompleteTutorial\":false,"
              "\"hplevel\":0,\"FreeGemCooltime\":0,\"offlineTime\":0}");
}

// Every field differs from its new-profile value, so a member that Encode or Decode forgets shows
// up as a mismatch. The values must also stay within the ranges Decode enforces, or it would
// change them: exp 1400 is below the 1449 that level 14 needs, and placement 5, channel 11 and
// hand rank 10 are each the highest accepted. A new field needs a line here and a member in the
// stored text below.
PlayerData EveryFieldSet() {
    PlayerData p;
    p.reserved_rank = 3;
    p.rank = 7;
    p.mmr = -41;
    p.matches = 12;
    p.wins = 5;
    p.losses = 7;
    p.max_rank = 9;
    p.placement_matches = 5;
    p.gold = 123456789012LL;
    p.best_payout = 98765;
    p.reserved_money = 11;
    p.reserved_yenom = 12;
    p.gems = 345;
    p.level = 14;
    p.exp = 1400;
    p.match_in_progress = true;
    p.running_gold_earned = 77;
    p.running_opponent_card_score = 13;
    p.running_opponent_card_attack = 42;
    p.running_opponent_hit_points = 31;
    p.running_channel = 11;
    p.play_ticks = 987654321098LL;
    p.highest_stage = 23;
    p.highest_hand_rank = 10;
    // A quote, a backslash and a character of several bytes: the first two must be escaped in the
    // record, the last is written as plain UTF-8.
    p.name = "Ki\"m \\ 김";
    p.tutorial_complete = true;
    p.hit_point_level = 4;
    p.free_gems_wait = 18'000'000'000LL;
    p.offline_since = 638'000'000'000'000'000LL;
    return p;
}

TEST_F(PlayerDataTest, RecordRoundTripKeepsEveryField) {
    const PlayerData p = EveryFieldSet();
    auto back = PlayerData::Decode(p.Encode());
    ASSERT_TRUE(back.data);
    EXPECT_TRUE(back.badMembers.empty());
    EXPECT_EQ(*back.data, p);
}

// A record as earlier versions stored it reads into the domain fields (gold and gems
// un-negated) and is written back byte for byte.
TEST_F(PlayerDataTest, StoredRecordReadsIntoDomainFieldsAndWritesBackTheSame) {
    // Several keys do not hold what they say: "playtime" is the gold negated, "elo" the gems
    // negated, "totalplaytime" the best payout and "total_gold" the play ticks. Renaming or
    // tidying them would make existing profiles load with wrong balances.
    const std::string stored =
        R"({"g_rank":3,"rank":7,"mmr":-41,"matches":12,"wins":5,"losses":7,"max_rank":9,"placement":5,)"
        R"("playtime":-123456789012,"totalplaytime":98765,"money":11,"yenom":12,"elo":-345,"level":14,)"
        R"("exp":1400,"bPlaying":true,"nPlaying_gold":77,"nPlaying_cardScore":13,"nPlaying_cardAttack":42,)"
        R"("nPlaying_oppHP":31,"nBet_Level":11,"total_gold":987654321098,"nHighestStage":23,)"
        R"("nHighestCardTier":10,"AccountName":"Ki\"m \\ 김","bCompleteTutorial":true,"hplevel":4,)"
        R"("FreeGemCooltime":18000000000,"offlineTime":638000000000000000})";
    const DecodedProfile d = PlayerData::Decode(stored);
    ASSERT_TRUE(d.data);
    EXPECT_TRUE(d.badMembers.empty());
    // An empty list proves that no value was altered on the way in; without that, the byte
    // comparison at the end could not hold.
    EXPECT_TRUE(d.clamped.empty());
    EXPECT_EQ(*d.data, EveryFieldSet());
    EXPECT_EQ(d.data->Gold(), 123456789012LL);
    EXPECT_EQ(d.data->Gems(), 345);
    EXPECT_EQ(d.data->Encode(), stored);
}

TEST(PlayerDataFileTest, SaveAndLoadThroughTheSettingsFile) {
    // The process id keeps test runs going on at the same time out of each other's directory, and
    // the removal clears what an earlier process with the same id may have left.
    const auto dir = std::filesystem::temp_directory_path() / ("hd_profile_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    const PlayerData written = EveryFieldSet();
    {
        // The directory has just been removed and nothing here creates it, so opening the store
        // has to do so. The inner scope closes this store before the second one opens, so the
        // profile read back must come from the file.
        SettingsStore store(dir / "settings.sqlite3");
        ASSERT_TRUE(store.ok()) << store.error();
        PlayerData profile = written;
        // The log is null here and in the load below, so a profile must work without one.
        profile.Bind(ProfileOutlets(&store, nullptr));
        const std::int64_t before = PlayerData::NowTicks();
        profile.Save();
        // Save replaces the fixed offline_since of EveryFieldSet with the current time, so only
        // the moment between saving and loading counts as time away.
        EXPECT_GE(profile.offline_since, before);
    }
    {
        SettingsStore store(dir / "settings.sqlite3");
        std::unique_ptr<PlayerData> profile;
        PlayerData::LoadOrCreate(ProfileOutlets(&store, nullptr), profile);
        ASSERT_TRUE(profile);
        PlayerData loaded = *profile;
        PlayerData expected = written;
        // Loading stamps the offline time anew and credits the time since the save.
        EXPECT_GE(loaded.offline_since, 638'000'000'000'000'000LL);
        EXPECT_LE(loaded.free_gems_wait, written.free_gems_wait);
        // Both clock-dependent fields are taken from the loaded profile, which leaves the
        // comparison to cover all the others exactly.
        expected.offline_since = loaded.offline_since;
        expected.free_gems_wait = loaded.free_gems_wait;
        EXPECT_EQ(loaded, expected);
    }
    std::filesystem::remove_all(dir);
}

TEST_F(PlayerDataTest, ReadingMatchesByKey) {
    // Members are found by key: an unknown one is passed over without being listed as bad, and
    // those absent keep their new-profile values.
    auto d = PlayerData::Decode("{\"unknown\":[1,2],\"mmr\":250,\"AccountName\":\"Lee\"}");
    ASSERT_TRUE(d.data);
    PlayerData expected;
    expected.mmr = 250;
    expected.name = "Lee";
    EXPECT_EQ(*d.data, expected);
    EXPECT_TRUE(d.badMembers.empty());
}

TEST_F(PlayerDataTest, UnreadableMembersKeepNewProfileValues) {
    // One kind of misfit each: text for a number, 3000000000 for a 32-bit int, a number for a bool
    // and a fraction for an integer. The good level 4 between them must still be read.
    auto d = PlayerData::Decode("{\"mmr\":\"lots\",\"level\":4,\"rank\":3000000000,\"bPlaying\":1,\"wins\":2.5}");
    ASSERT_TRUE(d.data);
    EXPECT_EQ(d.data->mmr, 0);
    EXPECT_EQ(d.data->level, 4);
    EXPECT_EQ(d.data->rank, 1);
    EXPECT_FALSE(d.data->match_in_progress);
    EXPECT_EQ(d.data->wins, 0);
    // The bad members come in the order of the record, not of the input, which had mmr before rank
    // and bPlaying before wins.
    EXPECT_EQ(d.badMembers, (std::vector<std::string>{"rank", "mmr", "wins", "bPlaying"}));
}

// ---- loading ----------------------------------------------------------------------------------

TEST_F(PlayerDataTest, NewInstallationSavesANewProfileAtOnce) {
    const std::int64_t before = PlayerData::NowTicks();
    PlayerData& p = Load();
    EXPECT_EQ(p.Gold(), 2000);
    EXPECT_EQ(p.Gems(), 0);
    EXPECT_EQ(p.level, 1);
    EXPECT_EQ(p.rank, 1);
    EXPECT_EQ(p.placement_matches, 0);
    EXPECT_FALSE(p.tutorial_complete);
    EXPECT_GE(p.offline_since, before);
    ASSERT_TRUE(Stored());
    // A profile bound to outlets equals a freshly decoded one without any, so equality is about
    // the data alone. It also needs the offline time stamped before the record is written.
    EXPECT_EQ(*Stored(), p);
}

TEST_F(PlayerDataTest, StoredPositiveGoldFieldLoadsAsNoGold) {
    // A positive "playtime" means a negative balance: 500 would be -500 gold and is raised to 0,
    // while "elo" -20 gives 20 gems.
    store.SetString("player", "{\"playtime\":500,\"elo\":-20}");
    PlayerData& p = Load();
    EXPECT_EQ(p.Gold(), 0);
    EXPECT_EQ(p.Gems(), 20);
}

TEST_F(PlayerDataTest, UnreadableRecordIsKeptAndANewProfileStarts) {
    // The first text is cut off and is not JSON; the second is valid JSON but not an object. The
    // store is not cleared between the passes, so the second finds "player.corrupt" already taken.
    for (const char* bad : {"{\"mmr\":12", "[1,2,3]"}) {
        SCOPED_TRACE(bad);
        store.SetString("player", bad);
        PlayerData& p = Load();
        PlayerData fresh;
        // Loading stamps the time, so it is copied over before the comparison with a new profile.
        fresh.offline_since = p.offline_since;
        EXPECT_EQ(p, fresh);
        EXPECT_EQ(*Stored(), p);
        EXPECT_TRUE(log.Contains("stored profile is unreadable"));
    }
    // Both unreadable texts are kept, the later under a key of its own.
    EXPECT_EQ(store.GetString("player.corrupt"), "{\"mmr\":12");
    // The first copy must not be overwritten, as it may be the only trace of the player's
    // progress.
    EXPECT_EQ(store.GetString("player.corrupt.2"), "[1,2,3]");
}

TEST_F(PlayerDataTest, RecordWithUnreadableMembersIsKeptAsWell) {
    store.SetString("player", "{\"mmr\":\"lots\",\"level\":4}");
    PlayerData& p = Load();
    EXPECT_EQ(p.level, 4);
    EXPECT_EQ(p.mmr, 0);
    // The copy is the text as it was stored, with the "lots" that the repaired record no longer
    // has.
    EXPECT_EQ(store.GetString("player.corrupt"), "{\"mmr\":\"lots\",\"level\":4}");
    EXPECT_TRUE(log.Contains("unreadable mmr"));
}

// A stored record that loads only after a repair: the repair keeps everything else, the
// record as stored is kept under "player.corrupt", the reason is logged and reported, and
// the repaired record is saved so that the next start finds it sound.
TEST_F(PlayerDataTest, RepairedRecordKeepsTheRestAndTheOriginal) {
    struct Case {
        const char* name;
        std::string stored;
        const char* logged;
        std::function<void(const PlayerData&)> check;
    };
    const std::string bigName(1 << 20, 'x');
    const Case cases[] = {
        {"invalid UTF-8 byte in the name", "{\"mmr\":250,\"AccountName\":\"Le\xff" "e\",\"wins\":3}", "bad characters",
         [](const PlayerData& p) {
             // Each bad byte becomes U+FFFD, which is EF BF BD in UTF-8. The literal is split
             // because a hex escape takes every hex digit that follows, and "e" is one.
             EXPECT_EQ(p.name, "Le\xEF\xBF\xBD" "e");
             EXPECT_EQ(p.mmr, 250);
             EXPECT_EQ(p.wins, 3);
         }},
        {"lone surrogate in the name", R"({"mmr":250,"AccountName":"\ud800Kim","wins":3})", "bad characters",
         [](const PlayerData& p) {
             EXPECT_EQ(p.name, "\xEF\xBF\xBDKim");
             EXPECT_EQ(p.wins, 3);
         }},
        {"lone low surrogate and a control character",
         "{\"matches\":9,\"AccountName\":\"a\\udc00b\x01" "c\"}", "bad characters",
         [](const PlayerData& p) {
             EXPECT_EQ(p.name, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");
             EXPECT_EQ(p.matches, 9);
         }},
        {"empty object", "{}", "no member of the record", [](const PlayerData& p) { EXPECT_EQ(p.level, 1); }},
        {"no known key", R"({"name":"Lee","score":5})", "no member of the record",
         [](const PlayerData& p) { EXPECT_EQ(p.mmr, 0); }},
        {"level -2^31", R"({"level":-2147483648,"exp":2147483647,"wins":4})", "level, exp brought into range",
         [](const PlayerData& p) {
             EXPECT_EQ(p.level, 1);
             EXPECT_EQ(p.exp, 29);  // below the 30 that level 1 needs
             EXPECT_EQ(p.wins, 4);
         }},
        {"gold and gems at INT64_MIN", R"({"playtime":-9223372036854775808,"elo":-9223372036854775808})",
         "inconsistent playtime, elo brought",
         [](const PlayerData& p) {
             // INT64_MIN has no positive counterpart, so plainly negating the stored value would
             // overflow; the result must be the upper limit instead.
             EXPECT_EQ(p.Gold(), PlayerData::kMaxGold);
             EXPECT_EQ(p.Gems(), PlayerData::kMaxGems);
         }},
        {"counters and levels near INT_MAX",
         R"({"hplevel":2147483647,"level":2147483647,"mmr":2147483647,"matches":2147483647,"losses":-5,)"
         R"("placement":99,"nBet_Level":40,"nHighestCardTier":77,"total_gold":-1,"FreeGemCooltime":9223372036854775807})",
         "out-of-range",
         [](const PlayerData& p) {
             EXPECT_EQ(p.hit_point_level, PlayerData::kMaxHpLevel);
             EXPECT_EQ(p.level, PlayerData::kMaxLevel);
             EXPECT_EQ(p.mmr, PlayerData::kMaxRating);
             EXPECT_EQ(p.matches, PlayerData::kMaxCount);
             EXPECT_EQ(p.losses, 0);
             // Values past the end go to the nearest limit, not back to the default: 99 placement
             // matches become 5, channel 40 becomes 11 and hand rank 77 becomes 10.
             EXPECT_EQ(p.placement_matches, 5);
             EXPECT_EQ(p.running_channel, 11);
             EXPECT_EQ(p.highest_hand_rank, 10);
             EXPECT_EQ(p.play_ticks, 0);
         }},
        {"a 1 MB name", "{\"wins\":2,\"AccountName\":\"" + bigName + "\"}", "AccountName brought into range",
         [](const PlayerData& p) {
             EXPECT_EQ(p.name, std::string(PlayerData::kMaxNameLength, 'x'));
             EXPECT_EQ(p.wins, 2);
         }},
        {"a long name of several-byte characters", "{\"AccountName\":\"" + [] {
             // Forty characters of three bytes each. The expected size of three times
             // kMaxNameLength shows that the limit counts characters, not bytes, so no character
             // is cut in half.
             std::string n;
             for (int i = 0; i < 40; ++i) n += "\xEA\xB9\x80";  // 김
             return n;
         }() + "\"}",
         "AccountName brought into range",
         [](const PlayerData& p) { EXPECT_EQ(p.name.size(), 3 * PlayerData::kMaxNameLength); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // With both keys gone, each case gets "player.corrupt" for its copy; otherwise the second
        // case would be kept under a numbered key and the checks below would fail.
        for (const char* key : {"player", "player.corrupt"}) store.DeleteKey(key);
        store.SetString("player", c.stored);
        const PlayerData::LoadReport report = LoadOrCreate();
        ASSERT_TRUE(loaded);
        c.check(*loaded);
        // The copy must match byte for byte, invalid UTF-8 included, so the text is stored before
        // any cleaning.
        EXPECT_EQ(store.GetString("player.corrupt"), c.stored);
        EXPECT_EQ(report.keptUnder, "player.corrupt");
        EXPECT_NE(report.problem.find(c.logged), std::string::npos) << report.problem;
        EXPECT_TRUE(log.Contains(c.logged));
        // Saved repaired: the stored record is the loaded profile and decodes cleanly.
        const DecodedProfile again = PlayerData::Decode(store.GetString("player"));
        ASSERT_TRUE(again.data);
        EXPECT_EQ(*again.data, *loaded);
        // Loading the repaired record again must find nothing to repair, or each start would
        // report the same problem and keep another copy.
        EXPECT_TRUE(again.clamped.empty() && again.badMembers.empty() && !again.textRepaired &&
                    !again.noKnownMembers);
    }
}

TEST_F(PlayerDataTest, SoundRecordLoadsWithoutACopy) {
    // The two escapes are a proper surrogate pair and join into one four-byte character, unlike
    // the lone halves above. The positive "playtime" loads as no gold, but that alone counts
    // neither as a problem nor as a reason for a copy.
    store.SetString("player", R"({"mmr":3,"AccountName":"\ud83d\ude00 Kim","playtime":12})");
    const PlayerData::LoadReport report = LoadOrCreate();
    EXPECT_TRUE(report.problem.empty()) << report.problem;
    EXPECT_EQ(loaded->name, "\xF0\x9F\x98\x80 Kim");
    EXPECT_FALSE(store.HasKey("player.corrupt"));
}

// Operations on a profile at the edges of its ranges stay in range (UBSan stops on any
// signed overflow) and end at once.
TEST_F(PlayerDataTest, ArithmeticAtTheBoundsDoesNotOverflow) {
    store.SetString("player", R"({"level":-2147483648,"exp":2147483647,"mmr":2147483647,"wins":2147483647,)"
                              R"("playtime":-9223372036854775808,"elo":-9223372036854775808})");
    // Loading has already brought the record into range, so the calls that follow start from the
    // limits themselves: rating, wins, gold and gems at their maximum, level at 1.
    PlayerData& p = Load();
    p.GainExperience(std::numeric_limits<int>::max());
    EXPECT_EQ(p.level, PlayerData::kMaxLevel);
    EXPECT_LE(p.Gems(), PlayerData::kMaxGems);
    p.RecordMatch(std::numeric_limits<int>::max(), true);
    p.RecordMatch(std::numeric_limits<int>::min(), false);
    EXPECT_LE(p.mmr, PlayerData::kMaxRating);
    EXPECT_LE(p.wins, PlayerData::kMaxCount);
    const int big = std::numeric_limits<int>::max();
    auto win = p.SettleMatchGold(true, big, big, big, big, 11);
    EXPECT_LE(win.amount, PlayerData::kMaxGold + 500000);
    EXPECT_LE(p.Gold(), PlayerData::kMaxGold);
    p.GainGold(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(p.Gold(), PlayerData::kMaxGold);
    // Spending a negative sum amounts to gaining it, and INT64_MIN cannot be negated; the balance
    // must stay at the maximum.
    p.SpendGold(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(p.Gold(), PlayerData::kMaxGold);
    p.SpendGems(std::numeric_limits<std::int64_t>::max());
    // Gems have no floor at zero, but they do stop at minus the maximum.
    EXPECT_EQ(p.Gems(), -PlayerData::kMaxGems);
    PlayerData raw;  // not loaded: the operations themselves stay bounded
    raw.level = std::numeric_limits<int>::min();
    raw.exp = 100;
    // Starting from INT_MIN, a level-up loop that climbed one level at a time would run some two
    // billion rounds; the level has to be brought into range first.
    EXPECT_GT(raw.CheckLevelUp(), 0);
    EXPECT_LE(raw.level, PlayerData::kMaxLevel);
    raw.level = std::numeric_limits<int>::max();
    // The need of a level beyond the table is that of level 15, the last entry, and not a read
    // past its end.
    EXPECT_EQ(raw.ExperienceToNextLevel(), 1708);
}

TEST_F(PlayerDataTest, ThirtyMinutesClosedMakeTheFreeGemsAvailable) {
    PlayerData old;
    old.free_gems_wait = 30 * kMinute;
    // The load reads the clock after this line, so at least the full 30 minutes have passed and
    // the wait ends at exactly 0.
    old.offline_since = PlayerData::NowTicks() - 30 * kMinute;
    store.SetString("player", old.Encode());
    EXPECT_EQ(Load().free_gems_wait, 0);
}

// ---- offline time -------------------------------------------------------------------------------

TEST(PlayerDataOfflineTest, CreditsElapsedTimeOnly) {
    struct Case {
        std::int64_t cooltime, previous, now, wantCooltime;
    };
    // In the first row ten of thirty minutes pass and twenty remain. A clock set back credits
    // nothing and does not lengthen the wait. With INT64_MIN as the stamp, now minus previous
    // would overflow, so the difference needs guarding. A negative wait comes out as 0.
    const Case cases[] = {
        {30 * kMinute, 1000 * kMinute, 1010 * kMinute, 20 * kMinute},
        {30 * kMinute, 1000 * kMinute, 1045 * kMinute, 0},            // floored at 0
        {30 * kMinute, 1000 * kMinute, 990 * kMinute, 30 * kMinute},  // clock went back
        {30 * kMinute, INT64_MIN, 1000 * kMinute, 0},                  // wild stamp: long absence
        {-5, 1000, 2000, 0},
    };
    for (const Case& c : cases) {
        PlayerData p;
        p.free_gems_wait = c.cooltime;
        p.offline_since = c.previous;
        p.CreditOfflineTime(c.now);
        EXPECT_EQ(p.free_gems_wait, c.wantCooltime);
        // The stamp moves to `now` even when the clock went back, so the next credit counts from
        // the new time and no stretch is credited twice.
        EXPECT_EQ(p.offline_since, c.now);
    }
}

TEST(PlayerDataOfflineTest, TicksCountLocalTimeFromYearOne) {
    // 2020-01-01 is 637,134,336,000,000,000 ticks after 0001-01-01; any local offset
    // stays within a day of it, and now is later.
    const std::int64_t now = PlayerData::NowTicks();
    // At ten million ticks a second the 2020 figure is 737,424 days. The day of slack below it
    // covers the local offset, and a century above it catches a wrong unit or starting year.
    EXPECT_GT(now, 637'134'336'000'000'000LL - 24 * 60 * kMinute);
    EXPECT_LT(now, 637'134'336'000'000'000LL + 100LL * 365 * 24 * 60 * kMinute);
}

// ---- rating -------------------------------------------------------------------------------------------

TEST(PlayerDataRatingTest, WinOverAHigherRating) {
    PlayerData p;
    p.mmr = 77;
    p.RecordMatch(100, true);
    // The win adds 78 to 77. Ratings below 80 are rank 1, so 155 reaches rank 2, and max_rank
    // follows it.
    EXPECT_EQ(p.mmr, 155);
    EXPECT_EQ(p.rank, 2);
    EXPECT_EQ(p.max_rank, 2);
    EXPECT_EQ(p.wins, 1);
    EXPECT_EQ(p.matches, 1);
}

TEST(PlayerDataRatingTest, LossesAndPlacement) {
    PlayerData p;
    // Six losses against five placement matches: the placement counter stops at 5 while losses and
    // matches go on counting.
    for (int i = 0; i < 6; ++i) p.RecordMatch(0, false);
    EXPECT_EQ(p.placement_matches, 5);
    EXPECT_EQ(p.losses, 6);
    EXPECT_EQ(p.matches, 6);
    EXPECT_LT(p.mmr, -80);
    EXPECT_EQ(p.rank, 1);  // every rating below 80 is rank 1
    EXPECT_EQ(p.max_rank, 1);
}

TEST(PlayerDataRatingTest, RankRange) {
    // Both ends of each group of five ranks are tested: (25 - 1) / 5 + 1 is 5 and (26 - 1) / 5 + 1
    // is 6. From there on the range stays at 6, as rank 80 shows.
    const std::pair<int, int> cases[] = {{1, 1},  {5, 1},  {6, 2},  {10, 2}, {11, 3}, {15, 3},
                                         {16, 4}, {20, 4}, {21, 5}, {25, 5}, {26, 6}, {80, 6}};
    for (auto [rank, range] : cases) {
        PlayerData p;
        p.rank = rank;
        EXPECT_EQ(p.GetRankRange(), range) << rank;
    }
}

// ---- payout and currencies --------------------------------------------------------------------------

TEST_F(PlayerDataTest, PayoutExample) {
    std::vector<std::int64_t> boards;
    PlayerData p;
    p.Bind(Outlets([&](std::int64_t score, int board) {
        boards.push_back(score);
        EXPECT_EQ(board, 0);
    }));
    p.level = 5;
    p.gold = 10000;
    auto win = p.SettleMatchGold(true, 35, 40, 12, 60, 3);
    EXPECT_EQ(win.amount, 3177);
    EXPECT_EQ(p.Gold(), 13177);
    EXPECT_EQ(p.best_payout, 3177);
    auto loss = p.SettleMatchGold(false, 35, 40, 12, 60, 3);
    EXPECT_EQ(loss.amount, 2854);
    EXPECT_EQ(p.Gold(), 13177 - 2854);
    p.SettleMatchGold(true, 35, 40, 12, 60, 3);  // not above the best: no new score
    // Only the first win is sent, as a payout above the previous best. The loss of 2854 is not,
    // and the second win only equals 3177.
    EXPECT_EQ(boards, (std::vector<std::int64_t>{3177}));
    EXPECT_EQ(*Stored(), p);
}

TEST_F(PlayerDataTest, PayoutFloorsAndClamps) {
    PlayerData p;
    p.Bind(Outlets());
    auto loss = p.SettleMatchGold(false, 0, -3, 0, 0, 7);  // entry gold 300,000: a tenth is 30,000
    // The amount reported is the full 30,000, although the new profile has only 2,000 to lose and
    // ends at 0. The score of -3 and the attack of 0 are both raised to 1.
    EXPECT_EQ(loss.amount, 30000);
    EXPECT_EQ(loss.score, 1);
    EXPECT_EQ(loss.attack, 1);
    EXPECT_EQ(p.Gold(), 0);  // not negative
    auto odd = p.SettleMatchGold(true, 0, 1, 1, 0, 12);  // no such channel: the last one
    EXPECT_EQ(odd.amount, 500000);
    EXPECT_TRUE(log.Contains("channel 12 does not exist"));
}

TEST_F(PlayerDataTest, CurrencyOperationsSave) {
    PlayerData& p = Load();
    // Spending more than the 2,000 at hand empties the balance instead of being refused, so a
    // caller has to check the price beforehand.
    p.SpendGold(3000);
    EXPECT_EQ(p.Gold(), 0);
    EXPECT_EQ(Stored()->Gold(), 0);
    p.GainGold(250);
    EXPECT_EQ(Stored()->Gold(), 250);
    p.GainGems(10);
    EXPECT_EQ(Stored()->Gems(), 10);
    p.SpendGems(15);  // no floor for gems (a balance the callers never let happen: it loads as 0)
    // 10 - 15 is -5 gems, stored negated as "elo":5. The raw text is searched because decoding
    // would turn the balance into 0 and hide it.
    EXPECT_NE(store.GetString("player").find("\"elo\":5,"), std::string::npos) << store.GetString("player");
}

// ---- experience ------------------------------------------------------------------------------------------

TEST(PlayerDataExpTest, NeedByLevel) {
    const int need[] = {30, 66, 108, 159, 219, 289, 372, 467, 578, 707, 855, 1027, 1223, 1449, 1708};
    for (int level = 1; level <= 15; ++level) {
        PlayerData p;
        p.level = level;
        EXPECT_EQ(p.ExperienceToNextLevel(), need[level - 1]) << level;
    }
}

TEST(PlayerDataExpTest, LevelUps) {
    PlayerData p;
    // 96 is exactly 30 for level 1 plus 66 for level 2, so one call climbs two levels and leaves 0
    // exp. The return value is the gems awarded, 30 for reaching level 2 and 40 for level 3,
    // already added to the balance.
    EXPECT_EQ(p.GainExperience(96), 30 + 40);
    EXPECT_EQ(p.level, 3);
    EXPECT_EQ(p.exp, 0);
    EXPECT_EQ(p.Gems(), 70);

    PlayerData top;
    top.level = 14;
    top.exp = 1400;
    // 1400 + 100 is 1500, which is 51 more than level 14 needs. Level 15 keeps no experience, so
    // the rest is dropped.
    EXPECT_EQ(top.GainExperience(100), 160);
    EXPECT_EQ(top.level, 15);
    EXPECT_EQ(top.exp, 0);
    EXPECT_EQ(top.Gems(), 160);
    EXPECT_EQ(top.GainExperience(5000), 0);  // level 15 gathers nothing
    EXPECT_EQ(top.exp, 0);
}

// ---- abandoned match ------------------------------------------------------------------------------------

TEST_F(PlayerDataTest, AbandonedMatchIsSettledOnce) {
    PlayerData& p = Load();
    p.level = 3;
    p.match_in_progress = true;
    p.running_gold_earned = 25;
    p.running_opponent_card_score = 8;
    p.running_opponent_card_attack = 30;
    p.running_opponent_hit_points = 40;
    p.running_channel = 2;
    EXPECT_TRUE(p.SettleAbandonedMatch());
    // (2 - 1.04) x 240 = 230.4, plus a tenth of 5,000.
    EXPECT_EQ(p.Gold(), 2000 - 730);
    EXPECT_EQ(p.losses, 1);
    EXPECT_EQ(p.mmr, -77);
    EXPECT_FALSE(p.match_in_progress);
    EXPECT_EQ(*Stored(), p);
    // The cleared match_in_progress makes the second call do nothing. Since the cleared flag is
    // also in the stored record, a restart cannot charge the same match again.
    EXPECT_FALSE(p.SettleAbandonedMatch());
    EXPECT_EQ(p.losses, 1);
}

TEST_F(PlayerDataTest, AbandonedMatchWithoutSnapshotStrengthCountsOne) {
    PlayerData& p = Load();
    p.match_in_progress = true;
    p.running_opponent_hit_points = 50;
    p.running_gold_earned = 5;
    p.SettleAbandonedMatch();
    // The card score and attack were left at 0 and are raised to 1, as in the payout; the raised
    // values are written back to the profile.
    EXPECT_EQ(p.running_opponent_card_score, 1);
    EXPECT_EQ(p.running_opponent_card_attack, 1);
    EXPECT_EQ(p.Gold(), 2000 - 10);
}

}  // namespace
}  // namespace hd
