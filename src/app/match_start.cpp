#include "app/match_start.h"

#include "services/app_context.h"
#include "match_ui/game_scene.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "rules/lobby.h"

namespace hd {

void StartMatch(Engine& engine, int channel) {
    const int mmr = Global::pData ? Global::pData->mmr : 0;
    const int placement = Global::pData ? Global::pData->placement_matches : 0;
    const rules::Opponent opponent =
        rules::DrawOpponent(mmr, placement, [&](int low, int high) { return engine.random().Range(low, high); });
    Global::enemy_mmr = opponent.mmr;
    Global::enemy_rank = opponent.rank;
    Global::bet_level = channel;
    engine.LoadScene(kGameScene);
}

}  // namespace hd
