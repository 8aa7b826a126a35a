// The first scene until the start-up flow exists: the game's title, a fan of cards and
// a start button: to the tutorial match for a new player, to the lobby otherwise.
#pragma once

#include "platform/engine.h"

namespace hd {

inline constexpr const char* kTitleScene = "Title";

void BuildTitleScene(Engine& engine, Node& root);

}  // namespace hd
