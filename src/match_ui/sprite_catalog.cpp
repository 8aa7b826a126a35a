// Natural sizes of the sprites the painter knows (docs/SPRITES.md), by name pattern.
#include "match_ui/sprite_catalog.h"

#include <cctype>
#include <string>

namespace hd {

namespace {

bool IsNumber(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

Vec2 NaturalSpriteSize(const std::string& name) {
    // Card parts and card-sized markers.
    if (StartsWith(name, "card_") || name == "slot") return {150.f, 210.f};
    if (name == "img_PlaceCard" || name == "img_LowLevel") return {120.f, 168.f};
    if (name == "tier_back") return {80.f, 80.f};
    // Number marks "0_2" .. "0_14" (corners of a card).
    if (StartsWith(name, "0_") && IsNumber(name.substr(2))) return {34.f, 40.f};
    // The suit fills half the card's width, so it reads at a glance even on the small draw row.
    if (name == "Dia" || name == "Heart" || name == "Clover" || name == "Spade") return {74.f, 74.f};
    // Rank marks of combined cards, "2" .. "10".
    if (IsNumber(name)) return {64.f, 64.f};
    if (name == "Joker") return {96.f, 96.f};
    if (StartsWith(name, "tier_")) return {96.f, 96.f};
    if (StartsWith(name, "Shop_") || StartsWith(name, "Cash_")) return {120.f, 120.f};
    if (StartsWith(name, "btn_")) return {200.f, 80.f};
    if (name == "panel" || name == "panel_light") return {300.f, 200.f};
    if (name == "Circle" || name == "circle" || name == "Coin" || name == "Gem") return {48.f, 48.f};
    if (name == "Heart_HP") return {48.f, 44.f};
    if (name == "bar_bg" || name == "bar_fill") return {300.f, 24.f};
    if (name == "arrow" || name == "Sound" || name == "Sound_Off" || name == "Gear") return {64.f, 64.f};
    if (name == "shadow") return {160.f, 48.f};
    return {100.f, 100.f};
}

}  // namespace hd
