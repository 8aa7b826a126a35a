// Pointer input: hit order, click versus drag, press delivery and destroyed targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/widgets.h"

namespace hd {
namespace {

// Writes the presses, releases and clicks its node receives to a shared log as "name down", "name
// up" and "name click". The tests compare that log as a whole, so a missing, extra or misplaced
// call fails them.
struct Probe : Behaviour {
    std::vector<std::string>* log;
    explicit Probe(std::vector<std::string>* l) : log(l) {}
    void OnPress(bool down) override { log->push_back(node().name + (down ? " down" : " up")); }
    void OnClick() override { log->push_back(node().name + " click"); }
};

class InputTest : public ::testing::Test {
protected:
    Engine engine;
    std::vector<std::string> events;

    // Adds a node that can be hit and reports to events. The position is relative to the parent,
    // the collider is centred on the node, and the sprite's depth ranks it among overlapping
    // boxes.
    Node& Box(const std::string& name, Vec2 pos, Vec2 size, int depth, Node* parent = nullptr) {
        Node& n = (parent ? *parent : engine.sceneRoot()).AddChild(name);
        n.localPosition = pos;
        n.collider = BoxCollider{{0.f, 0.f}, size};
        n.AddComponent<Sprite>().depth = depth;
        n.AddComponent<Probe>(&events);
        return n;
    }
    // Asks the hit test directly, without pointer events or a frame. The frontmost node comes
    // first.
    std::vector<std::string> HitNames(Vec2 p) {
        std::vector<Node*> roots, hits;
        engine.RootsForInput(roots);
        Input::HitTest(roots, p, hits);
        std::vector<std::string> names;
        for (Node* n : hits) names.push_back(n->name);
        return names;
    }
    // Press, move and release all reach the engine within one frame.
    void Tap(Vec2 down, Vec2 up) {
        engine.input().PointerDown(down);
        engine.input().PointerMove(up);
        engine.input().PointerUp(up);
        engine.Frame(1.f / 60);
    }
};

TEST_F(InputTest, HitTestOrdersByDepthThenTreeOrder) {
    Box("low", {0, 0}, {200, 200}, 1);
    Box("high", {0, 0}, {100, 100}, 5);
    Box("low-later", {0, 0}, {200, 200}, 1);
    // Depth 5 wins; of the two boxes at depth 1, the one added later lies in front.
    EXPECT_EQ(HitNames({0, 0}), (std::vector<std::string>{"high", "low-later", "low"}));
    // x = 80 is outside "high", which ends at 50, but inside the wider boxes, which end at 100.
    EXPECT_EQ(HitNames({80, 0}), (std::vector<std::string>{"low-later", "low"}));
    EXPECT_TRUE(HitNames({500, 0}).empty());
}

TEST_F(InputTest, HitTestFollowsParentTransformAndSkipsInactive) {
    Node& parent = engine.sceneRoot().AddChild("parent");
    parent.localPosition = {300, 300};
    parent.localScale = {2, 2};
    Node& child = Box("child", {10, 0}, {20, 20}, 1, &parent);
    // The parent's scale doubles the child's offset and size: the centre is at 300 + 2 * 10 = 320
    // and the box runs from 300 to 340. So 339 hits and 345 misses.
    EXPECT_EQ(HitNames({320, 300}), (std::vector<std::string>{"child"}));
    EXPECT_EQ(HitNames({339, 300}), (std::vector<std::string>{"child"}));  // box is 40 wide in canvas
    EXPECT_TRUE(HitNames({345, 300}).empty());
    parent.SetActive(false);
    EXPECT_TRUE(HitNames({320, 300}).empty());
    (void)child;
}

TEST_F(InputTest, ClickNeedsPressAndReleaseOnOneObjectWithoutDrag) {
    Box("a", {0, 0}, {100, 100}, 1);
    Box("b", {300, 0}, {100, 100}, 1);
    Tap({0, 0}, {5, 5});  // small jitter is still a click
    EXPECT_EQ(events, (std::vector<std::string>{"a down", "a up", "a click"}));

    events.clear();
    Tap({0, 0}, {300, 0});  // released over another object: no click, release goes to the pressed one
    EXPECT_EQ(events, (std::vector<std::string>{"a down", "a up"}));

    events.clear();
    engine.input().PointerDown({0, 0});
    // Once the pointer has gone this far the click is lost, even though press and release are at
    // the same point.
    engine.input().PointerMove({40, 0});  // a real drag ...
    engine.input().PointerMove({0, 0});   // ... back onto the object
    engine.input().PointerUp({0, 0});
    engine.Frame(1.f / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"a down", "a up"}));
}

TEST_F(InputTest, ReleaseAfterPressedObjectIsDestroyedTouchesNothing) {
    Node& a = Box("a", {0, 0}, {100, 100}, 1);
    engine.input().PointerDown({0, 0});
    engine.Frame(1.f / 60);
    a.Destroy();
    // Destruction waits for the end of a frame, so this one removes the pressed node before the
    // release arrives. The reference a must not be used from here on.
    engine.Frame(1.f / 60);
    engine.input().PointerUp({0, 0});
    engine.Frame(1.f / 60);
    EXPECT_EQ(events, (std::vector<std::string>{"a down"}));
    EXPECT_EQ(engine.input().PressedObject(), nullptr);
}

}  // namespace
}  // namespace hd
