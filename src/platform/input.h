// Pointer, back-key and text input in canvas coordinates (origin at the centre, y up).
//
// The front-end (or a test) queues raw events; the engine dispatches them at the start
// of a frame: a press goes to the topmost collider under the pointer (OnPress(true)),
// the release to the same object (OnPress(false)), and a click follows when the release
// is over that object and the pointer never moved further than the drag threshold.
// Typed text, the composition of an input method and the editing keys go to the
// focused input field, in order with the pointer events; a press anywhere but on that
// field takes the focus away from it. A mouse also hovers: where it rests, with no press,
// is MousePosition (fingers never hover).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

namespace hd {

class InputField;

// Keys that edit the focused field's text.
enum class EditKey : std::uint8_t { Backspace, Enter };
// The arrow keys, which move through lists.
enum class ArrowKey : std::uint8_t { Left, Right, Up, Down };

class Input {
public:
    // A press that moves further than this (canvas pixels) is a drag, not a click.
    static constexpr float kDragThreshold = 12.f;

    // ---- raw events ----------------------------------------------------------------
    void PointerDown(Vec2 canvasPos);
    void PointerUp(Vec2 canvasPos);
    void PointerMove(Vec2 canvasPos);
    // The mouse (a pointer that can rest without pressing) is at `canvasPos`; MouseGone:
    // it left the window, or a finger took over.
    void MouseAt(Vec2 canvasPos);
    void MouseGone();
    // The back key went down (true) or up. Each press counts, however short: a press and
    // release between two frames still reaches the next frame's BackKeyPresses.
    void SetBackKey(bool held) {
        if (held && !backHeld_) ++backPressesQueued_;
        backHeld_ = held;
    }
    // Text typed into the focused field (UTF-8), as a keyboard or an input method
    // commits it; ignored when no field is focused.
    void TypeText(std::string_view utf8);
    // What an input method is composing and has not committed yet (empty: nothing), shown
    // by the focused field after its text.
    void SetComposition(std::string_view utf8);
    void PressEditKey(EditKey key);
    // A key pressed for a shortcut: ' ', 'a' to 'z' or '0' to '9'. While a field has the
    // focus it swallows the key (the key's letter reaches the field as typed text).
    void PressShortcutKey(char key);
    // An arrow key pressed (or repeated by the system while held); swallowed like a
    // shortcut key while a field has the focus.
    void PressArrowKey(ArrowKey key);
    // The mouse wheel turned by `steps` notches: positive toward the end of a list (down,
    // or right), negative toward its start.
    void TurnWheel(float steps);

    // ---- state read by game code -----------------------------------------------------
    Vec2 PointerPosition() const { return pointer_; }
    bool PointerHeld() const { return held_; }
    bool BackKeyHeld() const { return backHeld_; }
    // New presses of the back key delivered in this frame's dispatch (a held key that the
    // system repeats counts once).
    int BackKeyPresses() const { return backPresses_; }
    // Where the mouse rests; none without a mouse over the window.
    std::optional<Vec2> MousePosition() const { return mouse_; }
    // The object the current press started on (null if none or destroyed).
    Node* PressedObject() const { return pressed_.get(); }
    bool Dragging() const { return dragged_; }
    // The shortcut keys delivered in this frame's dispatch, in order.
    const std::vector<char>& ShortcutKeys() const { return shortcutKeys_; }
    // The arrow keys delivered in this frame's dispatch, in order.
    const std::vector<ArrowKey>& ArrowKeys() const { return arrowKeys_; }
    // The wheel's notches delivered in this frame's dispatch, summed.
    float WheelSteps() const { return wheelSteps_; }

    // ---- text input ------------------------------------------------------------------
    // The field typed text goes to; null when none is focused or it is hidden or gone.
    InputField* FocusedField() const;
    // Gives `field` the focus (null: no field), taking it from the one that had it.
    void Focus(InputField* field);
    // Whether a field waits for text: the front-end then turns the platform's text input
    // (on-screen keyboard, input method) on.
    bool TextInputWanted() const { return FocusedField() != nullptr; }
    // The focused field's box in canvas coordinates (where an input method may place its
    // candidate window); none without a focused field.
    std::optional<Rect> TextInputArea() const;

    // Colliders under `canvasPos` among the active objects below `roots`, topmost first
    // (higher widget depth first; among equal depths the later object in tree order).
    // With `hoverAreas`, also the objects whose HoverInfo area is there.
    static void HitTest(const std::vector<Node*>& roots, Vec2 canvasPos, std::vector<Node*>& out,
                        bool hoverAreas = false);

    // Delivers queued events; called by the engine at the start of a frame.
    void Dispatch(const std::vector<Node*>& roots);
    // Clicks `target` as a pointer clicking its centre would, without moving the pointer:
    // only when it is the topmost object there (a popup over it takes the click) and no
    // press is under way. Returns whether it was clicked.
    bool ClickAtCentre(const std::vector<Node*>& roots, Node& target);

private:
    enum class Kind : std::uint8_t { Down, Up, Move, Text, Composition, Key, Shortcut, Arrow, Wheel, Mouse, MouseGone };
    struct Event {
        Kind kind;
        Vec2 pos;
        std::string text;  // Text, Composition
        EditKey key = EditKey::Enter;
        char shortcut = 0;
        ArrowKey arrow = ArrowKey::Left;
        float wheel = 0.f;
    };
    void DeliverText(const Event& e);

    std::vector<Event> queue_;
    std::vector<Node*> hits_;
    std::vector<char> shortcutKeys_;
    std::vector<ArrowKey> arrowKeys_;
    float wheelSteps_ = 0.f;
    Vec2 pointer_;
    Vec2 pressPos_;
    std::optional<Vec2> mouse_;
    WeakRef<Node> pressed_;
    WeakRef<InputField> focused_;
    bool held_ = false;
    bool dragged_ = false;
    bool backHeld_ = false;
    int backPressesQueued_ = 0;
    int backPresses_ = 0;
};

}  // namespace hd
