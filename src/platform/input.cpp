/*
 * Events from the front-end are only queued as they arrive; Dispatch replays them in arrival
 * order, so typed text and pointer presses keep their relative order. Pointer events go through
 * HitTest, which walks the node tree and sorts what lies under the point, and its first entry
 * receives the press and later the click. Text events go to the focused field instead. The pressed
 * node and the focused field are held as weak references because handlers run in the middle of a
 * dispatch and may destroy either.
 */
#include "platform/input.h"

#include <algorithm>
#include <cmath>

#include "platform/hover.h"
#include "platform/widgets.h"

namespace hd {

void Input::PointerDown(Vec2 p) { queue_.push_back({Kind::Down, p, {}}); }
void Input::PointerUp(Vec2 p) { queue_.push_back({Kind::Up, p, {}}); }
void Input::PointerMove(Vec2 p) { queue_.push_back({Kind::Move, p, {}}); }
void Input::MouseAt(Vec2 p) { queue_.push_back({Kind::Mouse, p, {}}); }
// The position is filler here and in the text and key events: Dispatch leaves the loop step before
// reading it.
void Input::MouseGone() { queue_.push_back({Kind::MouseGone, pointer_, {}}); }
void Input::TypeText(std::string_view utf8) {
    if (!utf8.empty()) queue_.push_back({Kind::Text, pointer_, std::string(utf8)});
}
// An empty string is queued too, unlike in TypeText, because it tells the field that the
// composition has ended.
void Input::SetComposition(std::string_view utf8) { queue_.push_back({Kind::Composition, pointer_, std::string(utf8)}); }
void Input::PressEditKey(EditKey key) { queue_.push_back({Kind::Key, pointer_, {}, key}); }

InputField* Input::FocusedField() const {
    InputField* f = focused_.get();
    return f && f->IsActiveAndEnabled() && !f->node().pendingDestroy() ? f : nullptr;
}

// The new focus is stored before either callback, so a handler that asks for the focused field
// already sees the new state.
void Input::Focus(InputField* field) {
    InputField* previous = focused_.get();
    if (previous == field) return;
    focused_ = field;
    if (previous) previous->FocusChanged(false);
    if (field) field->FocusChanged(true);
}

std::optional<Rect> Input::TextInputArea() const {
    const InputField* f = FocusedField();
    if (!f) return std::nullopt;
    const Node& n = f->node();
    // A field without a collider yields a zero-sized box at its own position.
    return WorldBox(n, n.collider ? Rect{n.collider->center, n.collider->size} : Rect{{0.f, 0.f}, {0.f, 0.f}});
}

void Input::DeliverText(const Event& e) {
    InputField* f = FocusedField();
    if (!f) {
        if (focused_.get()) Focus(nullptr);  // hidden or disabled since it took the focus
        return;
    }
    switch (e.kind) {
        case Kind::Text: f->Insert(e.text); break;
        case Kind::Composition: f->SetComposition(e.text); break;
        case Kind::Key:
            if (e.key == EditKey::Backspace)
                f->Backspace();
            else
                f->Submit();
            break;
        default: break;
    }
}

namespace {

struct Hit {
    Node* node;
    int depth;
    int order;
};

// The highest depth among the node's widgets, or 0 without one. The flag lets negative depths
// count: a lone widget at -5 gives -5, not 0.
int NodeDepth(const Node& n) {
    int best = 0;
    bool any = false;
    for (const auto& b : n.behaviours())
        if (auto* w = dynamic_cast<const Widget*>(b.get())) {
            best = any ? std::max(best, w->depth) : w->depth;
            any = true;
        }
    return best;
}

// The hover area of `n`'s HoverInfo when it has one of its own and is switched on.
std::optional<Rect> HoverArea(const Node& n) {
    const HoverInfo* info = n.GetComponent<HoverInfo>();
    return info && info->enabled() ? info->area : std::nullopt;
}

void Collect(Node& n, const Transform2D& parentWorld, Vec2 p, bool hoverAreas, int& order, std::vector<Hit>& hits) {
    // Stops the whole subtree, so descendants of a hidden node are never hit.
    if (!n.activeSelf() || n.pendingDestroy()) return;
    Transform2D world = parentWorld.Compose(n.LocalTransform());
    // Counted before the children and shared across all roots, so a child ranks above its parent
    // and a later sibling above an earlier one.
    ++order;
    std::optional<Rect> box;
    if (n.collider && n.collider->enabled) box = Rect{n.collider->center, n.collider->size};
    // An enabled collider wins over a hover area.
    if (!box && hoverAreas) box = HoverArea(n);
    if (box && box->Contains(world.Inverse(p))) hits.push_back({&n, NodeDepth(n), order});
    for (const auto& c : n.children()) Collect(*c, world, p, hoverAreas, order, hits);
}

}  // namespace

void Input::HitTest(const std::vector<Node*>& roots, Vec2 p, std::vector<Node*>& out, bool hoverAreas) {
    thread_local std::vector<Hit> hits;
    hits.clear();
    out.clear();
    int order = 0;
    for (Node* r : roots)
        if (r) Collect(*r, Transform2D{}, p, hoverAreas, order, hits);
    // For example, depth/order pairs 5/2, 5/7 and 9/1 come out as 9/1, 5/7, 5/2.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.order > b.order;
    });
    for (const Hit& h : hits) out.push_back(h.node);
}

namespace {

void SendPress(Node* n, bool down) {
    if (!n) return;
    // Index loop: a handler may add behaviours to the object.
    for (std::size_t i = 0; i < n->behaviours().size(); ++i) {
        Behaviour* b = n->behaviours()[i].get();
        if (b->IsActiveAndEnabled()) b->OnPress(down);
    }
}

void SendClick(Node* n) {
    for (std::size_t i = 0; i < n->behaviours().size(); ++i) {
        Behaviour* b = n->behaviours()[i].get();
        if (b->IsActiveAndEnabled()) b->OnClick();
    }
}

}  // namespace

void Input::PressShortcutKey(char key) {
    const bool known = key == ' ' || (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9');
    if (known) queue_.push_back(Event{Kind::Shortcut, pointer_, {}, EditKey::Enter, key});
}

void Input::PressArrowKey(ArrowKey key) {
    Event e{Kind::Arrow, pointer_, {}};
    e.arrow = key;
    queue_.push_back(std::move(e));
}

void Input::TurnWheel(float steps) {
    Event e{Kind::Wheel, pointer_, {}};
    e.wheel = steps;
    queue_.push_back(std::move(e));
}

// Acts at once rather than through the queue, and sends OnClick without any OnPress. The point
// tested is the node's own position, so a collider that does not cover it gives false.
bool Input::ClickAtCentre(const std::vector<Node*>& roots, Node& target) {
    if (held_ || !target.activeInHierarchy() || target.pendingDestroy()) return false;
    HitTest(roots, target.WorldPosition(), hits_);
    if (hits_.empty() || hits_.front() != &target) return false;
    SendClick(&target);
    return true;
}

void Input::Dispatch(const std::vector<Node*>& roots) {
    shortcutKeys_.clear();
    arrowKeys_.clear();
    wheelSteps_ = 0.f;
    backPresses_ = backPressesQueued_;
    backPressesQueued_ = 0;
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        // A copy, and an index loop: a handler may queue further events, which can reallocate the
        // queue, and those are handled in this same pass.
        const Event e = queue_[i];
        switch (e.kind) {
        case Kind::Shortcut:
            // Focus is checked at the key's turn, so an earlier press in the queue that ended the
            // typing lets the key through.
            if (!FocusedField()) shortcutKeys_.push_back(e.shortcut);
            continue;
        case Kind::Arrow:
            if (!FocusedField()) arrowKeys_.push_back(e.arrow);
            continue;
        case Kind::Wheel:
            wheelSteps_ += e.wheel;
            continue;
        case Kind::Text:
        case Kind::Composition:
        case Kind::Key:
            DeliverText(e);
            continue;
        case Kind::Mouse:
            mouse_ = e.pos;
            continue;
        case Kind::MouseGone:
            mouse_.reset();
            continue;
        default: break;
        }
        pointer_ = e.pos;
        switch (e.kind) {
        case Kind::Move:
            // Stays set until the next press: moving 13 pixels away and back is still a drag,
            // while exactly 12 is not.
            if (held_ && (e.pos - pressPos_).Length() > kDragThreshold) dragged_ = true;
            break;
        case Kind::Down:
            held_ = true;
            dragged_ = false;
            pressPos_ = e.pos;
            HitTest(roots, e.pos, hits_);
            pressed_ = hits_.empty() ? nullptr : hits_.front();
            // A press anywhere but on the focused field ends its typing.
            if (InputField* f = focused_.get(); f && pressed_.get() != &f->node()) Focus(nullptr);
            // Sent after the old field loses focus, so a handler that focuses a field here keeps
            // it.
            SendPress(pressed_.get(), true);
            break;
        case Kind::Up: {
            if (!held_) break;
            // Cleared before the handlers run, since ClickAtCentre refuses while a press is held.
            held_ = false;
            // Measured again because a release may arrive without a move before it.
            if ((e.pos - pressPos_).Length() > kDragThreshold) dragged_ = true;
            Node* target = pressed_.get();
            if (target && !target->pendingDestroy()) {
                SendPress(target, false);
                // Tested after the release handlers, which may have moved, hidden or covered the
                // target.
                HitTest(roots, e.pos, hits_);
                bool over = !hits_.empty() && hits_.front() == target;
                // The weak reference is checked before the raw pointer is used again, as the
                // release handler may have destroyed the node.
                if (over && !dragged_ && pressed_.get() && !target->pendingDestroy() &&
                    target->activeInHierarchy())
                    SendClick(target);
            }
            // Cleared only after the click, so PressedObject still names the target inside
            // OnClick.
            pressed_ = nullptr;
            break;
        }
        default: break;
        }
    }
    queue_.clear();
}

}  // namespace hd
