#include "app/match_start.h"

#include <algorithm>

#include "app/global.h"
#include "match_ui/game_scene.h"
#include "platform/engine.h"
#include "profile/player_data.h"

namespace hd {

void StartMatch(Engine& engine, int channel) {
    int mmr = Global::pData ? Global::pData->mmr : 0;
    int placement = Global::pData ? Global::pData->placement : 0;
    Global::enemy_mmr = engine.random().Range(std::max(mmr - 100, 0), mmr + 100);
    Global::enemy_rank = placement <= 4 ? 1 : Global::enemy_mmr / 80 + 1;
    Global::bet_level = channel;
    engine.LoadScene(kGameScene);
}

}  // namespace hd
