/*
 * Drives the game frame by frame over two object trees, one replaced by each scene load and one
 * kept for the engine's life. Frame advances the clocks, feeds input and context tasks, visits the
 * listed behaviours and resumes sequences, leaving queued destroys and scene swaps to the end.
 * QueueDestroy collects nodes for FlushDestroyed, and a requested scene's name waits in
 * pendingScene_ for DoLoadScene. A busy count shared by Frame, scene loads and teardown makes
 * LoadSceneNow take that deferred way too.
 */
#include "platform/engine.h"

#include <algorithm>
#include <limits>

namespace hd {

// A count rather than a flag, because a load at the end of Frame nests two scopes and the inner
// one's end must leave the engine busy.
class Engine::BusyScope {
public:
    explicit BusyScope(Engine& e) : engine_(e) { ++engine_.busy_; }
    ~BusyScope() { --engine_.busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    Engine& engine_;
};

Engine::Engine()
    : scene_(std::make_unique<Node>("Scene")),
      persistent_(std::make_unique<Node>("DontDestroyOnLoad")),
      resources_(ResourceStore::DefaultRoot()) {
    scene_->SetEngineRecursive(this);
    persistent_->SetEngineRecursive(this);
}

Engine::~Engine() {
    BusyScope busy(*this);
    // Scene objects first: their destroy callbacks may still use engine services.
    if (scene_) scene_->NotifyDestroyRecursive();
    if (persistent_) persistent_->NotifyDestroyRecursive();
    scene_.reset();
    persistent_.reset();
    graveyard_.clear();
    scheduler_.StopAll();
    // Detached last, so that destroy callbacks run above can still reach the context.
    SetContext(nullptr);
}

EngineContext::~EngineContext() {
    // Clears the link directly instead of through SetContext: the derived part is already gone
    // here, so its EngineDetached could no longer run.
    if (engine_) engine_->context_ = nullptr;
}

void Engine::SetContext(EngineContext* c) {
    if (context_ == c) return;
    if (EngineContext* old = context_) {
        // Both links are cut before the callback, so code it runs already sees the two as
        // separate.
        old->engine_ = nullptr;
        context_ = nullptr;
        old->EngineDetached();
    }
    // Going through the other engine's SetContext gives c its EngineDetached call before it is
    // attached here.
    if (c && c->engine_) c->engine_->SetContext(nullptr);
    context_ = c;
    if (c) c->engine_ = this;
}

// ---- frame -----------------------------------------------------------------------------

void Engine::Frame(float realDt) {
    BusyScope busy(*this);
    // 1. clock
    unscaledDt_ = std::clamp(realDt, 0.f, kMaxFrameTime);
    // With timeScale 0.5, a stall of 0.25 s is clamped to 0.1 s unscaled and moves game time by
    // 0.05 s.
    deltaTime_ = unscaledDt_ * timeScale;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDt_;
    ++frame_;
    scheduler_.SetClock(time_, frame_);

    // 2. input
    RootsForInput(inputRoots_);
    input_.Dispatch(inputRoots_);
    if (closeRequested_) {
        closeRequested_ = false;
        if (onCloseRequested)
            onCloseRequested();
        else
            quitRequested = true;
    }
    if (context_) context_->FrameTasks();

    // 3. behaviours
    UpdateBehaviours();

    // 4. sequences
    scheduler_.Resume(time_, frame_);

    // 5. cleanup: destroys first, so a new scene never sees the old one's objects
    FlushDestroyed();
    if (!pendingScene_.empty()) {
        // The request is taken out before loading, so a LoadScene call made by the scene's builder
        // stays pending for the next frame.
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        DoLoadScene(name);
    }
}

void Engine::UpdateBehaviours() {
    // Behaviours registered while this runs are appended and wait for the next frame;
    // entries are read by index each time because a destroyed object clears its own.
    const std::size_t count = behaviours_.size();
    const float dt = deltaTime_;
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || b->started_ || !b->NeedsFrameVisits() || !b->IsActiveAndEnabled()) continue;
        b->started_ = true;
        b->Start();
    }
    // A second pass, so the Starts of this frame's new behaviours come before its first Update.
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b) continue;
        // Started with nothing to do per frame, or outside the active hierarchy (it comes
        // back when enabled again): the frames stop visiting it.
        if (!b->NeedsFrameVisits() || !b->IsActiveAndEnabled()) {
            b->listed_ = false;
            behaviours_[i] = nullptr;
            continue;
        }
        if (b->started_) b->Update(dt);
    }
    std::erase(behaviours_, nullptr);
}

void Engine::RegisterBehaviour(Behaviour* b) {
    if (b->listed_ || !b->NeedsFrameVisits()) return;
    b->listed_ = true;
    behaviours_.push_back(b);
}

void Engine::UnregisterBehaviour(Behaviour* b) {
    if (!b->listed_) return;
    b->listed_ = false;
    // Entries are nulled, not erased, so the indexes hold when this happens inside
    // UpdateBehaviours, which removes the nulls at its end.
    for (auto& entry : behaviours_)
        if (entry == b) entry = nullptr;
}

double Engine::SecondsUntilDue() const {
    if (!pendingScene_.empty()) return 0.0;
    for (const Behaviour* b : behaviours_) {
        if (!b || !b->IsActiveAndEnabled()) continue;
        if (!b->started_ || b->Animating()) return 0.0;
    }
    const double wake = scheduler_.NextWake();
    if (wake == std::numeric_limits<double>::infinity()) return wake;
    if (timeScale <= 0.f) return std::numeric_limits<double>::infinity();
    // Game seconds become real ones: a wake at 12 with game time 10 and timeScale 0.5 is 4 seconds
    // away.
    return std::max(0.0, (wake - time_) / static_cast<double>(timeScale));
}

// ---- scenes ------------------------------------------------------------------------------

void Engine::RegisterScene(std::string name, SceneBuilder builder) { scenes_[std::move(name)] = std::move(builder); }

void Engine::LoadScene(const std::string& name) {
    if (!scenes_.count(name)) {
        log_.Error("unknown scene \"" + name + "\"");
        return;
    }
    pendingScene_ = name;
}

void Engine::LoadSceneNow(const std::string& name) {
    if (!scenes_.count(name)) {
        log_.Error("unknown scene \"" + name + "\"");
        return;
    }
    if (busy_ > 0) {
        log_.Write("scene \"" + name + "\" loads at the end of the frame: asked for while the engine runs");
        pendingScene_ = name;
        return;
    }
    FlushDestroyed();
    DoLoadScene(name);
}

void Engine::DoLoadScene(const std::string& name) {
    BusyScope busy(*this);
    // The old tree is notified while scene_ still points to it, so its callbacks can still use the
    // scene root and Find.
    scene_->NotifyDestroyRecursive();
    scene_.reset();
    scene_ = std::make_unique<Node>("Scene");
    scene_->SetEngineRecursive(this);
    // The new root knows nothing of the reserved strip, so the fit is applied again before the
    // builder runs.
    FitScene();
    sceneName_ = name;
    scenes_[name](*this, *scene_);
}

void Engine::ReserveBottom(float height) {
    reservedBottom_ = std::clamp(height, 0.f, kCanvasHeight * 0.5f);
    FitScene();
}

void Engine::FitScene() {
    // Reserving 128 of the 1280 canvas units gives a scale of 0.9 and an offset of 64, half the
    // strip's height.
    const float scale = (kCanvasHeight - reservedBottom_) / kCanvasHeight;
    scene_->localScale = {scale, scale};
    scene_->localPosition = {0.f, reservedBottom_ * 0.5f};
}

Node* Engine::Find(std::string_view name) const {
    // The scene is searched first, so its object hides a persistent one of the same name.
    if (Node* n = scene_->Find(name)) return n;
    return persistent_->Find(name);
}

// ---- objects -------------------------------------------------------------------------------

Node* Engine::Instantiate(const std::string& name, Node& parent) {
    const Template* t = templates_.Find(name);
    if (!t) {
        log_.Error("unknown template \"" + name + "\"");
        return nullptr;
    }
    return &(*t)(parent);
}

void Engine::QueueDestroy(Node& n) {
    // Marking covers the whole subtree, so a child of a queued node is not queued again.
    if (n.pendingDestroy()) return;
    if (&n == scene_.get() || &n == persistent_.get()) return;
    n.MarkPendingDestroyRecursive();
    destroyQueue_.push_back(&n);
}

void Engine::FlushDestroyed() {
    // Destroy callbacks may queue further destroys; loop until the queue stays empty.
    while (!destroyQueue_.empty()) {
        // Swapping the queue out lets callbacks queue more nodes without disturbing this walk;
        // those form the next batch.
        std::vector<WeakRef<Node>> batch;
        batch.swap(destroyQueue_);
        for (auto& ref : batch) {
            Node* n = ref.get();
            if (!n || n->destroyed()) continue;
            n->NotifyDestroyRecursive();
        }
        for (auto& ref : batch) {
            Node* n = ref.get();
            // A child queued before its parent shares the batch with it. Detached nodes stay in
            // the graveyard until the walk ends, so neither is deleted while the other is still
            // being handled.
            if (!n || !n->parent()) continue;
            std::unique_ptr<Node> owned;
            n->parent()->DetachChild(*n, owned);
            graveyard_.push_back(std::move(owned));
        }
        graveyard_.clear();
    }
}

// ---- services --------------------------------------------------------------------------------

void Engine::SetAudioDevice(AudioDevice* device) { audio_ = device ? device : &silent_; }

void Engine::RootsForInput(std::vector<Node*>& out) const {
    out.clear();
    out.push_back(scene_.get());
    out.push_back(persistent_.get());
}

}  // namespace hd
