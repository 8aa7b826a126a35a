/*
 * Turns a gold balance into channel access and a player rating into an opponent's window and rank.
 * The resting channel comes from trying the entry rule on each channel, and that rule falls back
 * on the plain open check. Nothing is stored between calls.
 */
#include "rules/lobby.h"

#include <algorithm>
#include <limits>

namespace hd::rules {

bool IsChannelOpen(ChannelTable channels, int channel, std::int64_t gold) {
    if (channel < 0 || static_cast<std::size_t>(channel) >= channels.size()) return false;
    if (gold < channels[static_cast<std::size_t>(channel)][1]) return false;
    // With a window of 3, channel 2 closes once gold reaches the entry gold of channel 5.
    const auto richer = static_cast<std::size_t>(channel) + kChannelWindow;
    return richer >= channels.size() || gold < channels[richer][1];
}

bool MayEnterChannel(ChannelTable channels, int channel, std::int64_t gold, bool freeGoldOffered) {
    if (IsChannelOpen(channels, channel, gold)) return true;
    return channel == 0 && !channels.empty() && gold < channels[0][1] && !freeGoldOffered;
}

std::optional<int> RestingChannel(ChannelTable channels, std::int64_t gold, bool freeGoldOffered) {
    // Searching from the top makes the first hit the richest; an empty table starts at -1 and
    // skips the loop.
    for (auto c = static_cast<int>(channels.size()) - 1; c >= 0; --c)
        if (MayEnterChannel(channels, c, gold, freeGoldOffered)) return c;
    return std::nullopt;
}

std::optional<int> ChannelExpBonusPercent(int channel) {
    if (channel <= 3) return std::nullopt;
    return (channel - 3) * 10;
}

int RankOfRating(int mmr) { return std::max(1, mmr / 80 + 1); }

RatingWindow OpponentRatingWindow(int mmr) {
    // In 64 bits: mmr + 100 must not overflow at the top of the int range.
    constexpr std::int64_t kTop = std::numeric_limits<int>::max();
    // Capping low at kTop - 1 leaves room for high at low + 1; a rating of -150 gives 0 and 1.
    const std::int64_t low = std::clamp<std::int64_t>(std::int64_t{mmr} - 100, 0, kTop - 1);
    const std::int64_t high = std::clamp<std::int64_t>(std::int64_t{mmr} + 100, low + 1, kTop);
    return {static_cast<int>(low), static_cast<int>(high)};
}

int OpponentRank(int opponent_mmr, int placement) {
    return placement < kPlacementMatches ? 1 : RankOfRating(opponent_mmr);
}

}  // namespace hd::rules
