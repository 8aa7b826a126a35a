// The two sides of a match and the result of one battle between two cards.
#pragma once

namespace hd {

enum class Side { Player, Opponent };

// A card's result in the battles of the current stage. The values are the ones the
// monkey's failure messages print.
enum class BattleResult { NotFought = -1, Lost = 0, Won = 1, Drawn = 2 };

}  // namespace hd
