#include "platform/engine.h"

#include <algorithm>

namespace hd {

Engine::Engine()
    : scene_(std::make_unique<Node>("Scene", this)),
      persistent_(std::make_unique<Node>("DontDestroyOnLoad", this)),
      resources_(ResourceStore::DefaultRoot()) {}

Engine::~Engine() {
    // Scene objects first: their destroy callbacks may still use engine services.
    if (scene_) scene_->NotifyDestroyRecursive();
    if (persistent_) persistent_->NotifyDestroyRecursive();
    scene_.reset();
    persistent_.reset();
    graveyard_.clear();
    scheduler_.StopAll();
}

// ---- frame -----------------------------------------------------------------------------

void Engine::Frame(float realDt) {
    // 1. clock
    unscaledDt_ = std::clamp(realDt, 0.f, kMaxFrameTime);
    deltaTime_ = unscaledDt_ * timeScale;
    time_ += deltaTime_;
    ++frame_;
    scheduler_.SetClock(time_, frame_);

    // 2. input
    RootsForInput(inputRoots_);
    input_.Dispatch(inputRoots_);

    // 3. behaviours
    UpdateBehaviours();

    // 4. sequences
    scheduler_.Resume(time_, frame_);

    // 5. cleanup: destroys first, so a new scene never sees the old one's objects
    FlushDestroyed();
    if (!pendingScene_.empty()) {
        std::string name = std::move(pendingScene_);
        pendingScene_.clear();
        DoLoadScene(name);
    }
}

void Engine::UpdateBehaviours() {
    // Behaviours attached while this runs are appended and wait for the next frame;
    // entries are read by index each time because a destroyed object clears its own.
    const std::size_t count = behaviours_.size();
    const float dt = deltaTime_;
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || b->started_ || !b->IsActiveAndEnabled()) continue;
        b->started_ = true;
        b->Start();
    }
    for (std::size_t i = 0; i < count; ++i) {
        Behaviour* b = behaviours_[i];
        if (!b || !b->started_) continue;
        if (!b->wantsUpdate_) {
            behaviours_[i] = nullptr;  // started, and nothing to do per frame
            continue;
        }
        if (b->IsActiveAndEnabled()) b->Update(dt);
    }
    std::erase(behaviours_, nullptr);
}

void Engine::UnregisterBehaviour(const Behaviour* b) {
    for (auto& entry : behaviours_)
        if (entry == b) entry = nullptr;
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
    FlushDestroyed();
    DoLoadScene(name);
}

void Engine::DoLoadScene(const std::string& name) {
    scene_->NotifyDestroyRecursive();
    scene_.reset();
    scene_ = std::make_unique<Node>("Scene", this);
    sceneName_ = name;
    scenes_[name](*this, *scene_);
}

Node* Engine::Find(std::string_view name) const {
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

namespace {
// A node on its way out runs no further sequence step, even later in this frame.
void MarkPending(Node& n, Scheduler& scheduler) {
    n.pendingDestroy_ = true;
    for (const auto& b : n.behaviours()) scheduler.StopAllOwnedBy(b.get());
    for (const auto& c : n.children()) MarkPending(*c, scheduler);
}
}  // namespace

void Engine::QueueDestroy(Node& n) {
    if (n.pendingDestroy_) return;
    if (&n == scene_.get() || &n == persistent_.get()) return;
    MarkPending(n, scheduler_);
    destroyQueue_.push_back(&n);
}

void Engine::FlushDestroyed() {
    // Destroy callbacks may queue further destroys; loop until the queue stays empty.
    while (!destroyQueue_.empty()) {
        std::vector<WeakRef<Node>> batch;
        batch.swap(destroyQueue_);
        for (auto& ref : batch) {
            Node* n = ref.get();
            if (!n || n->destroyed()) continue;
            n->NotifyDestroyRecursive();
        }
        for (auto& ref : batch) {
            Node* n = ref.get();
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
