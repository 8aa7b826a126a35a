#include "app/match_start.h"

#include "services/app_context.h"
#include "match_ui/game_scene.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "rules/lobby.h"

namespace hd {

void StartMatch(Engine& engine, int channel) {
    const int mmr = AppContext::Of(engine).profile ? AppContext::Of(engine).profile->mmr : 0;
    const int placement = AppContext::Of(engine).profile ? AppContext::Of(engine).profile->placement_matches : 0;
    const rules::Opponent opponent =
        rules::DrawOpponent(mmr, placement, [&](int low, int high) { return engine.random().Range(low, high); });
    AppContext::Of(engine).enemyMmr = opponent.mmr;
    AppContext::Of(engine).enemyRank = opponent.rank;
    AppContext::Of(engine).betLevel = channel;
    engine.LoadScene(kGameScene);
}

}  // namespace hd
