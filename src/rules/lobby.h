// The lobby's rules over plain values: which channels a gold balance opens, where the
// channel list comes to rest, the experience bonus a channel button announces, and the
// opponent drawn for a match (rating and rank).
//
// The channel table is passed in as its rows {stake multiplier, entry gold}, in channel
// order, so these rules hold for any table of that shape.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace hd::rules {

// One row of the channel table: {stake multiplier, entry gold}.
using ChannelRow = std::array<int, 2>;
using ChannelTable = std::span<const ChannelRow>;

// A channel closes for a player whose gold reaches the entry gold of the channel this
// many places above it; the top channels, with no such channel, have no upper bound.
inline constexpr int kChannelWindow = 3;

// Whether `channel` is open to a player holding `gold`: at least its entry gold, and
// below the entry gold of the channel kChannelWindow above it where there is one. A
// channel outside the table is closed.
bool IsChannelOpen(ChannelTable channels, int channel, std::int64_t gold);

// Whether a player holding `gold` may enter `channel`: an open channel, or, for a
// player below the lowest entry gold whom no window admits, the lowest channel as long
// as the shop offers no free gold (`freeGoldOffered` false: no rewarded advert to earn
// it with). Either way losing one's gold never locks the lobby: the shop's free gold
// lifts any player to the lowest entry gold.
bool MayEnterChannel(ChannelTable channels, int channel, std::int64_t gold, bool freeGoldOffered);

// The channel the list rests on: the richest one the player may enter; none when there
// is none.
std::optional<int> RestingChannel(ChannelTable channels, std::int64_t gold, bool freeGoldOffered);

// The experience bonus in percent a channel adds to the match experience and shows on
// its button: (channel - 3) * 10 from channel 4 on; none (no label) below.
std::optional<int> ChannelExpBonusPercent(int channel);

// ---- ratings and ranks ------------------------------------------------------------------------

// Matches a player plays before the rank counts ("placement"); the rank shown for an
// opponent stays 1 until then.
inline constexpr int kPlacementMatches = 5;

// The rank of a rating: one rank per 80 points, rank 1 from below 80 down.
int RankOfRating(int mmr);

// ---- the opponent of a match -----------------------------------------------------------------

// Opponent ratings are drawn from [low, high).
struct RatingWindow {
    int low = 0;
    int high = 1;
};

// The ratings an opponent of a player rated `mmr` is drawn from: from mmr - 100, but
// never below 0, up to mmr + 100 exclusive. Opponent ratings are never negative, so for
// a player at -100 or below, whose window would hold no rating, it is the lowest rating
// alone, [0, 1): the nearest opponent there is. Never empty.
RatingWindow OpponentRatingWindow(int mmr);

// The rank shown for an opponent rated `opponent_mmr`: 1 while the player is still in
// the placement matches (`placement` below kPlacementMatches), otherwise
// RankOfRating, the mapping of the player's own rank.
int OpponentRank(int opponent_mmr, int placement);

struct Opponent {
    int mmr = 0;
    int rank = 1;
};

// The opponent of a match for a player rated `mmr` with `placement` placement matches
// played. `uniform(low, high)` is the random source: it returns an integer in
// [low, high), and is asked exactly once.
template <class UniformInt>
Opponent DrawOpponent(int mmr, int placement, UniformInt&& uniform) {
    const RatingWindow w = OpponentRatingWindow(mmr);
    Opponent o;
    o.mmr = uniform(w.low, w.high);
    o.rank = OpponentRank(o.mmr, placement);
    return o;
}

}  // namespace hd::rules
