// The text a player is shown when the match refuses a command: the match screen's notice
// for the refusals a player can meet; none for those the screen never lets happen.
#pragma once

#include <optional>

#include "match/core/match_core.h"
#include "services/text_id.h"

namespace hd {

std::optional<TextId> RefusalText(Refusal refusal);

class AppContext;
// Shows the notice of a refusal a player can meet (one with a text; another is a
// programmer's error and stops the program).
void ShowRefusal(AppContext& context, Refusal refusal);

}  // namespace hd
