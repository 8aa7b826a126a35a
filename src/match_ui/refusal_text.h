// The text a player is shown when the match refuses a command: the match screen's notice
// for the refusals a player can meet; none for those the screen never lets happen.
#pragma once

#include <optional>

#include "match/core/match_core.h"
#include "services/text_id.h"

namespace hd {

std::optional<TextId> RefusalText(Refusal refusal);

}  // namespace hd
