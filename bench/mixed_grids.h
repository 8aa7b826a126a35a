// The written grids every evaluator benchmark measures besides five loose cards: loose
// and combined cards together, covering the combined-card rules.
#pragma once

namespace hd::bench {

inline constexpr const char* kMixedGrids[] = {
    "[2-8] 8d",          "6h 6d [2-6]",          "Th Td 4h 4d [2-4]",  "Qh Qd 3h 3d [4-9]",
    "[5-9] [6-12]",      "[3-11] Jd",            "5h 5d 9c [2-9]",     "9h 9d 9c [2-4]",
    "9h 9d [4-9]",       "Kh Kd Kc [2-5] [4-9]", "4h 4d [2-9] [4-5]",  "7h 7d 9c [2-5] [2-9]",
    "5c 9d [2-5] [2-9]", "Kh Kd Kc [2-5] [2-9]", "Kd Kh Kc Ks [2-5]",  "[2-5] [2-7] [4-9]",
    "7h 7s Kd",          "Ah 2d 3c 4s 5h",       "9h Th Jh Qh Kh",     "7h Kd [2-9]",
};

}  // namespace hd::bench
