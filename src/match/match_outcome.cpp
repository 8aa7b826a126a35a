#include "match/match_outcome.h"

#include "profile/player_data.h"

namespace hd {

void ApplyOutcome(PlayerData& profile, const MatchOutcome& o) {
    profile.GetEXP(o.exp);
    profile.bPlaying = false;
    profile.RecordMatch(o.enemy_mmr, o.won);
    profile.UpdateMoney(o.won, o.hp, o.attack, o.score, o.total_earned, o.bet_level);
    profile.Save();
}

}  // namespace hd
