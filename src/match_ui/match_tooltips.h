// Tooltips of the match screen: what each HUD number and button is and costs, with the
// button's key, and what a card is (a store offer's price, an owned card's sell value,
// the cards a combined card holds). Texts from the Tooltips document.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/node.h"

namespace hd {

class AppContext;
class Card;

// The HUD elements that explain themselves: a path below the scene's camera, and the width
// and height of the area a mouse hovers (0: the label's own).
struct HudTooltip {
    const char* path;
    float width;
    float height;
};
// Every HUD number with a tooltip, in the order the builder gives them.
std::span<const HudTooltip> HudTooltips();

// Gives the HUD numbers and every match button below `camera` their tooltips; the game
// scene's builder calls it once the HUD is built.
void AddMatchTooltips(Node& camera);

// Gives a card (the card template's object) its hover: the card's tooltip, highlighted
// while a click acts on it.
void AddCardHover(Node& card);

// The tooltip of the match button named `button`; empty for a name without one.
std::string ButtonTooltip(const AppContext& context, const Node& button);
// The tooltip of a card on the board or in the store; empty for a face-down card.
std::string CardTooltip(const Card& card);
// The line naming the key `key` (' ', 'a' to 'z', '1' to '9'; '\x1b' Escape).
std::string KeyLine(const AppContext& context, char key);

}  // namespace hd
