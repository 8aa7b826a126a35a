/*
 * Draws an opponent from the player's rating and placement count, leaves the result and the
 * channel in AppContext, and can then load the game scene.
 */
#include "app/match_start.h"

#include "services/app_context.h"
#include "match_ui/game_scene.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "rules/lobby.h"

namespace hd {

void PrepareMatch(Engine& engine, int channel) {
    AppContext& context = AppContext::Of(engine);
    const int mmr = context.profile ? context.profile->mmr : 0;
    const int placement = context.profile ? context.profile->placement_matches : 0;
    // With no profile both inputs are 0 and an opponent is still drawn, using the engine's random
    // source.
    const rules::Opponent opponent =
        rules::DrawOpponent(mmr, placement, [&](int low, int high) { return engine.random().Range(low, high); });
    context.opponentMmr = opponent.mmr;
    context.opponentRank = opponent.rank;
    context.betLevel = channel;
}

void StartMatch(Engine& engine, int channel) {
    PrepareMatch(engine, channel);
    engine.LoadScene(kGameScene);
}

}  // namespace hd
