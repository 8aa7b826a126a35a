// The joker editor's popup ("Joker_Popup"): title, a preview card, the suit buttons "Dia",
// "Heart", "Clover", "Spade", the number buttons "2" to "14", confirm and cancel.
#pragma once

#include "platform/node.h"

namespace hd {

class AppContext;

// Builds the popup (hidden) under `parent` at widget depth `depth` and up; the JokerCreator
// on it is wired to its parts.
Node& BuildJokerPopup(Node& parent, AppContext& context, int depth);

}  // namespace hd
