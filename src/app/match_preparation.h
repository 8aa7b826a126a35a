// Preparing a match before the game scene opens: which statistics nodes the match writes
// and reads, and the statistics its opponent draws from (AppContext::collectiveStatistics).
// Both are timed sequences run by the scene that starts the match (the lobby, start-up).
#pragma once

#include <chrono>

#include "platform/sequence.h"

namespace hd {

class Engine;

// How long the ranked match waits for the statistics read before it goes on without it
// (real time: a slow server, not the game clock, is what it waits for).
inline constexpr std::chrono::milliseconds kStatisticsReadLimit{3000};
// The pause between the preparation and the game scene.
inline constexpr float kMatchOpenDelay = 1.f;

// A ranked match (from the lobby): the player writes the node of its rank range and the
// opponent draws from the range below. Reads that node (at most `readLimit`); a read with
// a value replaces the statistics, and what the statistics then are is saved as the
// cached copy; with none yet, the cached copy is used, or an empty set (the fixed tables).
// Then waits kMatchOpenDelay and loads the game scene. Matchmaking values (channel,
// opponent rating) are set before by the caller.
Sequence PrepareRankedMatch(Engine& engine, std::chrono::milliseconds readLimit = kStatisticsReadLimit);

// The first match of a new player (the tutorial, whose opponent is scripted): the node
// of the player's range for its writes, no statistics; kMatchOpenDelay, then the game
// scene.
Sequence PrepareFirstMatch(Engine& engine);

}  // namespace hd
