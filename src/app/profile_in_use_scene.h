// The scene a second copy of the game shows when another copy holds the profile: a
// message in English and Korean and a button that closes the window. It needs no texts,
// no profile and no store, so showing it changes nothing on disk.
#pragma once

#include "platform/engine.h"

namespace hd {

inline constexpr const char* kProfileInUseScene = "ProfileInUse";

void BuildProfileInUseScene(Engine& engine, Node& root);

}  // namespace hd
