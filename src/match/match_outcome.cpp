#include "match/match_outcome.h"

#include <utility>

#include "profile/player_data.h"

namespace hd {

Settlement ApplyOutcome(PlayerData& profile, const MatchOutcome& o) {
    // The end of the match reaches the store in one save: the level-up gems, the record
    // and the payout together with the match no longer marked as running. Saved one by
    // one, a kill between them would settle a won match as abandoned after its rewards
    // were paid. The steps still tell their listeners (the labels follow).
    SettingsStore* const store = std::exchange(profile.outlets.store, nullptr);
    Settlement s;
    s.levelBefore = profile.level;
    s.expBefore = profile.exp;
    s.needExpBefore = profile.ExperienceToNextLevel();
    profile.GainExperience(o.experience);
    profile.match_in_progress = false;
    profile.RecordMatch(o.opponent_mmr, o.won);
    const PlayerData::Payout payout =
        profile.SettleMatchGold(o.won, o.winner_hit_points, o.winner_attack, o.winner_card_score, o.gold_earned, o.channel);
    s.gold = payout.amount;
    s.cardScore = payout.score;
    s.cardAttack = payout.attack;
    // A listener that bound the profile elsewhere meanwhile keeps its binding.
    if (!profile.outlets.store) profile.outlets.store = store;
    profile.Save();
    return s;
}

}  // namespace hd
