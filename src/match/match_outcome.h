// What the end of a match reports to the profile, as one plain record, so that the
// match (EndGame) and the simulator apply it by the same code.
#pragma once

#include <cstdint>

namespace hd {

class PlayerData;

struct MatchOutcome {
    bool won = false;
    int stage = 1;
    int experience = 0;         // for the profile (channel bonus applied)
    int winner_hit_points = 0;
    int winner_attack = 0;      // the winner's damage total
    int winner_card_score = 0;
    int gold_earned = 0;        // in the match
    int channel = 0;
    int opponent_mmr = 0;       // the opponent's rating
    bool operator==(const MatchOutcome&) const = default;
};

// What settling a match changed, as the result screen shows it.
struct Settlement {
    std::int64_t gold = 0;  // paid (win) or charged (loss)
    int cardScore = 1;      // the payout's card score, at least 1
    int cardAttack = 1;     // the payout's card attack, at least 1
    int levelBefore = 1;    // account level and experience before the match's experience
    int expBefore = 0;
    int needExpBefore = 1;
};

// Experience, match record and payout, in this order, then one save of them all.
Settlement ApplyOutcome(PlayerData& profile, const MatchOutcome& o);

}  // namespace hd
