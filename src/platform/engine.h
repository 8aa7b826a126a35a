// The engine: owns the running scene, the frame clock, the scheduler of timed
// sequences, input, the random source, the log sink, templates and resources.
//
// One frame (Engine::Frame), in this fixed order:
//   1. clock      frame time clamped, scaled by the time scale, game time advanced
//   2. input      queued pointer events dispatched (press, release, click); a close of
//                 the window asked for since the last frame (onCloseRequested)
//      tasks      the context's main-thread work (EngineContext::FrameTasks): results
//                 of background work, such as the cloud client's continuations
//   3. behaviours Start for new behaviours, then Update
//   4. sequences  timed sequences whose wait has ended are resumed
//   5. cleanup    deferred destroys, then a requested scene load
// Rendering is done by the front-end after Frame returns.
//
// Behaviours are visited per frame from the moment their object is in the engine's tree
// (under the scene root or the persistent root) until it leaves it or is destroyed.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/node.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "platform/sequence.h"

namespace hd {

class SettingsStore;

// What an application attaches to its engine for the code running in it (its services),
// so that behaviours reach them through their engine instead of process-wide state. The
// engine neither owns nor looks into it. The two know each other while both live: each
// one's end detaches the other, so neither is left pointing at a destroyed object.
class EngineContext {
public:
    EngineContext() = default;
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;
    virtual ~EngineContext();
    // The engine this context is attached to; null when none.
    Engine* engine() const { return engine_; }
    // What kind of context this is (an address unique to its class, null: unnamed), so
    // game code finds its own on every call without a run-time type lookup.
    const void* kind() const { return kind_; }

protected:
    explicit EngineContext(const void* kind) : kind_(kind) {}

    // Called when the engine lets go of this context (another attached, or its end):
    // drop whatever points into it.
    virtual void EngineDetached() {}
    // Called by the engine's frame, on its thread, after input and before behaviours:
    // where results of background work reach the game.
    virtual void FrameTasks() {}

private:
    friend class Engine;
    Engine* engine_ = nullptr;
    const void* kind_ = nullptr;
};

// Builds a scene's objects under its root.
using SceneBuilder = std::function<void(Engine&, Node& root)>;

class Engine {
public:
    static constexpr float kCanvasWidth = 720.f;
    static constexpr float kCanvasHeight = 1280.f;
    static constexpr float kMaxFrameTime = 0.1f;

    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    // ---- frame ---------------------------------------------------------------------
    void Frame(float realDt);
    float deltaTime() const { return deltaTime_; }      // scaled frame time
    float unscaledDeltaTime() const { return unscaledDt_; }
    double time() const { return time_; }                // game time since start
    double unscaledTime() const { return unscaledTime_; }  // frame times since start, unscaled
    std::uint64_t frameCount() const { return frame_; }
    float timeScale = 1.f;
    int targetFrameRate = 60;
    // Seconds of real time until the game next has work that no input starts: 0 when
    // the next frame has (a tween or animation runs, a behaviour waits to start, a
    // sequence waits for the next frame, a scene waits to load), otherwise until the
    // earliest timed wait of a sequence ends; infinity when nothing is scheduled. A
    // front-end that skips unchanged frames may idle until then, or until input.
    double SecondsUntilDue() const;
    // How many behaviours the next frame visits for Start or Update: those in the active
    // hierarchy with work to do (an inactive object's, or a finished tween's, are left out).
    std::size_t BehavioursToVisit() const {
        return static_cast<std::size_t>(std::count_if(behaviours_.begin(), behaviours_.end(), [](const Behaviour* b) { return b != nullptr; }));
    }
    // Set by game code to end the run; the front-end's loop stops after this frame.
    bool quitRequested = false;
    // The player closed the window (its close button, the desktop's shortcut): handled in
    // the next frame, after its input, by onCloseRequested, which may ask first (and set
    // quitRequested once answered); unset, the run ends after that frame.
    void RequestClose() { closeRequested_ = true; }
    std::function<void()> onCloseRequested;
    bool screenNeverSleeps = false;

    // ---- scenes --------------------------------------------------------------------
    void RegisterScene(std::string name, SceneBuilder builder);
    // Deferred to the end of the frame. Unknown names are logged and ignored.
    void LoadScene(const std::string& name);
    // Loads at once (start-up, tests): the current scene is destroyed first. Asked for
    // inside a frame (an input handler, Update, a sequence step, a destroy callback) it
    // waits for the end of the frame like LoadScene, since the objects running the frame
    // would otherwise be deleted under them.
    void LoadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    // A scene load asked for (LoadScene) waits for the end of the frame.
    bool sceneLoadPending() const { return !pendingScene_.empty(); }
    Node& sceneRoot() { return *scene_; }
    // Objects here survive scene loads.
    Node& persistentRoot() { return *persistent_; }
    void DontDestroyOnLoad(Node& n) { n.SetParent(*persistent_); }
    // First object with this name in the scene or the persistent objects.
    Node* Find(std::string_view name) const;
    // Keeps the bottom `height` of the canvas (from 0 to half of it) free of the scene: the
    // scene is scaled down evenly and drawn above that strip (the sides it leaves stay
    // bare), so a banner there covers none of it. The persistent objects keep the whole
    // canvas. Holds across scene loads; 0 gives the scene the whole canvas again.
    void ReserveBottom(float height);
    float reservedBottom() const { return reservedBottom_; }

    // ---- objects -------------------------------------------------------------------
    Templates& templates() { return templates_; }
    // A new copy of the template `name` under `parent`; null (logged) if unknown.
    Node* Instantiate(const std::string& name, Node& parent);
    void QueueDestroy(Node& n);
    void FlushDestroyed();

    // ---- services -------------------------------------------------------------------
    Scheduler& scheduler() { return scheduler_; }
    Input& input() { return input_; }
    const Input& input() const { return input_; }
    Random& random() { return random_; }
    // The source of looks alone (a shake, a label's tilt, which hit sound): drawing from it
    // never moves the game's own draws, however many frames an effect lasts.
    Random& effectsRandom() { return effectsRandom_; }
    Log& log() { return log_; }
    ResourceStore& resources() { return resources_; }
    AudioDevice& audio() { return *audio_; }
    void SetAudioDevice(AudioDevice* device);  // not owned; null: silent
    SettingsStore* settings() const { return settings_; }
    void SetSettings(SettingsStore* s) { settings_ = s; }  // not owned
    // The application's services; null when none is attached.
    EngineContext* context() const { return context_; }
    // Attaches `c` (not owned; null: none), detaching the previous one, and `c` from any
    // other engine.
    void SetContext(EngineContext* c);
    // Natural sizes of the named sprites the game draws, which the game sets
    // (Sprite::MakePixelPerfect); none set: every size is zero.
    using SpriteSizes = Vec2 (*)(const std::string& spriteName);
    void SetSpriteSizes(SpriteSizes sizes) { spriteSizes_ = sizes; }
    Vec2 NaturalSpriteSize(const std::string& spriteName) const {
        return spriteSizes_ ? spriteSizes_(spriteName) : Vec2{};
    }
    // Font resource of labels that name none, chosen by the game; empty: the front-end's
    // Latin face.
    std::string defaultFont;

    // Called when the application gains (true) or loses (false) focus.
    std::function<void(bool)> onFocus;
    void SetFocus(bool focused) {
        if (onFocus) onFocus(focused);
    }

    // The roots input is dispatched over: the scene, then the persistent objects.
    void RootsForInput(std::vector<Node*>& out) const;

private:
    SpriteSizes spriteSizes_ = nullptr;
    friend class Node;
    friend class Behaviour;
    friend class EngineContext;

    // Marks the engine busy (a frame, a scene load, teardown) while it lives.
    class BusyScope;

    void UpdateBehaviours();
    void DoLoadScene(const std::string& name);
    // Gives the scene root the place ReserveBottom leaves it.
    void FitScene();
    // The per-frame list of behaviours, kept by their objects as they enter and leave this
    // engine's tree and by the behaviours' own registration, so a frame visits them
    // without walking the whole tree. Registering is a no-op for a behaviour already
    // listed or with nothing left to do per frame.
    void RegisterBehaviour(Behaviour* b);
    void UnregisterBehaviour(Behaviour* b);

    std::unique_ptr<Node> scene_;
    std::unique_ptr<Node> persistent_;
    std::string sceneName_;
    float reservedBottom_ = 0.f;
    std::string pendingScene_;
    std::map<std::string, SceneBuilder> scenes_;

    std::vector<std::unique_ptr<Node>> graveyard_;
    std::vector<WeakRef<Node>> destroyQueue_;
    std::vector<Behaviour*> behaviours_;  // in order of registration; null: gone or done
    std::vector<Node*> inputRoots_;

    Templates templates_;
    ResourceStore resources_;
    Scheduler scheduler_;
    Input input_;
    Random random_;
    Random effectsRandom_{0x4546u};
    Log log_;
    SilentAudio silent_;
    AudioDevice* audio_ = &silent_;
    SettingsStore* settings_ = nullptr;
    EngineContext* context_ = nullptr;

    bool closeRequested_ = false;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    float deltaTime_ = 0.f;
    float unscaledDt_ = 0.f;
    std::uint64_t frame_ = 0;
    int busy_ = 0;  // > 0 inside Frame, a scene load or teardown: LoadSceneNow waits
};

}  // namespace hd
