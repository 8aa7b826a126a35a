// Pointer and back-key input in canvas coordinates (origin at the centre, y up).
//
// The front-end (or a test) queues raw events; the engine dispatches them at the start
// of a frame: a press goes to the topmost collider under the pointer (OnPress(true)),
// the release to the same object (OnPress(false)), and a click follows when the release
// is over that object and the pointer never moved further than the drag threshold.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/node.h"

namespace hd {

class Input {
public:
    // A press that moves further than this (canvas pixels) is a drag, not a click.
    static constexpr float kDragThreshold = 12.f;

    // ---- raw events ----------------------------------------------------------------
    void PointerDown(Vec2 canvasPos);
    void PointerUp(Vec2 canvasPos);
    void PointerMove(Vec2 canvasPos);
    void SetBackKey(bool held) { backHeld_ = held; }

    // ---- state read by game code -----------------------------------------------------
    Vec2 PointerPosition() const { return pointer_; }
    bool PointerHeld() const { return held_; }
    bool BackKeyHeld() const { return backHeld_; }
    // The object the current press started on (null if none or destroyed).
    Node* PressedObject() const { return pressed_.get(); }
    bool Dragging() const { return dragged_; }

    // Colliders under `canvasPos` among the active objects below `roots`, topmost first
    // (higher widget depth first; among equal depths the later object in tree order).
    static void HitTest(const std::vector<Node*>& roots, Vec2 canvasPos, std::vector<Node*>& out);

    // Delivers queued events; called by the engine at the start of a frame.
    void Dispatch(const std::vector<Node*>& roots);

private:
    enum class Kind : std::uint8_t { Down, Up, Move };
    struct Event {
        Kind kind;
        Vec2 pos;
    };

    std::vector<Event> queue_;
    std::vector<Node*> hits_;
    Vec2 pointer_;
    Vec2 pressPos_;
    WeakRef<Node> pressed_;
    bool held_ = false;
    bool dragged_ = false;
    bool backHeld_ = false;
};

}  // namespace hd
