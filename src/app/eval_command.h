// `handduel eval`: the designer's tool that evaluates merge grids.
//
//   handduel eval CARD...      one grid, cards in grid order
//   handduel eval --batch      one grid per line of `in`, one answer line each
//
// Cards are written as in rules/card_notation.h. Every grid is evaluated on its own, as
// on a fresh match record (rules::EvaluateHand with no previous used list). An answer is one JSON object on one line:
//   {"rank":R,"high":H,"name":"FullHouse","used":[...],"keep":[...]}
// `used`: grid positions (from 0) of the cards the hand uses, in that order; `keep`:
// those of them that stay inside the combined card as material; `name`: what the
// hand-name label shows. A malformed grid answers {"error":"..."} on its line and the
// batch goes on.
//
// Exit status: 0 when every grid was read and answered, 1 when some grid was malformed
// or the answers could not be written to `out` (said on `err`), 2 on a usage error
// (written to `err`).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace hd {

int RunEvalCommand(const std::vector<std::string>& cards, bool batch, std::istream& in, std::ostream& out,
                   std::ostream& err);

}  // namespace hd
