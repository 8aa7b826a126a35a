// Card numbers run from 2 to 14 (11 jack, 12 queen, 13 king, 14 ace); the joker has its own.
#pragma once

namespace hd {

inline constexpr int kJokerNumber = 15;

}  // namespace hd
