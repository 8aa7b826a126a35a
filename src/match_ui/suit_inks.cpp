#include "match_ui/suit_inks.h"

#include <array>
#include <string>

#include "platform/settings_store.h"

namespace hd {

namespace {

// Chosen to stay at least 20 CIELAB units apart from each other under protanopia,
// deuteranopia and tritanopia as well as normal vision (CardLooksTest checks it).
const std::array<Color, kSuitCount> kFourColours{Color::FromRgb24(0x1F5FD0), Color::FromRgb24(0xD81E28),
                                        Color::FromRgb24(0x008A3A), Color::FromRgb24(0x141418)};

}  // namespace

Color FourColourInk(Suit suit) { return kFourColours[static_cast<std::size_t>(SuitIndex(suit))]; }

Color SuitInk(Suit suit, SuitColours colours, Color red, Color black) {
    if (FourSuitInks(colours)) return FourColourInk(suit);
    return suit == Suit::Diamond || suit == Suit::Heart ? red : black;
}

SuitColours StoredSuitColours(const SettingsStore* store) {
    if (!store) return SuitColours::Two;
    const int stored = store->GetInt(std::string(kFourColourSuitsKey), 0);
    if (stored == 0) return SuitColours::Two;
    return stored == static_cast<int>(SuitColours::ColourBlindSafe) ? SuitColours::ColourBlindSafe : SuitColours::Four;
}

void StoreSuitColours(SettingsStore* store, SuitColours colours) {
    if (!store) return;
    store->SetInt(std::string(kFourColourSuitsKey), static_cast<int>(colours));
    store->Flush();
}

}  // namespace hd
