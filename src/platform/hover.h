// What a resting mouse pointer shows: a tooltip saying what the object under it is, and a
// highlight of the object a click there would act on.
//
// Objects opt in with a HoverInfo: its text (made when it shows, so prices are current)
// and whether a click acts on the object. Its area is the object's collider, or for a
// label that takes no presses an area of its own that only the hover looks at, so a
// tooltip never takes a press from what lies below. One HoverView per scene draws the
// tooltip and the highlight above everything, with no collider of its own: it never
// stands between the pointer and a click. Only a mouse hovers (Input::MousePosition);
// fingers, the headless bot and the monkey press without hovering, and see nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

namespace hd {

class Label;
class Sprite;

class HoverInfo final : public Behaviour {
public:
    HoverInfo() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    // Where the pointer hovers the object (local canvas pixels); none: its collider.
    std::optional<Rect> area;
    // A click on the object acts on it: the hover highlights it. When `clickable` is set,
    // it decides instead, each frame.
    bool highlight = false;
    std::function<bool(const Node&)> clickable;
    // The tooltip's text (colour markup allowed, "\n" breaks lines); empty: no tooltip.
    std::function<std::string(const Node&)> text;

    std::string Text() const { return text ? text(node()) : std::string(); }
    bool Highlighted() const { return clickable ? clickable(node()) : highlight; }
    // The hovered box in local canvas pixels (the area, else the collider's box).
    std::optional<Rect> LocalBox() const;
};

// The axis-aligned box in canvas coordinates that `local` (local canvas pixels of `n`)
// covers in the world.
Rect WorldBox(const Node& n, const Rect& local);

// The object the mouse at `canvasPos` hovers: the HoverInfo of the topmost object there
// that takes presses or has a hover area; null when that object has none (a popup's veil
// over a button hides the button's tooltip as it takes its click).
HoverInfo* FindHover(const std::vector<Node*>& roots, Vec2 canvasPos, std::vector<Node*>& scratch);

// The size a tooltip's text of `fontSize` takes at most `maxWidth` wide: lines from "\n"
// and from wrapping, widths estimated per character (Latin narrower than Hangul), the
// markup left out. Generous, since the label shrinks what would not fit.
Vec2 EstimateTextSize(std::string_view text, int fontSize, float maxWidth);

// The centre of a tooltip of `size` beside the pointer: below and right of it, else on
// the side that has room, always inside `bounds` (a tooltip larger than the bounds is
// centred on them).
Vec2 PlaceTooltip(Vec2 pointer, Vec2 size, const Rect& bounds);

// Shows the tooltip and the highlight for the hovered object; one per scene, built by the
// game with its own pictures (match_ui/ui_builders.h: AddHoverView).
class HoverView final : public Behaviour {
public:
    // The tooltip shows once the mouse has rested this long on an object (real time).
    static constexpr float kShowAfterSeconds = 0.35f;
    static constexpr float kOffset = 18.f;   // from the pointer to the tooltip's corner
    static constexpr float kPadding = 10.f;  // around the text
    static constexpr float kMaxTextWidth = 360.f;
    static constexpr int kDepth = 200000;  // above everything, popups included

    Node* tip = nullptr;  // the tooltip: background and text, hidden while none shows
    Sprite* tipBack = nullptr;
    Label* tipText = nullptr;
    Sprite* highlight = nullptr;  // a frame around what a click would act on

    void Awake() override;
    void Update(float dt) override;

    // The object the mouse points at, null when none; what the tooltip shows now, empty
    // while none shows.
    HoverInfo* hovered() const { return hovered_.get(); }
    const std::string& shownText() const { return shownText_; }

private:
    void Hide();

    WeakRef<HoverInfo> hovered_;
    float rested_ = 0.f;
    std::string shownText_;
    std::vector<Node*> roots_;
    std::vector<Node*> scratch_;
};

}  // namespace hd
