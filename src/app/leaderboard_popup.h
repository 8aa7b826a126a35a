// The leaderboard popup: the best payouts read from the game services' leaderboard,
// rank, name (its colour markup escaped) and score, over the current screen.
#pragma once

#include <vector>

#include "platform/engine.h"
#include "platform/node.h"
#include "services/game_services.h"

namespace hd {

class Label;

class LeaderboardPopup : public Behaviour {
public:
    // Rows shown at once: the top of the board. One more row below them shows the
    // player's own place when it is further down.
    static constexpr std::size_t kRowsShown = 10;

    // Fills the rows from `entries` (ok = false: the store could not be read); the
    // player's own name is highlighted.
    void Show(bool ok, const std::vector<LeaderboardEntry>& entries);
    void Close();

    Label* txt_State = nullptr;  // loading, empty or unavailable
    std::vector<Label*> names;   // kRowsShown + 1: the top rows, then the own row
    std::vector<Label*> scores;
};

// Builds the popup under the current scene, opens it and starts reading the board
// through `services`; the rows are filled once the read arrives.
LeaderboardPopup& OpenLeaderboardPopup(Engine& engine, GameServices& services);

}  // namespace hd
