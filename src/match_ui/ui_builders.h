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
// A button: a sprite with a box collider the size of the sprite, a caption, the click
// sound, and a hover highlight (platform/hover.h).
Node& AddButton(Node& parent, const std::string& name, const std::string& sprite, const std::string& caption,
                Vec2 pos, Vec2 size, int depth);

class HoverView;
// The scene's tooltip and hover highlight (platform/hover.h), in the game's pictures: a
// dark panel with light text, a gold frame around what a click would act on.
HoverView& AddHoverView(Node& root);

}  // namespace hd
