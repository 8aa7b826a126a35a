// The two sides of a match, the result of one battle between two cards, and the rules of
// an exchange the match core and the screen both decide by.
#pragma once

#include "rules/hand_encoding.h"

namespace hd {

enum class Side { Player, Opponent };

// A card's result in the battles of the current stage. The values are the ones the
// monkey's failure messages print.
enum class BattleResult { NotFought = -1, Lost = 0, Won = 1, Drawn = 2 };

namespace rules {

// The result of an exchange for the side holding `mine`: the stronger hand wins (the rank
// first, then the high), equal hands draw.
constexpr BattleResult ExchangeResult(Hand mine, Hand theirs) {
    const int m = mine.rank * 100 + mine.high;
    const int t = theirs.rank * 100 + theirs.high;
    return m > t ? BattleResult::Won : m < t ? BattleResult::Lost : BattleResult::Drawn;
}

// A card still stands after the exchanges when it won or did not fight: it strikes in the
// attacks and its high counts in its side's damage.
constexpr bool Stands(BattleResult result) { return result == BattleResult::Won || result == BattleResult::NotFought; }

}  // namespace rules

}  // namespace hd
