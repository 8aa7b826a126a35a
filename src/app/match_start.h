// Starting a match from outside the game scene: matchmaking values, then the scene.
#pragma once

namespace hd {

class Engine;

// Draws the opponent's rating near the player's (uniform in [max(mmr - 100, 0),
// mmr + 100)), sets its rank (1 during the placement matches), the channel, and loads
// the game scene at the end of the frame.
void StartMatch(Engine& engine, int channel);

}  // namespace hd
