// Scene objects (Node) and the behaviours (components) attached to them.
//
// A Node owns its children and its behaviours. Destroy() is deferred to the end of the
// frame (Engine::FlushDestroyed); until then the object stays valid but is hidden from
// updates, input and rendering. WeakRef<T> tells whether an object still exists.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/math.h"
#include "platform/sequence.h"

namespace hd {

class Engine;
class Node;

namespace component_type {
// One address per behaviour type: what a behaviour's exact type is compared by.
template <class T>
inline constexpr char kTag = 0;
}  // namespace component_type

// A reference that turns null once its target is destroyed.
template <class T>
class WeakRef {
public:
    WeakRef() = default;
    WeakRef(T* p);  // NOLINT(google-explicit-constructor): convenient in game code
    T* get() const { return token_.expired() ? nullptr : ptr_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    friend bool operator==(const WeakRef& a, const WeakRef& b) { return a.get() == b.get(); }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<void> token_;
};

struct BoxCollider {
    Vec2 center;
    Vec2 size;
    bool enabled = true;
};

class Behaviour {
public:
    Behaviour() = default;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;
    virtual ~Behaviour();

    Node& node() const { return *node_; }
    Engine& engine() const;

    // Engine callbacks; all run on the main thread.
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update(float /*dt*/) {}
    virtual void OnClick() {}
    virtual void OnPress(bool /*isDown*/) {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // True while Update changes something every frame on its own, without input (a
    // running tween or animation, a tween waiting out its delay): the front-end keeps
    // frames coming while one is, and may idle between frames otherwise.
    virtual bool Animating() const { return false; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool IsActiveAndEnabled() const;

    // Starts a timed sequence owned by this behaviour. It stops when the behaviour is
    // destroyed or its object leaves the active hierarchy. Refused (logged) while the
    // object is inactive.
    SequenceHandle StartSequence(Sequence seq);
    void StopSequence(SequenceHandle& h);
    void StopAllSequences();

    bool wantsUpdate() const { return wantsUpdate_; }
    bool wantsStart() const { return wantsStart_; }
    // Expires when the behaviour is deleted (what WeakRef reads).
    std::weak_ptr<char> lifeToken() const { return lifeToken_; }

protected:
    // Per-frame registration, at any time. SetWantsUpdate(false): the engine calls only
    // Start, once, and then leaves the behaviour out of the frame's update list;
    // SetWantsUpdate(true) puts it back from the next frame on.
    void SetWantsUpdate(bool wants);
    // False (with no per-frame updates either): the engine never visits the behaviour
    // per frame, not even for Start.
    void SetWantsStart(bool wants);

private:
    friend class Node;
    friend class Engine;
    // Whether the engine still has to visit this behaviour in its frames.
    bool NeedsFrameVisits() const { return wantsUpdate_ || (wantsStart_ && !started_); }

    Node* node_ = nullptr;
    const void* componentType_ = nullptr;  // &component_type::kTag<its exact type>, set by AddComponent
    bool enabled_ = true;
    bool wantsUpdate_ = true;
    bool wantsStart_ = true;
    bool started_ = false;
    bool enabledInHierarchy_ = false;  // OnEnable delivered and OnDisable not yet
    bool listed_ = false;              // in the engine's list of behaviours to visit
    std::shared_ptr<char> lifeToken_ = std::make_shared<char>();
};

class Node {
public:
    // A node outside any engine's tree; it joins one when attached under one of its objects.
    explicit Node(std::string name);
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node();

    std::string name;
    Vec2 localPosition;
    Vec2 localScale{1.f, 1.f};
    float localRotation = 0.f;  // degrees, counter-clockwise
    std::optional<BoxCollider> collider;
    int tag = 0;  // free for game code

    // The engine whose tree holds this node; null while it is outside every engine's tree.
    Engine* engine() const { return engine_; }

    // ---- hierarchy -------------------------------------------------------------
    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    Node& AddChild(std::string childName);
    // Moves this node under `newParent` (keeping its local values). Entering an engine's
    // tree registers the subtree's behaviours for Start and Update; leaving it takes them
    // off and stops their sequences.
    void SetParent(Node& newParent);
    std::size_t SiblingIndex() const;
    // First descendant (depth-first, self excluded) with this name; null if none.
    Node* Find(std::string_view childName) const;
    // A path of child names separated by '/', e.g. "Panel/Label".
    Node* FindPath(std::string_view path) const;
    bool IsDescendantOf(const Node& other) const;

    // ---- activity ----------------------------------------------------------------
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // ---- transform ---------------------------------------------------------------
    Transform2D LocalTransform() const { return {localPosition, localScale, localRotation}; }
    Transform2D WorldTransform() const;
    Vec2 WorldPosition() const { return WorldTransform().position; }
    void SetWorldPosition(Vec2 world);

    // ---- behaviours ----------------------------------------------------------------
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Behaviour, T>);
        auto b = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *b;
        ref.componentType_ = &component_type::kTag<T>;
        Attach(std::move(b));
        return ref;
    }
    // The first behaviour that is a T. A final T has no subclasses, so a behaviour is one
    // exactly when it was added as one: its type is compared by address, without a cast.
    // Any other T (a base such as Widget or Tween) is found by dynamic_cast.
    template <class T>
    T* GetComponent() const {
        static_assert(std::is_base_of_v<Behaviour, T>);
        if constexpr (std::is_final_v<T>) {
            for (const auto& b : behaviours_)
                if (b->componentType_ == &component_type::kTag<T>) return static_cast<T*>(b.get());
        } else {
            for (const auto& b : behaviours_)
                if (auto* t = dynamic_cast<T*>(b.get())) return t;
        }
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) return t;
        for (const auto& c : children_)
            if (auto* t = c->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

    // ---- lifetime ------------------------------------------------------------------
    // Deferred: the node and its subtree go at the end of the frame.
    void Destroy();
    bool destroyed() const { return destroyed_; }
    // Queued for destruction at the end of this frame (or destroyed outside any engine).
    bool pendingDestroy() const { return pendingDestroy_; }

    // Expires when the node is deleted (what WeakRef reads).
    std::weak_ptr<char> lifeToken() const { return lifeToken_; }

private:
    friend class Engine;
    void Attach(std::unique_ptr<Behaviour> b);
    // Moves the subtree into engine `e`'s tree (null: out of every tree).
    void SetEngineRecursive(Engine* e);
    void DeliverEnableState(bool parentActive);
    void DetachChild(Node& child, std::unique_ptr<Node>& out);
    void NotifyDestroyRecursive();
    void MarkPendingDestroyRecursive();

    Engine* engine_ = nullptr;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Behaviour>> behaviours_;
    bool active_ = true;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    std::shared_ptr<char> lifeToken_ = std::make_shared<char>();
};

template <class T>
WeakRef<T>::WeakRef(T* p) : ptr_(p) {
    if (p) token_ = p->lifeToken();
}

}  // namespace hd
