// Natural sizes of the game's named sprites (docs/SPRITES.md), by name pattern. The
// application sets them on its engine (Engine::SetSpriteSizes).
#pragma once

#include <string>

#include "platform/math.h"

namespace hd {

Vec2 NaturalSpriteSize(const std::string& spriteName);

}  // namespace hd
