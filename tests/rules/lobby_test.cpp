// The lobby's rules against the channel table the game uses: the gold windows of every
// channel, where the list rests, the bonus labels, and the opponent drawn for a match.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/lobby.h"
#include "rules/channel_tables.h"

namespace hd {
namespace {

using rules::IsChannelOpen;

const rules::ChannelTable kTable{rules::kChannelValues};

// Every channel's window as the lobby announces it: open from `from` up to `to`
// inclusive; the top three have no upper bound. Below channel 0's entry gold no window
// admits the player (what such a player may enter is tested below).
struct Window {
    int channel;
    std::int64_t from;
    std::optional<std::int64_t> to;
};
constexpr Window kWindows[] = {
    {0, 100, 9'999},           {1, 3'000, 29'999},       {2, 5'000, 49'999},
    {3, 10'000, 99'999},       {4, 30'000, 299'999},     {5, 50'000, 499'999},
    {6, 100'000, 999'999},     {7, 300'000, 2'999'999},  {8, 500'000, 4'999'999},
    {9, 1'000'000, std::nullopt}, {10, 3'000'000, std::nullopt}, {11, 5'000'000, std::nullopt},
};

TEST(ChannelWindows, EachChannelOpensAndClosesAtItsBounds) {
    ASSERT_EQ(kTable.size(), std::size(kWindows));
    for (const Window& w : kWindows) {
        SCOPED_TRACE("channel " + std::to_string(w.channel));
        EXPECT_FALSE(IsChannelOpen(kTable, w.channel, w.from - 1));
        EXPECT_TRUE(IsChannelOpen(kTable, w.channel, w.from));
        if (w.to) {
            EXPECT_TRUE(IsChannelOpen(kTable, w.channel, *w.to));
            EXPECT_FALSE(IsChannelOpen(kTable, w.channel, *w.to + 1));
        } else {
            EXPECT_TRUE(IsChannelOpen(kTable, w.channel, INT64_MAX));
        }
    }
}

TEST(ChannelWindows, OpenChannelsAndWhereTheListRests) {
    struct Case {
        std::int64_t gold;
        std::vector<int> open;
        std::optional<int> resting;
    };
    const Case cases[] = {
        {0, {}, std::nullopt},                 // out of gold: no window admits the player
        {99, {}, std::nullopt},
        {100, {0}, 0},
        {2'000, {0}, 0},                       // a new profile
        {3'000, {0, 1}, 1},
        {9'999, {0, 1, 2}, 2},
        {10'000, {1, 2, 3}, 3},                // channel 0 closes as channel 3 opens
        {12'000, {1, 2, 3}, 3},
        {4'999'999, {8, 9, 10}, 10},
        {6'000'000, {9, 10, 11}, 11},          // channel 8 closed: 6,000,000 >= 5,000,000
        {INT64_MAX, {9, 10, 11}, 11},
        {-5, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gold " + std::to_string(c.gold));
        std::vector<int> open, enterable;
        for (int ch = 0; ch < static_cast<int>(kTable.size()); ++ch) {
            if (IsChannelOpen(kTable, ch, c.gold)) open.push_back(ch);
            if (rules::MayEnterChannel(kTable, ch, c.gold, true)) enterable.push_back(ch);
        }
        EXPECT_EQ(open, c.open);
        // With the shop's free gold on offer only the windows count.
        EXPECT_EQ(enterable, c.open);
        EXPECT_EQ(rules::RestingChannel(kTable, c.gold, true), c.resting);
    }
}

// Without free gold in the shop (no rewarded advert to earn it), a player below the
// lowest entry gold may still enter the lowest channel and nothing else, so losing one's
// gold never locks the lobby; from 100 gold on the windows alone decide.
TEST(ChannelWindows, OutOfGoldWithoutFreeGoldTheLowestChannelStaysEnterable) {
    for (std::int64_t gold : {std::int64_t{INT64_MIN}, std::int64_t{-5}, std::int64_t{0}, std::int64_t{99}}) {
        SCOPED_TRACE("gold " + std::to_string(gold));
        for (int ch = 0; ch < static_cast<int>(kTable.size()); ++ch)
            EXPECT_EQ(rules::MayEnterChannel(kTable, ch, gold, false), ch == 0) << ch;
        EXPECT_EQ(rules::RestingChannel(kTable, gold, false), 0);
    }
    for (std::int64_t gold : {std::int64_t{100}, std::int64_t{10'000}, std::int64_t{6'000'000}})
        for (int ch = 0; ch < static_cast<int>(kTable.size()); ++ch)
            EXPECT_EQ(rules::MayEnterChannel(kTable, ch, gold, false), IsChannelOpen(kTable, ch, gold)) << gold << " " << ch;
    EXPECT_FALSE(rules::MayEnterChannel({}, 0, 0, false));
}

TEST(ChannelWindows, ChannelsOutsideTheTableAreClosed) {
    for (int ch : {-1, 12, INT_MIN, INT_MAX}) EXPECT_FALSE(IsChannelOpen(kTable, ch, 10'000'000)) << ch;
    EXPECT_FALSE(IsChannelOpen({}, 0, 10'000'000));
    EXPECT_EQ(rules::RestingChannel({}, 10'000'000, false), std::nullopt);
}

TEST(ChannelBonus, LabelFromChannelFourOn) {
    const std::pair<int, std::optional<int>> cases[] = {
        {0, std::nullopt}, {3, std::nullopt}, {4, 10}, {5, 20}, {10, 70}, {11, 80},
    };
    for (const auto& [channel, percent] : cases) EXPECT_EQ(rules::ChannelExpBonusPercent(channel), percent) << channel;
}

TEST(OpponentDraw, RatingWindowNearThePlayerAndNeverEmpty) {
    struct Case {
        int mmr, low, high;
    };
    const Case cases[] = {
        {400, 300, 500},
        {40, 0, 140},        // the lower bound is clamped to 0
        {0, 0, 100},
        {100, 0, 200},
        {101, 1, 201},
        {-99, 0, 1},
        {-100, 0, 1},        // no rating left in [0, 0): the lowest rating alone
        {-5'000, 0, 1},
        {INT_MIN, 0, 1},
        {INT_MAX, INT_MAX - 100, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mmr " + std::to_string(c.mmr));
        const rules::RatingWindow w = rules::OpponentRatingWindow(c.mmr);
        EXPECT_EQ(w.low, c.low);
        EXPECT_EQ(w.high, c.high);
    }
}

TEST(OpponentDraw, RankOfTheLowestAndHighestRatingDrawn) {
    struct Case {
        int mmr, placement;
        int lowestRank, highestRank;
    };
    const Case cases[] = {
        {400, 5, 4, 7},    // ratings 300 to 499
        {400, 4, 1, 1},    // still in the placement matches: rank 1 whatever the rating
        {400, 0, 1, 1},
        {40, 5, 1, 2},     // ratings 0 to 139
        {-300, 5, 1, 1},   // rating 0 only
        {2'000, 5, 24, 27},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mmr " + std::to_string(c.mmr) + " placement " + std::to_string(c.placement));
        int calls = 0;
        const auto lowest = [&](int low, int) { ++calls; return low; };
        const auto highest = [&](int, int high) { ++calls; return high - 1; };
        const rules::Opponent a = rules::DrawOpponent(c.mmr, c.placement, lowest);
        const rules::Opponent b = rules::DrawOpponent(c.mmr, c.placement, highest);
        EXPECT_EQ(calls, 2);
        const rules::RatingWindow w = rules::OpponentRatingWindow(c.mmr);
        EXPECT_EQ(a.mmr, w.low);
        EXPECT_EQ(b.mmr, w.high - 1);
        EXPECT_EQ(a.rank, c.lowestRank);
        EXPECT_EQ(b.rank, c.highestRank);
    }
}

}  // namespace
}  // namespace hd
