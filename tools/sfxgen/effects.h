// The game's sound effects, in the order the game refers to them by index.
#pragma once

#include "synth.h"

#include <vector>

namespace sfx {

inline constexpr double kMinEffectSeconds = 0.05;
inline constexpr double kMaxEffectSeconds = 1.2;

// All effects; element i is the clip the game plays as sound i, and its name starts with
// the two-digit index so that sorting the file names keeps this order.
std::vector<Effect> gameEffects();

// The lobby's music: a calm four-bar loop (C, A minor, F, G at 100 beats a minute) of a
// bass, a soft chord pad and a chiming arpeggio, rendered with renderLoop.
inline constexpr double kLobbyLoopSeconds = 9.6;
Effect lobbyMusic();

}  // namespace sfx
