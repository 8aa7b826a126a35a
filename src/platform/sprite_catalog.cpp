// Natural sizes of the sprites the painter knows, by name pattern.
#include <cctype>
#include <string>

#include "platform/widgets.h"

namespace hd {

namespace {

// The empty string is rejected, so "_12" and "0_" do not pass as card faces. The cast is needed
// because isdigit is undefined for negative char values.
bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// The first matching rule wins, and matching is case-sensitive.
Vec2 NaturalSpriteSize(const std::string& name) {
    // Card faces "suit_pool" (e.g. "0_12") and the card back.
    auto us = name.find('_');
    // Splits at the first underscore: "0_12" gives "0" and "12", while "1_2_3" fails because "2_3"
    // is not a number.
    if (us != std::string::npos && IsNumber(name.substr(0, us)) && IsNumber(name.substr(us + 1)))
        return {120.f, 168.f};
    if (name == "Dia" || name == "Heart" || name == "Clover" || name == "Spade") return {48.f, 48.f};
    if (IsNumber(name) || name == "J" || name == "Q" || name == "K" || name == "A") return {40.f, 48.f};
    if (name == "Joker") return {96.f, 96.f};
    if (StartsWith(name, "tier_")) return {96.f, 96.f};
    if (StartsWith(name, "Shop_")) return {120.f, 120.f};
    if (StartsWith(name, "btn_")) return {200.f, 80.f};
    if (StartsWith(name, "img_PlaceCard")) return {120.f, 168.f};
    if (name == "Circle" || name == "Coin" || name == "Gem") return {48.f, 48.f};
    // Any other name gets this size, so callers cannot tell an unknown sprite from the result.
    return {100.f, 100.f};
}

}  // namespace hd
