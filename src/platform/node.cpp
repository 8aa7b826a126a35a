/*
 * Keeps a tree of owned nodes and their behaviours in step with the engine's visits and its
 * sequence scheduler. Activation changes run down the tree, and enabledInHierarchy_ pairs the
 * callbacks: OnEnable goes out when it rises, OnDisable when it falls. The flag is written before
 * the callback, so code called from there sees the new state. Destruction uses one walk that marks
 * a subtree and another that delivers the final callbacks while its objects still exist.
 */
#include "platform/node.h"

#include <algorithm>
#include <cassert>

#include "platform/engine.h"
#include "platform/widgets.h"

namespace hd {

// ---- Behaviour ---------------------------------------------------------------------

Behaviour::~Behaviour() = default;

// The assert vanishes under NDEBUG, so callers must already be in an engine's tree. The sequence
// methods below test for a null engine themselves.
Engine& Behaviour::engine() const {
    assert(node_ && node_->engine() && "behaviour used outside an engine");
    return *node_->engine();
}

bool Behaviour::IsActiveAndEnabled() const {
    // enabledInHierarchy_ follows every activation change (see DeliverEnableState), so
    // no walk up the parents is needed.
    return enabledInHierarchy_ && node_ && !node_->pendingDestroy();
}

void Behaviour::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Enabling under an inactive parent only records enabled_; DeliverEnableState sends OnEnable
    // once the hierarchy becomes active.
    bool now = enabled_ && node_ && !node_->pendingDestroy() && node_->activeInHierarchy();
    if (now && !enabledInHierarchy_) {
        enabledInHierarchy_ = true;
        if (node_->engine()) node_->engine()->RegisterBehaviour(this);
        OnEnable();
    } else if (!now && enabledInHierarchy_) {
        // Running sequences go on here: leaving the active hierarchy stops them, disabling the
        // behaviour alone does not.
        enabledInHierarchy_ = false;
        OnDisable();
    }
}

// Only the node's activity is tested, so a disabled behaviour on an active node may still start a
// sequence. Outside an engine the empty handle comes back without a log line.
SequenceHandle Behaviour::StartSequence(Sequence seq) {
    Engine* e = node_ ? node_->engine() : nullptr;
    if (!e) return {};
    if (!node_->activeInHierarchy()) {
        e->log().Write("sequence not started: object \"" + node_->name + "\" is inactive");
        return {};
    }
    return e->scheduler().Start(std::move(seq), this);
}

void Behaviour::StopSequence(SequenceHandle& h) {
    if (node_ && node_->engine()) node_->engine()->scheduler().Stop(h);
    h = {};
}

void Behaviour::SetWantsUpdate(bool wants) {
    wantsUpdate_ = wants;
    if (node_ && node_->engine()) node_->engine()->RegisterBehaviour(this);
}

void Behaviour::SetWantsStart(bool wants) {
    wantsStart_ = wants;
    if (node_ && node_->engine()) node_->engine()->RegisterBehaviour(this);
}

void Behaviour::StopAllSequences() {
    if (node_ && node_->engine()) node_->engine()->scheduler().StopAllOwnedBy(this);
}

// ---- Node ----------------------------------------------------------------------------

Node::Node(std::string n) : name(std::move(n)) {}

Node::~Node() {
    // Children first, then behaviours; sequences were stopped by NotifyDestroyRecursive
    // or are stopped here for nodes dropped without it (scene teardown in tests).
    children_.clear();
    // Must run while the behaviours still exist: the scheduler and the engine work with raw
    // pointers to them.
    if (engine_)
        for (auto& b : behaviours_) {
            engine_->scheduler().StopAllOwnedBy(b.get());
            engine_->UnregisterBehaviour(b.get());
        }
    behaviours_.clear();
}

// The child takes over the engine at once, so behaviours added to it later register themselves.
// The reference survives further additions, because the vector moves the owning pointers and not
// the nodes.
Node& Node::AddChild(std::string childName) {
    auto child = std::make_unique<Node>(std::move(childName));
    child->parent_ = this;
    child->engine_ = engine_;
    Node& ref = *child;
    children_.push_back(std::move(child));
    return ref;
}

// Ownership passes to `out`, which stays untouched when `child` is not found here.
void Node::DetachChild(Node& child, std::unique_ptr<Node>& out) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
}

void Node::SetParent(Node& newParent) {
    // Moving a node under its own descendant would make a cycle of owners cut off from the tree.
    if (&newParent == parent_ || &newParent == this || newParent.IsDescendantOf(*this)) return;
    // Read before the move, since the answer depends on the old ancestors.
    bool wasActive = activeInHierarchy();
    std::unique_ptr<Node> self;
    if (parent_) parent_->DetachChild(*this, self);
    if (!self) return;  // a root cannot be re-parented
    self->parent_ = &newParent;
    newParent.children_.push_back(std::move(self));
    // The engine changes before any enable callback, so OnEnable already runs with the new one.
    SetEngineRecursive(newParent.engine_);
    if (wasActive != activeInHierarchy()) DeliverEnableState(parent_->activeInHierarchy());
}

std::size_t Node::SiblingIndex() const {
    if (!parent_) return 0;
    const auto& sib = parent_->children_;
    for (std::size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return i;
    return 0;
}

// Direct children are all compared before any deeper node: if child A holds a B and a sibling is
// also named B, the sibling wins.
Node* Node::Find(std::string_view childName) const {
    for (const auto& c : children_)
        if (c->name == childName && !c->pendingDestroy_) return c.get();
    for (const auto& c : children_)
        if (Node* n = c->Find(childName)) return n;
    return nullptr;
}

// Follows the first child matching each part and does not back up to try a namesake. "Panel/Label"
// splits at 5 into "Panel" and "Label"; an empty path gives this node itself.
Node* Node::FindPath(std::string_view path) const {
    const Node* cur = this;
    while (cur && !path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Node* next = nullptr;
        for (const auto& c : cur->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        cur = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Node*>(cur);
}

bool Node::IsDescendantOf(const Node& other) const {
    for (const Node* p = parent_; p; p = p->parent_)
        if (p == &other) return true;
    return false;
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_) return false;
    return true;
}

void Node::SetActive(bool active) {
    if (active_ == active) return;
    // Under an inactive ancestor the effective state cannot change, so the new flag is just stored
    // until that ancestor is shown.
    bool parentActive = !parent_ || parent_->activeInHierarchy();
    active_ = active;
    if (parentActive) DeliverEnableState(true);
    // A grid lays out its shown children: showing or hiding one moves the others.
    if (parent_)
        if (auto* grid = parent_->GetComponent<Grid>(); grid && grid->hideInactive) grid->Reposition();
}

void Node::DeliverEnableState(bool parentActive) {
    bool on = parentActive && active_ && !pendingDestroy_;
    // Indexed loops with the size read each turn, because a callback may add behaviours or
    // children and growth would invalidate iterators.
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i].get();
        bool want = on && b->enabled();
        if (want && !b->enabledInHierarchy_) {
            b->enabledInHierarchy_ = true;
            // Back in the frames' visits (they drop a behaviour outside the active hierarchy).
            if (engine_) engine_->RegisterBehaviour(b);
            b->OnEnable();
        } else if (!want && b->enabledInHierarchy_) {
            b->enabledInHierarchy_ = false;
            // Sequences end when their object leaves the active hierarchy.
            if (engine_) engine_->scheduler().StopAllOwnedBy(b);
            b->OnDisable();
        }
    }
    // Children get this node's effective state, so one switched off itself stays off when its
    // parent is shown.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->DeliverEnableState(on);
}

Transform2D Node::WorldTransform() const {
    if (!parent_) return LocalTransform();
    return parent_->WorldTransform().Compose(LocalTransform());
}

void Node::SetWorldPosition(Vec2 world) {
    // The stored position is in the parent's space: under an unrotated parent at (10, 0) with
    // scale 2, world (30, 0) becomes local (10, 0).
    localPosition = parent_ ? parent_->WorldTransform().Inverse(world) : world;
}

void Node::Attach(std::unique_ptr<Behaviour> b) {
    b->node_ = this;
    Behaviour* raw = b.get();
    behaviours_.push_back(std::move(b));
    if (engine_) engine_->RegisterBehaviour(raw);
    // Awake runs even on an inactive node. The behaviour is already in the list, so GetComponent
    // can find it, and the enabled test comes afterwards because Awake may switch it off.
    raw->Awake();
    if (raw->enabled() && activeInHierarchy() && !pendingDestroy_) {
        raw->enabledInHierarchy_ = true;
        raw->OnEnable();
    }
}

// Repeated calls do nothing. Without an engine only this node's flag is set, and the node lives
// until its owner drops it.
void Node::Destroy() {
    if (pendingDestroy_) return;
    if (engine_)
        engine_->QueueDestroy(*this);
    else
        pendingDestroy_ = true;
}

void Node::SetEngineRecursive(Engine* e) {
    // A child is always in its parent's tree, so an unchanged engine ends the walk.
    if (engine_ == e) return;
    for (auto& b : behaviours_) {
        if (engine_) {
            // The old engine's scheduler must not resume a step of an object it no longer has.
            engine_->scheduler().StopAllOwnedBy(b.get());
            engine_->UnregisterBehaviour(b.get());
        }
        if (e) e->RegisterBehaviour(b.get());
    }
    // Written after the loop, which still needs the old engine to unregister from.
    engine_ = e;
    for (auto& c : children_) c->SetEngineRecursive(e);
}

void Node::MarkPendingDestroyRecursive() {
    // A node on its way out runs no further sequence step, even later in this frame.
    pendingDestroy_ = true;
    if (engine_)
        for (const auto& b : behaviours_) engine_->scheduler().StopAllOwnedBy(b.get());
    // Descendants are marked too, so Find skips them and they cannot be enabled again. No callback
    // is sent here.
    for (const auto& c : children_) c->MarkPendingDestroyRecursive();
}

void Node::NotifyDestroyRecursive() {
    if (destroyed_) return;
    destroyed_ = true;
    // Children are notified first, while this node's behaviours are still intact.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->NotifyDestroyRecursive();
    for (std::size_t i = 0; i < behaviours_.size(); ++i) {
        Behaviour* b = behaviours_[i].get();
        if (engine_) engine_->scheduler().StopAllOwnedBy(b);
        if (b->enabledInHierarchy_) {
            b->enabledInHierarchy_ = false;
            b->OnDisable();
        }
        // Sent even to a behaviour that was never enabled, unlike OnDisable.
        b->OnDestroy();
        // Stopped a second time because OnDisable or OnDestroy may have started a new sequence.
        if (engine_) engine_->scheduler().StopAllOwnedBy(b);
    }
}

}  // namespace hd
