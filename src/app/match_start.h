// Starting a match from outside the game scene: matchmaking values, then the scene.
#pragma once

namespace hd {

class Engine;

// Draws the opponent (rules::DrawOpponent: a rating near the player's, its rank) and sets
// the channel.
void PrepareMatch(Engine& engine, int channel);
// PrepareMatch, then loads the game scene at the end of the frame.
void StartMatch(Engine& engine, int channel);

}  // namespace hd
