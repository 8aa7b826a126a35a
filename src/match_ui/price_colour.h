// Prices on the match screen: red when the match's gold cannot pay them, light yellow
// otherwise; and the "+N" of gains.
#pragma once

#include <string>

#include "platform/math.h"
#include "platform/widgets.h"

namespace hd {

inline constexpr Color kPriceUnaffordable{1.f, 0.f, 0.f, 1.f};
inline constexpr Color kPriceAffordable{1.f, 1.f, 0.5f, 1.f};

// Colours `label` for `price` against `gold`, keeping the label's alpha.
inline void ColourPrice(Label& label, int gold, int price) {
    Color c = gold < price ? kPriceUnaffordable : kPriceAffordable;
    c.a = label.color.a;
    label.color = c;
}

// "+" followed by the amount (appended: GCC 12 warns falsely on "+" + std::string).
inline std::string PlusAmount(int amount) {
    std::string s(1, '+');
    s += std::to_string(amount);
    return s;
}

}  // namespace hd
