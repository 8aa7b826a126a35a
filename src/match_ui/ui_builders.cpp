/*
 * Builds widgets by adding a named child node under the given parent, placing it relative to that
 * parent and attaching the components. AddSprite and AddLabel are the basic steps. AddButton and
 * AddHoverView combine them and give text a depth one above its background.
 */
#include "match_ui/ui_builders.h"

#include <algorithm>

#include "platform/hover.h"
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

// The font follows the height: a button 60 high gets int(25.2) = 25. The caption box leaves 8 on
// either side but keeps at least half the width, so 100 gives 84 and 20 gives 10 instead of 4.
Node& AddButton(Node& parent, const std::string& name, const std::string& sprite, const std::string& caption,
                Vec2 pos, Vec2 size, int depth) {
    Sprite& s = AddSprite(parent, name, sprite, pos, size, depth);
    Node& n = s.node();
    n.collider = BoxCollider{{0.f, 0.f}, size};
    n.AddComponent<ButtonSound>();
    n.AddComponent<HoverInfo>().highlight = true;
    Label& l = AddLabel(n, "Label", caption, {0.f, 0.f}, static_cast<int>(size.y * 0.42f), depth + 1);
    // A long caption (Korean ones are) shrinks to stay on its button, clear of its edges,
    // and goes onto two lines where shrinking alone would make it too small to read.
    l.size = {std::max(size.x - 2.f * kCaptionMargin, size.x * 0.5f), size.y};
    l.outline = true;
    l.shrinkToFit = true;
    l.wrap = true;
    return n;
}

HoverView& AddHoverView(Node& root) {
    Node& n = root.AddChild("HoverView");
    auto& view = n.AddComponent<HoverView>();
    // The frame is a sibling of the tooltip, not its child, so either can be shown without the
    // other. Its depth is one below the tooltip's panel.
    Sprite& frame = AddSprite(n, "Highlight", "card_border", {}, {100.f, 100.f}, HoverView::kDepth - 1,
                              Color{1.f, 0.86f, 0.35f, 0.9f});
    view.highlight = &frame;
    Node& tip = n.AddChild("Tooltip");
    view.tip = &tip;
    view.tipBack = &AddSprite(tip, "Back", "panel", {}, {100.f, 40.f}, HoverView::kDepth, Color{0.06f, 0.08f, 0.07f, 1.f});
    Label& text = AddLabel(tip, "Text", "", {}, 18, HoverView::kDepth + 1, Color{0.96f, 0.96f, 0.92f, 1.f});
    text.align = TextAlign::Left;
    text.shrinkToFit = true;
    text.wrap = true;
    view.tipText = &text;
    // Both parts start hidden, as nothing is hovered yet. The view has their addresses, so they
    // must exist as long as it uses them.
    frame.node().SetActive(false);
    tip.SetActive(false);
    return view;
}

}  // namespace hd
