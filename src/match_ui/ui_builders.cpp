#include "match_ui/ui_builders.h"

#include <algorithm>

#include "services/sound_manager.h"

namespace hd {

Sprite& AddSprite(Node& parent, const std::string& name, const std::string& sprite, Vec2 pos, Vec2 size,
                  int depth, Color color) {
    Node& n = parent.AddChild(name);
    n.localPosition = pos;
    auto& s = n.AddComponent<Sprite>();
    s.SetSprite(sprite);
    s.size = size;
    s.depth = depth;
    s.color = color;
    return s;
}

Label& AddLabel(Node& parent, const std::string& name, const std::string& text, Vec2 pos, int fontSize,
                int depth, Color color) {
    Node& n = parent.AddChild(name);
    n.localPosition = pos;
    auto& l = n.AddComponent<Label>();
    l.SetText(text);
    l.fontSize = fontSize;
    l.depth = depth;
    l.color = color;
    l.size = {680.f, static_cast<float>(fontSize) * 1.4f};
    return l;
}

namespace {
constexpr float kCaptionMargin = 8.f;  // between a button's edge and its caption
}  // namespace

Node& AddButton(Node& parent, const std::string& name, const std::string& sprite, const std::string& caption,
                Vec2 pos, Vec2 size, int depth) {
    Sprite& s = AddSprite(parent, name, sprite, pos, size, depth);
    Node& n = s.node();
    n.collider = BoxCollider{{0.f, 0.f}, size};
    n.AddComponent<ButtonSound>();
    Label& l = AddLabel(n, "Label", caption, {0.f, 0.f}, static_cast<int>(size.y * 0.42f), depth + 1);
    // A long caption (Korean ones are) shrinks to stay on its button, clear of its edges,
    // and goes onto two lines where shrinking alone would make it too small to read.
    l.size = {std::max(size.x - 2.f * kCaptionMargin, size.x * 0.5f), size.y};
    l.outline = true;
    l.shrinkToFit = true;
    l.wrap = true;
    return n;
}

}  // namespace hd
