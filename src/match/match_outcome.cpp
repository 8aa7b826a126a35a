/*
 * Settles a finished match in one pass: the old level and experience are copied first, before
 * GetEXP adds to them, and the save comes last, after every change made here.
 */
#include "match/match_outcome.h"

#include "profile/player_data.h"

namespace hd {

Settlement ApplyOutcome(PlayerData& profile, const MatchOutcome& o) {
    Settlement s;
    s.levelBefore = profile.level;
    s.expBefore = profile.exp;
    s.needExpBefore = profile.NeedEXP();
    profile.GetEXP(o.exp);
    profile.bPlaying = false;
    profile.RecordMatch(o.enemy_mmr, o.won);
    const PlayerData::Payout payout = profile.UpdateMoney(o.won, o.hp, o.attack, o.score, o.total_earned, o.bet_level);
    s.gold = payout.amount;
    s.cardScore = payout.score;
    s.cardAttack = payout.attack;
    profile.Save();
    return s;
}

}  // namespace hd
