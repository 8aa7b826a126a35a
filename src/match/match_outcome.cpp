#include "match/match_outcome.h"

#include "profile/player_data.h"

namespace hd {

int MatchExperience(int stage, int bet_level, bool won) {
    int s = stage;
    if (bet_level > 3) s = static_cast<int>((static_cast<float>(bet_level - 3) * 0.1f + 1.0f) * static_cast<float>(s));
    return won ? s : static_cast<int>(static_cast<float>(s) * 0.5f);
}

void ApplyOutcome(PlayerData& profile, const MatchOutcome& o) {
    profile.GetEXP(o.exp);
    profile.bPlaying = false;
    profile.RecordMatch(o.enemy_mmr, o.won);
    profile.UpdateMoney(o.won, o.hp, o.attack, o.score, o.total_earned, o.bet_level);
    profile.Save();
}

}  // namespace hd
