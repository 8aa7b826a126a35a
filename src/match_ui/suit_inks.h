// The inks of the suit and number marks on card faces. Two colours, the default: diamonds
// and hearts red, clubs and spades black, in the red and black of the face that draws
// them. Four colours, the player's choice on the lobby's settings page (alone or with the
// colour-blind safe rank borders): diamonds blue, hearts red, clubs green and spades black,
// one palette for every face, so that no two suits share a colour.
#pragma once

#include <string_view>

#include "platform/math.h"
#include "rules/suit.h"
#include "services/app_context.h"

namespace hd {

class SettingsStore;

inline constexpr std::string_view kFourColourSuitsKey = "FourColourSuits";

// The ink of `suit` in the four-colour deck.
Color FourColourInk(Suit suit);
// Whether `colours` draws each suit in its own ink.
constexpr bool FourSuitInks(SuitColours colours) { return colours != SuitColours::Two; }
// The ink of `suit` on a face whose two-colour inks are `red` and `black`.
Color SuitInk(Suit suit, SuitColours colours, Color red, Color black);
// The stored choice; two colours without a store or the key. 0 is two colours, 2 colour-blind
// safe, any other value four colours (as stored when the choice had only two values).
SuitColours StoredSuitColours(const SettingsStore* store);
// Stores the choice and hands it to the store's writer.
void StoreSuitColours(SettingsStore* store, SuitColours colours);

}  // namespace hd
