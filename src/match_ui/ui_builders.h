// Small helpers that scene builders use to make common widgets in one line.
#pragma once

#include <string>

#include "platform/node.h"
#include "platform/widgets.h"

namespace hd {

Sprite& AddSprite(Node& parent, const std::string& name, const std::string& sprite, Vec2 pos, Vec2 size,
                  int depth, Color color = {});
Label& AddLabel(Node& parent, const std::string& name, const std::string& text, Vec2 pos, int fontSize,
                int depth, Color color = {});
// A button: a sprite with a box collider the size of the sprite, a caption and the
// click sound.
Node& AddButton(Node& parent, const std::string& name, const std::string& sprite, const std::string& caption,
                Vec2 pos, Vec2 size, int depth);

}  // namespace hd
