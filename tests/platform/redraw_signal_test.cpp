// What lets a front-end skip unchanged frames and idle between them: the render list's
// fingerprint changes with everything drawn and stays put while nothing changes, and the
// engine tells how long it has nothing to do on its own (tweens, animations, sequences).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "platform/animator.h"
#include "platform/engine.h"
#include "platform/render_list.h"
#include "platform/tween.h"
#include "platform/widgets.h"

namespace hd {
namespace {

// Builds small scenes in a fresh Engine and compares one number read back from the platform code.
// For the fingerprint tests, Scene sets up a fixed picture; a case changes one thing about it, and
// the render list is rebuilt from the engine's roots to see whether the number moved. The
// SecondsUntilDue tests attach a tween, an animator or a Waiter instead and read the idle time.
// One frame normally runs before the reading, so that components have started; the pending scene
// load is read without one.
struct Scene {
    Engine engine;
    Node* card;
    Sprite* sprite;
    Label* label;
    Panel* panel;
    Scene() {
        Node& box = engine.sceneRoot().AddChild("box");
        panel = &box.AddComponent<Panel>();
        card = &box.AddChild("card");
        card->localPosition = {10.f, 20.f};
        sprite = &card->AddComponent<Sprite>();
        sprite->SetSprite("card_bg");
        sprite->size = {120.f, 168.f};
        // The sprite sits at depth 1 and the label at 2, so the "in front" case, which sets 3,
        // swaps their order instead of merely changing a number.
        sprite->depth = 1;
        label = &box.AddChild("count").AddComponent<Label>();
        label->SetText("3");
        label->depth = 2;
    }
    // Collects the roots and fills a new RenderList on every call, so no state carries over from
    // an earlier reading and two results differ only if the scene does.
    std::uint64_t Fingerprint() {
        std::vector<Node*> roots;
        engine.RootsForInput(roots);
        RenderList list;
        list.Build(roots);
        return list.Fingerprint();
    }
};

TEST(RedrawSignal, FingerprintChangesWithEverythingDrawn) {
    struct Case {
        const char* name;
        std::function<void(Scene&)> change;
    };
    const Case cases[] = {
        {"moved", [](Scene& s) { s.card->localPosition.x += 0.5f; }},
        {"scaled", [](Scene& s) { s.card->localScale = {1.1f, 1.1f}; }},
        {"turned", [](Scene& s) { s.card->localRotation = 3.f; }},
        {"hidden", [](Scene& s) { s.card->SetActive(false); }},
        {"tinted", [](Scene& s) { s.sprite->color.g = 0.5f; }},
        {"faded", [](Scene& s) { s.sprite->SetAlpha(0.5f); }},
        {"panel faded", [](Scene& s) { s.panel->alpha = 0.7f; }},
        {"panel clips", [](Scene& s) {
             // The sprite is 120 by 168, so an area of 100 by 100 cuts it wherever it is anchored.
             s.panel->clip = true;
             s.panel->clipRect = {{0.f, 0.f}, {100.f, 100.f}};
         }},
        {"filled", [](Scene& s) { s.sprite->fillAmount = 0.4f; }},
        {"other picture", [](Scene& s) { s.sprite->SetSprite("card_border"); }},
        {"resized", [](Scene& s) { s.sprite->size.x = 121.f; }},
        {"switched off", [](Scene& s) { s.sprite->SetEnabled(false); }},
        {"in front", [](Scene& s) { s.sprite->depth = 3; }},
        {"new text", [](Scene& s) { s.label->SetText("2"); }},
        {"text colour", [](Scene& s) { s.label->color = Color::FromRgb24(0xFFD24A); }},
        {"font size", [](Scene& s) { s.label->fontSize = 40; }},
        {"font", [](Scene& s) { s.label->font = "Fonts/Font_Kr"; }},
        {"outline", [](Scene& s) { s.label->outline = true; }},
        {"alignment", [](Scene& s) { s.label->align = TextAlign::Left; }},
        {"fitted", [](Scene& s) { s.label->shrinkToFit = true; }},
        {"new widget", [](Scene& s) { s.engine.sceneRoot().AddChild("coin").AddComponent<Sprite>().SetSprite("Coin"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene per case keeps changes from adding up, so a case cannot pass because of the
        // one before it.
        Scene s;
        s.engine.Frame(1.f / 60);
        const std::uint64_t before = s.Fingerprint();
        // A second frame with no change catches a fingerprint that takes in the time or the frame
        // number.
        s.engine.Frame(1.f / 60);
        EXPECT_EQ(s.Fingerprint(), before) << "nothing changed";
        c.change(s);
        // No frame runs after the change, so the list has to pick it up from the nodes and widgets
        // while it is built.
        EXPECT_NE(s.Fingerprint(), before);
    }
}

TEST(RedrawSignal, ALabelOfTheSameTextInAnotherWidgetIsANewPicture) {
    // A new label may take a destroyed one's place in memory, text revision and all.
    Scene s;
    s.engine.Frame(1.f / 60);
    const std::uint64_t before = s.Fingerprint();
    Node& owner = s.label->node();
    // The parent is fetched before Destroy because the replacement has to hang under the same
    // node.
    Node* parent = owner.parent();
    owner.Destroy();
    s.engine.Frame(1.f / 60);
    Label& again = parent->AddChild("count").AddComponent<Label>();
    // Name, parent, depth and the single SetText call match the first label, and the text is "9"
    // instead of "3". A fingerprint made of the label's address and text revision alone could miss
    // that.
    again.SetText("9");
    again.depth = 2;
    EXPECT_NE(s.Fingerprint(), before);
}

// Starts a sequence on its first frame.
struct Waiter : Behaviour {
    // A factory and not a ready Sequence: the coroutine is only created in Start, once the
    // component belongs to a node.
    std::function<Sequence()> make;
    explicit Waiter(std::function<Sequence()> m) : make(std::move(m)) {}
    void Start() override { StartSequence(make()); }
    void Update(float) override {}
};

// The parameter is taken by value, so it is copied into the coroutine's own frame and outlives the
// call.
Sequence WaitSeconds(float s) { co_await Seconds{s}; }
Sequence WaitFrames() {
    for (;;) co_await NextFrame{};
}

constexpr double kNever = std::numeric_limits<double>::infinity();

TEST(RedrawSignal, EngineTellsWhenItNextHasWorkOfItsOwn) {
    struct Case {
        const char* name;
        std::function<void(Engine&)> build;
        double due;  // seconds after the first frame
        // Waits count game time while due is in real time: a wait of 2 s at scale 2 is due after 2
        // / 2 = 1 s, and at scale 0 it is never due.
        float timeScale = 1.f;
    };
    const Case cases[] = {
        {"an idle scene", [](Engine& e) { e.sceneRoot().AddChild("still").AddComponent<Sprite>(); }, kNever},
        {"a timed wait", [](Engine& e) { e.sceneRoot().AddChild("w").AddComponent<Waiter>([] { return WaitSeconds(2.f); }); }, 2.0},
        {"a timed wait, fast time",
         [](Engine& e) { e.sceneRoot().AddChild("w").AddComponent<Waiter>([] { return WaitSeconds(2.f); }); }, 1.0, 2.f},
        {"a timed wait, time stopped",
         [](Engine& e) { e.sceneRoot().AddChild("w").AddComponent<Waiter>([] { return WaitSeconds(2.f); }); }, kNever, 0.f},
        {"a frame wait", [](Engine& e) { e.sceneRoot().AddChild("w").AddComponent<Waiter>(WaitFrames); }, 0.0},
        {"a running tween",
         [](Engine& e) {
             auto& t = e.sceneRoot().AddChild("t").AddComponent<TweenPosition>();
             t.to = {100.f, 0.f};
         },
         0.0},
        {"a tween in its delay",
         [](Engine& e) {
             auto& t = e.sceneRoot().AddChild("t").AddComponent<TweenAlpha>();
             // Expected is 0 and not 5: a tween in its delay counts as running, so the engine
             // still wants every frame.
             t.delay = 5.f;
         },
         0.0},
        {"a looping animation",
         [](Engine& e) {
             auto& a = e.sceneRoot().AddChild("a").AddComponent<Animator>();
             a.AddState("spin", {1.f, true, {}, {}, ""});
             a.Play("spin");
         },
         0.0},
        {"an animation that has ended",
         [](Engine& e) {
             auto& a = e.sceneRoot().AddChild("a").AddComponent<Animator>();
             // The state lasts 0.001 s and does not loop, so the one frame of about 0.0167 s takes
             // it past its end before the check.
             a.AddState("pop", {0.001f, false, {}, {}, ""});
             a.Play("pop");
         },
         kNever},
        {"a scene to load",
         [](Engine& e) {
             e.RegisterScene("next", [](Engine&, Node&) {});
             e.LoadScene("next");
         },
         0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        engine.timeScale = c.timeScale;
        c.build(engine);
        // The load has to be read while it is still pending. The name is wrapped in a string_view
        // because == on two char pointers would compare addresses.
        if (std::string_view(c.name) != "a scene to load") engine.Frame(1.f / 60);
        // Infinity is compared exactly, since the difference of two infinities is NaN. The
        // tolerance of 0.001 for the others is smaller than one frame, so a wait shortened by the
        // starting frame would show.
        if (c.due == kNever) EXPECT_EQ(engine.SecondsUntilDue(), kNever);
        else EXPECT_NEAR(engine.SecondsUntilDue(), c.due, 1e-3);
    }
}

TEST(RedrawSignal, ATweenThatFinishedLeavesTheEngineIdle) {
    Engine engine;
    auto& t = engine.sceneRoot().AddChild("t").AddComponent<TweenScale>();
    t.duration = 0.1f;
    t.to = {2.f, 2.f};
    engine.Frame(1.f / 60);
    EXPECT_EQ(engine.SecondsUntilDue(), 0.0);
    // With the frame above this makes 11 frames, about 0.18 s against a duration of 0.1 s, so
    // rounding cannot leave the tween unfinished.
    for (int i = 0; i < 10; ++i) engine.Frame(1.f / 60);
    EXPECT_TRUE(t.finished());
    EXPECT_EQ(engine.SecondsUntilDue(), kNever);
}

}  // namespace
}  // namespace hd
