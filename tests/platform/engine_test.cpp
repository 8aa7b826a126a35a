// Engine lifetimes: behaviours are visited from the moment they enter an engine's tree
// until they leave it, per-frame work can be switched on and off at any time, and a
// scene load asked for in the middle of a frame waits for the frame's end.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"

namespace hd {
namespace {

struct Lifecycle : Behaviour {
    std::vector<std::string>* log;
    explicit Lifecycle(std::vector<std::string>* l) : log(l) {}
    void Start() override { log->push_back("start"); }
    void Update(float) override { log->push_back("update"); }
};

struct AttachCase {
    const char* name;
    // Builds an object with a Lifecycle behaviour somewhere and puts it into the tree.
    std::function<void(Engine&, std::vector<std::string>*)> build;
};

void PrintTo(const AttachCase& c, std::ostream* os) { *os << c.name; }

class EnteringTheTree : public ::testing::TestWithParam<AttachCase> {};

TEST_P(EnteringTheTree, StartsOnceThenUpdatesEveryFrame) {
    std::vector<std::string> log;
    Engine engine;
    GetParam().build(engine, &log);
    engine.Frame(1.f / 60);
    engine.Frame(1.f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "update"}));
}

INSTANTIATE_TEST_SUITE_P(
    Engine, EnteringTheTree,
    ::testing::Values(
        AttachCase{"BuiltInTheScene",
                   [](Engine& e, std::vector<std::string>* log) {
                       e.sceneRoot().AddChild("a").AddChild("b").AddComponent<Lifecycle>(log);
                   }},
        AttachCase{"BuiltOffTreeThenAttached",
                   [](Engine& e, std::vector<std::string>* log) {
                       Node holder("holder");
                       Node& sub = holder.AddChild("sub");
                       sub.AddChild("leaf").AddComponent<Lifecycle>(log);
                       sub.SetParent(e.sceneRoot());
                   }},
        AttachCase{"BuiltOffTreeThenMadePersistent",
                   [](Engine& e, std::vector<std::string>* log) {
                       Node holder("holder");
                       Node& sub = holder.AddChild("sub");
                       sub.AddComponent<Lifecycle>(log);
                       e.DontDestroyOnLoad(sub);
                   }},
        AttachCase{"AttachedUnderAHiddenParentThenShown",
                   [](Engine& e, std::vector<std::string>* log) {
                       Node& hidden = e.sceneRoot().AddChild("hidden");
                       hidden.SetActive(false);
                       Node holder("holder");
                       Node& sub = holder.AddChild("sub");
                       sub.AddComponent<Lifecycle>(log);
                       sub.SetParent(hidden);
                       e.Frame(1.f / 60);  // nothing yet: the object is hidden
                       hidden.SetActive(true);
                   }}),
    [](const ::testing::TestParamInfo<AttachCase>& info) { return std::string(info.param.name); });

// Logs its Start and Update and runs a sequence that counts its steps.
struct Stepper : Lifecycle {
    int* steps;
    Stepper(std::vector<std::string>* l, int* s) : Lifecycle(l), steps(s) {}
    void Start() override {
        Lifecycle::Start();
        StartSequence(Count());
    }
    Sequence Count() {
        for (;;) {
            ++*steps;
            co_await NextFrame{};
        }
    }
};

TEST(EngineTest, AnObjectTakenOutOfTheTreeIsNotVisitedAndResumesWhenPutBack) {
    std::vector<std::string> log;
    int steps = 0;
    Engine engine;
    Node holder("holder");
    Node& sub = engine.sceneRoot().AddChild("sub");
    sub.AddComponent<Stepper>(&log, &steps);
    engine.Frame(1.f / 60);
    EXPECT_EQ(steps, 1);
    sub.SetParent(holder);
    engine.Frame(1.f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update"}));
    EXPECT_EQ(steps, 1);  // its sequence ended as it left
    sub.SetParent(engine.sceneRoot());
    engine.Frame(1.f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "update"}));  // no second Start
}

TEST(EngineTest, AnObjectDeletedOutsideTheTreeLeavesNoSequenceBehind) {
    std::vector<std::string> log;
    int steps = 0;
    Engine engine;
    {
        Node holder("holder");
        Node& sub = engine.sceneRoot().AddChild("sub");
        sub.AddComponent<Stepper>(&log, &steps);
        engine.Frame(1.f / 60);
        sub.SetParent(holder);
    }  // deleted with its holder, outside the engine
    engine.Frame(1.f / 60);
    engine.Frame(1.f / 60);
    EXPECT_EQ(steps, 1);
}

// Counts its updates; per-frame work is off until switched on.
struct Switchable : Behaviour {
    int updates = 0;
    Switchable() { SetWantsUpdate(false); }
    void Update(float) override { ++updates; }
    void Want(bool on) { SetWantsUpdate(on); }
};

TEST(EngineTest, PerFrameUpdatesCanBeSwitchedOnAndOffAfterTheFirstFrame) {
    Engine engine;
    auto& b = engine.sceneRoot().AddChild("b").AddComponent<Switchable>();
    engine.Frame(1.f / 60);
    engine.Frame(1.f / 60);
    EXPECT_EQ(b.updates, 0);
    b.Want(true);
    engine.Frame(1.f / 60);
    engine.Frame(1.f / 60);
    EXPECT_EQ(b.updates, 2);
    b.Want(false);
    b.Want(true);  // off and on again within one frame: still one update per frame
    engine.Frame(1.f / 60);
    EXPECT_EQ(b.updates, 3);
    b.Want(false);
    engine.Frame(1.f / 60);
    EXPECT_EQ(b.updates, 3);
}

enum class Hook { Press, Release, Click, Update, SequenceStep, Destroy };

// Asks for an immediate load of scene "B" from one engine callback and checks that the
// calling object and its scene are still there for the rest of the callback.
struct Loader : Behaviour {
    Hook hook;
    bool* called;
    explicit Loader(Hook h, bool* c) : hook(h), called(c) {}
    void Start() override {
        if (hook == Hook::SequenceStep) StartSequence(Step());
    }
    void OnPress(bool down) override {
        if ((down && hook == Hook::Press) || (!down && hook == Hook::Release)) Load();
    }
    void OnClick() override {
        if (hook == Hook::Click) Load();
    }
    void Update(float) override {
        if (hook == Hook::Update) Load();
    }
    void OnDestroy() override {
        if (hook == Hook::Destroy) Load();
    }
    Sequence Step() {
        co_await NextFrame{};
        Load();
    }
    void Load() {
        if (*called) return;
        *called = true;
        engine().LoadSceneNow("B");
        EXPECT_EQ(engine().sceneName(), "A");
        EXPECT_EQ(node().name, "loader");
        EXPECT_NE(engine().sceneRoot().FindPath("loader"), nullptr);
    }
};

class SceneLoadInsideAFrame : public ::testing::TestWithParam<Hook> {};

TEST_P(SceneLoadInsideAFrame, WaitsForTheEndOfTheFrame) {
    Engine engine;
    bool called = false;
    engine.RegisterScene("A", [&](Engine&, Node& root) {
        root.AddChild("below").collider = BoxCollider{{0.f, 0.f}, {100.f, 100.f}};
        Node& n = root.AddChild("loader");  // later in tree order: on top
        n.collider = BoxCollider{{0.f, 0.f}, {100.f, 100.f}};
        n.AddComponent<Loader>(GetParam(), &called);
    });
    engine.RegisterScene("B", [](Engine&, Node& root) { root.AddChild("fromB"); });
    engine.LoadSceneNow("A");
    engine.Frame(1.f / 60);  // Start
    // Two presses in one frame: the second is dispatched after the handler of the first.
    engine.input().PointerDown({0.f, 0.f});
    engine.input().PointerUp({0.f, 0.f});
    engine.input().PointerDown({0.f, 0.f});
    engine.input().PointerUp({0.f, 0.f});
    if (GetParam() == Hook::Destroy) engine.Find("loader")->Destroy();
    engine.Frame(1.f / 60);
    ASSERT_TRUE(called);
    EXPECT_EQ(engine.sceneName(), "B");
    EXPECT_NE(engine.Find("fromB"), nullptr);
    EXPECT_EQ(engine.Find("loader"), nullptr);
    engine.Frame(1.f / 60);
    EXPECT_EQ(engine.sceneName(), "B");
}

std::string HookName(const ::testing::TestParamInfo<Hook>& info) {
    constexpr const char* kNames[] = {"Press", "Release", "Click", "Update", "SequenceStep", "Destroy"};
    return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Engine, SceneLoadInsideAFrame,
                         ::testing::Values(Hook::Press, Hook::Release, Hook::Click, Hook::Update,
                                           Hook::SequenceStep, Hook::Destroy),
                         HookName);

TEST(EngineTest, SceneLoadOutsideAFrameIsImmediate) {
    Engine engine;
    engine.RegisterScene("A", [](Engine&, Node& root) { root.AddChild("fromA"); });
    engine.LoadSceneNow("A");
    EXPECT_EQ(engine.sceneName(), "A");
    EXPECT_NE(engine.Find("fromA"), nullptr);
}

}  // namespace
}  // namespace hd

namespace hd {
namespace {

// The rules of the frame for objects outside the active hierarchy: no Start, no Update,
// and no visit at all, whether the object, a parent or the behaviour itself is off.
struct HiddenCase {
    const char* name;
    // Hides the object holding `b` (under `parent`) in some way.
    std::function<void(Node& parent, Node& object, Behaviour& b)> hide;
    std::function<void(Node& parent, Node& object, Behaviour& b)> show;
};

void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class HiddenObject : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenObject, GetsNoStartNoUpdateAndNoVisitUntilShown) {
    std::vector<std::string> log;
    Engine engine;
    Node& parent = engine.sceneRoot().AddChild("parent");
    Node& object = parent.AddChild("object");
    auto& b = object.AddComponent<Lifecycle>(&log);
    GetParam().hide(parent, object, b);
    for (int i = 0; i < 3; ++i) engine.Frame(1.f / 60);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine.BehavioursToVisit(), 0u);
    GetParam().show(parent, object, b);
    engine.Frame(1.f / 60);
    engine.Frame(1.f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "update"}));
    // Hidden again after its start: updates stop, and it is not visited.
    GetParam().hide(parent, object, b);
    engine.Frame(1.f / 60);
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(engine.BehavioursToVisit(), 0u);
    GetParam().show(parent, object, b);
    engine.Frame(1.f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "update", "update", "update"}));  // no second Start
}

INSTANTIATE_TEST_SUITE_P(
    Engine, HiddenObject,
    ::testing::Values(HiddenCase{"ObjectInactive", [](Node&, Node& o, Behaviour&) { o.SetActive(false); },
                                 [](Node&, Node& o, Behaviour&) { o.SetActive(true); }},
                      HiddenCase{"ParentInactive", [](Node& p, Node&, Behaviour&) { p.SetActive(false); },
                                 [](Node& p, Node&, Behaviour&) { p.SetActive(true); }},
                      HiddenCase{"BehaviourDisabled", [](Node&, Node&, Behaviour& b) { b.SetEnabled(false); },
                                 [](Node&, Node&, Behaviour& b) { b.SetEnabled(true); }}),
    [](const ::testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.name); });

TEST(EngineTest, InactiveAndFinishedTweensAreNotVisited) {
    Engine engine;
    Node& hidden = engine.sceneRoot().AddChild("hidden");
    for (int i = 0; i < 100; ++i) hidden.AddChild("faded").AddComponent<TweenAlpha>();
    hidden.SetActive(false);
    auto& running = engine.sceneRoot().AddChild("running").AddComponent<TweenScale>();
    running.duration = 0.1f;
    running.to = {2.f, 2.f};
    engine.Frame(1.f / 60);
    EXPECT_EQ(engine.BehavioursToVisit(), 1u);  // the running tween only
    for (int i = 0; i < 10; ++i) engine.Frame(1.f / 60);
    ASSERT_TRUE(running.finished());
    EXPECT_EQ(running.node().localScale.x, 2.f);
    EXPECT_EQ(engine.BehavioursToVisit(), 0u);
    // Played again, it is visited again and runs to its end.
    running.ResetToBeginning();
    EXPECT_EQ(running.node().localScale.x, 1.f);
    engine.Frame(1.f / 60);
    EXPECT_EQ(engine.BehavioursToVisit(), 1u);
    EXPECT_GT(running.node().localScale.x, 1.f);
    // The hidden tweens run once shown.
    hidden.SetActive(true);
    engine.Frame(1.f / 60);
    EXPECT_EQ(engine.BehavioursToVisit(), 101u);
}

}  // namespace
}  // namespace hd
