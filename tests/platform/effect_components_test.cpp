// Effects that end by themselves and the text shadow.
#include <gtest/gtest.h>

#include <functional>

#include "platform/animator.h"
#include "platform/effect_controller.h"
#include "platform/engine.h"
#include "platform/text_shadow.h"
#include "platform/tween.h"
#include "platform/tween_controller.h"
#include "platform/widgets.h"

namespace hd {
namespace {

void RunFor(Engine& e, float seconds) {
    for (float t = 0.f; t < seconds; t += 1.f / 60.f) e.Frame(1.f / 60.f);
}

struct LifetimeCase {
    const char* name;
    std::function<void(Node&)> build;
    float lifetime;
};

class EffectLifetime : public ::testing::TestWithParam<LifetimeCase> {};

// The effect plays for the length of what it shows, then switches itself off; shown again,
// it plays its whole length again.
TEST_P(EffectLifetime, SwitchesItselfOffWhenPlayed) {
    const LifetimeCase& k = GetParam();
    Engine engine;
    Node& fx = engine.sceneRoot().AddChild("fx");
    fx.SetActive(false);
    fx.AddComponent<Sprite>();
    k.build(fx);
    auto& controller = fx.AddComponent<EffectController>();
    fx.SetActive(true);
    EXPECT_FLOAT_EQ(controller.Lifetime(), k.lifetime);
    RunFor(engine, k.lifetime - 0.1f);
    EXPECT_TRUE(fx.activeSelf()) << "still playing";
    // Restarted (hidden and shown) just before its end: the wait begins anew.
    fx.SetActive(false);
    fx.SetActive(true);
    RunFor(engine, k.lifetime - 0.1f);
    EXPECT_TRUE(fx.activeSelf());
    RunFor(engine, 0.2f);
    EXPECT_FALSE(fx.activeSelf());
    EXPECT_FALSE(fx.pendingDestroy());
}

INSTANTIATE_TEST_SUITE_P(
    Effects, EffectLifetime,
    ::testing::Values(LifetimeCase{"animator",
                                   [](Node& n) {
                                       auto& a = n.AddComponent<Animator>();
                                       AnimationClip clip;
                                       clip.length = 0.7f;
                                       a.AddState("Boom", std::move(clip));
                                       a.Play("Boom");
                                       // An alpha tween beside an animator does not count.
                                       n.AddComponent<TweenAlpha>().duration = 3.f;
                                   },
                                   0.7f},
                      LifetimeCase{"delayed fade",
                                   [](Node& n) {
                                       auto& fade = n.AddComponent<TweenAlpha>();
                                       fade.delay = 0.4f;
                                       fade.duration = 0.5f;
                                       n.AddComponent<TweenController>();
                                   },
                                   0.9f},
                      LifetimeCase{"neither", [](Node&) {}, 0.f}),
    [](const auto& info) { return std::string(info.param.name) == "delayed fade" ? std::string("delayed_fade")
                                                                                : std::string(info.param.name); });

TEST(EffectController, DestroysItsObjectWhenAskedTo) {
    Engine engine;
    Node& fx = engine.sceneRoot().AddChild("fx");
    fx.SetActive(false);
    fx.AddComponent<TweenAlpha>().duration = 0.3f;
    fx.AddComponent<EffectController>().bDestroy = true;
    fx.SetActive(true);
    RunFor(engine, 0.5f);
    EXPECT_TRUE(engine.sceneRoot().children().empty());
}

// Switched off early by its owner, the effect's pending end must not touch it later (and
// must not switch off a later play before its time).
TEST(EffectController, AnEffectHiddenEarlyKeepsItsNextPlayWhole) {
    Engine engine;
    Node& fx = engine.sceneRoot().AddChild("fx");
    fx.SetActive(false);
    fx.AddComponent<TweenAlpha>().duration = 1.f;
    fx.AddComponent<EffectController>();
    fx.SetActive(true);
    RunFor(engine, 0.5f);
    fx.SetActive(false);
    RunFor(engine, 0.3f);
    fx.SetActive(true);
    RunFor(engine, 0.8f);
    EXPECT_TRUE(fx.activeSelf());
    RunFor(engine, 0.3f);
    EXPECT_FALSE(fx.activeSelf());
}

TEST(TextShadow, FollowsItsLabelBehindAndBelow) {
    Engine engine;
    Node& n = engine.sceneRoot().AddChild("title");
    auto& label = n.AddComponent<Label>();
    label.SetText("Stage 3");
    label.fontSize = 40;
    label.size = {300.f, 50.f};
    label.depth = 70;
    label.font = "Fonts/Font_En";
    label.outlineColor = Color{0.1f, 0.2f, 0.3f, 1.f};
    auto& shadowing = n.AddComponent<TextShadow>();
    engine.Frame(1.f / 60.f);
    const Label* shadow = shadowing.shadow();
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->node().parent(), &n);
    EXPECT_EQ(shadow->text(), "Stage 3");
    EXPECT_EQ(shadow->depth, 69) << "drawn behind";
    EXPECT_EQ(shadow->font, label.font);
    EXPECT_EQ(shadow->color, label.outlineColor);
    EXPECT_EQ(shadow->node().localPosition, (Vec2{0.f, -4.f}));

    // A change made after this frame's updates (by a timed sequence, say) keeps frames
    // coming until the shadow has caught up.
    label.SetText("Stage 4");
    label.fontSize = 20;
    label.color.a = 0.5f;
    EXPECT_TRUE(shadowing.Animating());
    engine.Frame(1.f / 60.f);
    EXPECT_FALSE(shadowing.Animating());
    EXPECT_EQ(shadow->text(), "Stage 4");
    EXPECT_EQ(shadow->fontSize, 20);
    EXPECT_FLOAT_EQ(shadow->color.a, 0.5f) << "fades with its label";
    EXPECT_EQ(shadow->node().localPosition, (Vec2{0.f, -2.f}));
}

}  // namespace
}  // namespace hd
