// Scene objects: deferred destroy, weak references, enable callbacks, world transforms,
// deferred scene loads and finding behaviours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/widgets.h"

namespace hd {
namespace {

struct NodeLifecycle : Behaviour {
    std::vector<std::string>* log;
    explicit NodeLifecycle(std::vector<std::string>* l) : log(l) {}
    void Start() override { log->push_back(node().name + " start"); }
    void Update(float) override { log->push_back(node().name + " update"); }
    void OnEnable() override { log->push_back(node().name + " enable"); }
    void OnDisable() override { log->push_back(node().name + " disable"); }
    void OnDestroy() override { log->push_back(node().name + " destroy"); }
};

// A behaviour is found by what it is: its own type (compared without a cast for a final
// type) or any base class, the first one in the order added; in the subtree, the object
// itself before its children, depth first.
TEST(NodeTest, GetComponentFindsTheFirstBehaviourOfAType) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still reports
    Engine engine;
    Node& root = engine.sceneRoot().AddChild("root");
    auto& sprite = root.AddComponent<Sprite>();
    auto& label = root.AddComponent<Label>();
    auto& fade = root.AddComponent<TweenAlpha>();
    Node& child = root.AddChild("child");
    auto& childLabel = child.AddComponent<Label>();
    auto& panel = child.AddComponent<Panel>();
    auto& lifecycle = child.AddComponent<Lifecycle>(&log);

    EXPECT_EQ(root.GetComponent<Label>(), &label);
    EXPECT_EQ(root.GetComponent<Sprite>(), &sprite);
    EXPECT_EQ(root.GetComponent<Widget>(), &sprite) << "a base class: the first widget";
    EXPECT_EQ(root.GetComponent<Tween>(), &fade);
    EXPECT_EQ(root.GetComponent<TweenAlpha>(), &fade);
    EXPECT_EQ(root.GetComponent<TweenScale>(), nullptr);
    EXPECT_EQ(root.GetComponent<Panel>(), nullptr);
    EXPECT_EQ(root.GetComponent<Behaviour>(), &sprite);
    EXPECT_EQ(child.GetComponent<Lifecycle>(), &lifecycle) << "a type that is not final";
    EXPECT_EQ(child.GetComponent<Widget>(), &childLabel);
    EXPECT_EQ(root.GetComponentInChildren<Label>(), &label) << "the object itself first";
    EXPECT_EQ(root.GetComponentInChildren<Panel>(), &panel);
    EXPECT_EQ(root.GetComponentInChildren<Lifecycle>(), &lifecycle);
    EXPECT_EQ(child.GetComponentInChildren<Sprite>(), nullptr);
}

TEST(NodeTest, DestroyIsDeferredToTheEndOfTheFrame) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still reports
    Engine engine;
    Node& parent = engine.sceneRoot().AddChild("parent");
    Node& child = parent.AddChild("child");
    child.AddComponent<NodeLifecycle>(&log);
    WeakRef<Node> ref(&child);

    struct Killer : Behaviour {
        Node* target;
        explicit Killer(Node* t) : target(t) {}
        void Update(float) override {
            target->Destroy();
            // Still a valid object for the rest of the frame.
            EXPECT_EQ(target->name, "parent");
        }
    };
    engine.sceneRoot().AddChild("killer").AddComponent<Killer>(&parent);
    engine.Frame(0.016f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine.sceneRoot().Find("parent"), nullptr);
    EXPECT_EQ(log.back(), "child destroy");
}

TEST(NodeTest, EnableCallbacksFollowTheActiveHierarchy) {
    std::vector<std::string> log;  // outlives the engine, whose teardown still reports
    Engine engine;
    Node& parent = engine.sceneRoot().AddChild("p");
    Node& child = parent.AddChild("c");
    child.AddComponent<NodeLifecycle>(&log);
    EXPECT_EQ(log, (std::vector<std::string>{"c enable"}));
    parent.SetActive(false);
    child.SetActive(false);  // no change while the parent hides it
    parent.SetActive(true);
    child.SetActive(true);
    EXPECT_EQ(log, (std::vector<std::string>{"c enable", "c disable", "c enable"}));
    engine.Frame(0.016f);
    EXPECT_EQ(log.back(), "c update");
    EXPECT_EQ(log[log.size() - 2], "c start");
}

TEST(NodeTest, WorldTransformComposesParents) {
    Engine engine;
    Node& a = engine.sceneRoot().AddChild("a");
    a.localPosition = {100, 0};
    a.localRotation = 90.f;
    a.localScale = {2, 2};
    Node& b = a.AddChild("b");
    b.localPosition = {10, 0};
    // Scale, then rotation, then position: (10, 0) becomes (20, 0), turns by 90 degrees to (0, 20)
    // and moves to (100, 20).
    Vec2 w = b.WorldPosition();
    EXPECT_NEAR(w.x, 100.f, 1e-4);
    EXPECT_NEAR(w.y, 20.f, 1e-4);
    // Goes back through the parent's transform, which here gives b the local position (0, 50).
    b.SetWorldPosition({0, 0});
    EXPECT_NEAR(b.WorldPosition().x, 0.f, 1e-4);
    EXPECT_NEAR(b.WorldPosition().y, 0.f, 1e-4);
}

TEST(NodeTest, SceneLoadIsDeferredAndKeepsPersistentObjects) {
    Engine engine;
    int builds = 0;
    engine.RegisterScene("A", [&](Engine&, Node& root) {
        ++builds;
        root.AddChild("fromA");
    });
    engine.RegisterScene("B", [&](Engine&, Node& root) { root.AddChild("fromB"); });
    // Switches at once, unlike LoadScene, so the keeper below is added to scene A.
    engine.LoadSceneNow("A");
    Node& keeper = engine.sceneRoot().AddChild("keeper");
    engine.DontDestroyOnLoad(keeper);
    engine.LoadScene("B");
    EXPECT_EQ(engine.sceneName(), "A");  // not before the frame ends
    engine.Frame(0.016f);
    EXPECT_EQ(engine.sceneName(), "B");
    EXPECT_EQ(engine.Find("fromA"), nullptr);
    EXPECT_NE(engine.Find("fromB"), nullptr);
    EXPECT_NE(engine.Find("keeper"), nullptr);
    // An unknown name is logged during the call itself, without waiting for a frame.
    engine.LoadScene("nope");
    EXPECT_TRUE(engine.log().Contains("unknown scene"));
    // Scene A was built by the first load alone.
    EXPECT_EQ(builds, 1);
}

}  // namespace
}  // namespace hd
