// Starting a match from outside the game scene: matchmaking values, then the scene.
#pragma once

namespace hd {

class Engine;

// Draws the opponent (rules::DrawOpponent: a rating near the player's, its rank), sets
// the channel, and loads the game scene at the end of the frame.
void StartMatch(Engine& engine, int channel);

}  // namespace hd
