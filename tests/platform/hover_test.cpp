// Hover: what a resting mouse points at, the tooltip's delay, size and place on the
// screen, the highlight, and that none of it takes a press or shows without a mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/hover.h"
#include "platform/render_list.h"
#include "platform/widgets.h"

namespace hd {
namespace {

struct ClickCount : Behaviour {
    int clicks = 0;
    void OnClick() override { ++clicks; }
};

class HoverTest : public ::testing::Test {
protected:
    static constexpr float kDt = 1.f / 60.f;
    Engine engine;
    HoverView* view = nullptr;

    void SetUp() override {
        Node& n = engine.sceneRoot().AddChild("HoverView");
        Node& frame = n.AddChild("Highlight");
        Node& tip = n.AddChild("Tooltip");
        auto& v = n.AddComponent<HoverView>();
        v.highlight = &frame.AddComponent<Sprite>();
        v.tip = &tip;
        v.tipBack = &tip.AddComponent<Sprite>();
        v.tipText = &tip.AddChild("Text").AddComponent<Label>();
        v.tipText->fontSize = 18;
        view = &v;
    }
    // A button: a collider, a click counter and a tooltip.
    Node& Button(const std::string& name, Vec2 pos, Vec2 size, int depth, const std::string& text) {
        Node& n = engine.sceneRoot().AddChild(name);
        n.localPosition = pos;
        n.collider = BoxCollider{{0.f, 0.f}, size};
        n.AddComponent<Sprite>().depth = depth;
        n.AddComponent<ClickCount>();
        auto& info = n.AddComponent<HoverInfo>();
        info.highlight = true;
        info.text = [text](const Node&) { return text; };
        return n;
    }
    // A label that takes no press but explains itself over an area of its own.
    Node& Number(const std::string& name, Vec2 pos, Vec2 size, int depth, const std::string& text) {
        Node& n = engine.sceneRoot().AddChild(name);
        n.localPosition = pos;
        n.AddComponent<Label>().depth = depth;
        auto& info = n.AddComponent<HoverInfo>();
        info.area = Rect{{0.f, 0.f}, size};
        info.text = [text](const Node&) { return text; };
        return n;
    }
    void Run(float seconds) {
        for (float t = 0.f; t < seconds; t += kDt) engine.Frame(kDt);
    }
    bool TipShown() const { return view->tip->activeSelf(); }
    bool Lit() const { return view->highlight->node().activeSelf(); }
};

TEST_F(HoverTest, TooltipShowsAfterTheMouseRestsAndGoesWithIt) {
    Button("refresh", {0.f, 0.f}, {100.f, 60.f}, 10, "Refresh: 2 gold");
    engine.input().MouseAt({10.f, 5.f});
    engine.Frame(kDt);
    EXPECT_TRUE(Lit()) << "the highlight shows at once";
    EXPECT_FALSE(TipShown());
    Run(HoverView::kShowAfterSeconds);
    ASSERT_TRUE(TipShown());
    EXPECT_EQ(view->tipText->text(), "Refresh: 2 gold");
    EXPECT_EQ(view->shownText(), "Refresh: 2 gold");

    engine.input().MouseAt({300.f, 300.f});  // off the button
    engine.Frame(kDt);
    EXPECT_FALSE(TipShown());
    EXPECT_FALSE(Lit());
    EXPECT_EQ(view->hovered(), nullptr);

    engine.input().MouseAt({0.f, 0.f});
    Run(1.f);
    ASSERT_TRUE(TipShown());
    engine.input().MouseGone();  // the mouse left the window
    engine.Frame(kDt);
    EXPECT_FALSE(TipShown());
    EXPECT_FALSE(Lit());
}

TEST_F(HoverTest, PressesAndTouchesShowNothing) {
    Node& button = Button("refresh", {0.f, 0.f}, {100.f, 60.f}, 10, "Refresh");
    // A finger, the bot, the monkey: presses without a mouse.
    for (int i = 0; i < 30; ++i) {
        engine.input().PointerDown({0.f, 0.f});
        engine.input().PointerUp({0.f, 0.f});
        engine.Frame(kDt);
        EXPECT_FALSE(TipShown());
        EXPECT_FALSE(Lit());
    }
    EXPECT_EQ(button.GetComponent<ClickCount>()->clicks, 30);
    // With a mouse, the tooltip goes while the button is held down.
    engine.input().MouseAt({0.f, 0.f});
    Run(1.f);
    ASSERT_TRUE(TipShown());
    engine.input().PointerDown({0.f, 0.f});
    engine.Frame(kDt);
    EXPECT_FALSE(TipShown());
    EXPECT_FALSE(Lit());
}

TEST_F(HoverTest, TooltipsTakeNoPressAndAnythingAboveHidesThem) {
    Node& button = Button("button", {0.f, 0.f}, {200.f, 100.f}, 10, "Button");
    Number("number", {0.f, 0.f}, {100.f, 40.f}, 20, "A number");
    // The number lies over the button: it explains itself, and a click still presses the button.
    engine.input().MouseAt({0.f, 0.f});
    Run(1.f);
    EXPECT_EQ(view->shownText(), "A number");
    EXPECT_FALSE(Lit()) << "a number takes no click";
    engine.input().PointerDown({0.f, 0.f});
    engine.input().PointerUp({0.f, 0.f});
    engine.Frame(kDt);
    EXPECT_EQ(button.GetComponent<ClickCount>()->clicks, 1);
    // Beside the number, the button's own tooltip.
    engine.input().MouseAt({80.f, 0.f});
    Run(1.f);
    EXPECT_EQ(view->shownText(), "Button");
    EXPECT_TRUE(Lit());
    // A veil of a popup above both: it takes the click, so neither explains itself.
    Node& veil = engine.sceneRoot().AddChild("veil");
    veil.collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};
    veil.AddComponent<Sprite>().depth = 100;
    for (Vec2 p : {Vec2{0.f, 0.f}, Vec2{80.f, 0.f}}) {
        engine.input().MouseAt(p);
        Run(1.f);
        EXPECT_FALSE(TipShown());
        EXPECT_FALSE(Lit());
    }
}

TEST_F(HoverTest, TheHighlightFramesTheObjectAndTheTextFollowsIt) {
    Node& parent = engine.sceneRoot().AddChild("panel");
    parent.localPosition = {100.f, -200.f};
    parent.localScale = {0.5f, 0.5f};
    int price = 3;
    Node& card = parent.AddChild("card");
    card.localPosition = {40.f, 0.f};
    card.collider = BoxCollider{{0.f, 0.f}, {150.f, 210.f}};
    card.AddComponent<Sprite>().depth = 5;
    auto& info = card.AddComponent<HoverInfo>();
    bool clickable = true;
    info.clickable = [&clickable](const Node&) { return clickable; };
    info.text = [&price](const Node&) { return "Price " + std::to_string(price); };
    engine.input().MouseAt({120.f, -200.f});
    Run(1.f);
    const Rect frame = WorldBox(view->highlight->node(), Rect{{0.f, 0.f}, view->highlight->size});
    EXPECT_FLOAT_EQ(frame.center.x, 120.f);
    EXPECT_FLOAT_EQ(frame.center.y, -200.f);
    EXPECT_GE(frame.size.x, 75.f);
    EXPECT_LE(frame.size.x, 85.f);
    EXPECT_EQ(view->shownText(), "Price 3");
    price = 4;  // the price changes under the resting mouse
    engine.Frame(kDt);
    EXPECT_EQ(view->tipText->text(), "Price 4");
    clickable = false;  // no longer takes clicks: no highlight, still a tooltip
    engine.Frame(kDt);
    EXPECT_FALSE(Lit());
    EXPECT_TRUE(TipShown());
}

// The window draws a frame only when the picture's fingerprint changes: every hover change
// must change it, and the mouse's leaving must give back the picture it started from.
TEST_F(HoverTest, EveryHoverChangeChangesThePicture) {
    Button("a", {-100.f, 0.f}, {100.f, 60.f}, 10, "A");
    Button("b", {100.f, 0.f}, {100.f, 60.f}, 10, "B");
    auto picture = [&] {
        std::vector<Node*> roots;
        engine.RootsForInput(roots);
        RenderList list;
        list.Build(roots);
        return list.Fingerprint();
    };
    engine.Frame(kDt);
    const std::uint64_t idle = picture();
    engine.input().MouseAt({-100.f, 0.f});
    engine.Frame(kDt);
    const std::uint64_t lit = picture();
    EXPECT_NE(lit, idle) << "the highlight";
    Run(1.f);
    const std::uint64_t tip = picture();
    EXPECT_NE(tip, lit) << "the tooltip";
    engine.input().MouseAt({100.f, 0.f});
    engine.Frame(kDt);
    EXPECT_NE(picture(), lit) << "the highlight moved to the other button";
    Run(1.f);
    EXPECT_NE(picture(), tip) << "the other tooltip";
    engine.input().MouseGone();
    engine.Frame(kDt);
    EXPECT_EQ(picture(), idle);
}

// Above a banner the scene is scaled down and raised: the highlight still frames the
// object and the tooltip stays inside the scene's part of the screen.
TEST_F(HoverTest, AboveABannerTheTooltipKeepsToTheScene) {
    engine.ReserveBottom(320.f);  // the scene: 0.75 of its size, above a 320-pixel strip
    Node& button = Button("corner", {320.f, -600.f}, {80.f, 60.f}, 10, "A corner button's tooltip, rather long");
    engine.input().MouseAt(button.WorldPosition());
    Run(1.f);
    ASSERT_TRUE(TipShown());
    const Rect target = WorldBox(button, Rect{{0.f, 0.f}, {80.f, 60.f}});
    const Rect frame = WorldBox(view->highlight->node(), Rect{{0.f, 0.f}, view->highlight->size});
    EXPECT_NEAR(frame.center.x, target.center.x, 0.01f);
    EXPECT_NEAR(frame.center.y, target.center.y, 0.01f);
    EXPECT_NEAR(frame.size.x, target.size.x + 6.f * 0.75f, 0.01f);
    const Rect tip = WorldBox(view->tipBack->node(), Rect{{0.f, 0.f}, view->tipBack->size});
    EXPECT_GE(tip.Left(), -270.f);
    EXPECT_LE(tip.Right(), 270.f);
    EXPECT_GE(tip.Bottom(), -320.f);
    EXPECT_LE(tip.Top(), 640.f);
    EXPECT_FALSE(tip.Contains(button.WorldPosition()));
}

TEST(TooltipPlace, StaysOnTheScreenBesideThePointer) {
    const Rect screen{{0.f, 0.f}, {720.f, 1280.f}};
    struct Case {
        Vec2 pointer;
        Vec2 size;
    };
    const Case cases[] = {
        {{0.f, 0.f}, {200.f, 80.f}},       // room everywhere
        {{350.f, 0.f}, {200.f, 80.f}},     // right edge
        {{-360.f, 0.f}, {200.f, 80.f}},    // left edge
        {{0.f, -630.f}, {200.f, 80.f}},    // bottom edge
        {{0.f, 640.f}, {200.f, 80.f}},     // top edge
        {{355.f, -635.f}, {350.f, 120.f}}, // bottom-right corner
        {{-355.f, 635.f}, {350.f, 120.f}}, // top-left corner
        {{300.f, 600.f}, {700.f, 100.f}},  // nearly as wide as the screen
        {{0.f, 0.f}, {900.f, 1400.f}},     // larger than the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pointer.x << "," << c.pointer.y << " " << c.size.x << "x" << c.size.y);
        const Rect tip{PlaceTooltip(c.pointer, c.size, screen), c.size};
        if (c.size.x <= 720.f && c.size.y <= 1280.f) {
            EXPECT_GE(tip.Left(), screen.Left());
            EXPECT_LE(tip.Right(), screen.Right());
            EXPECT_GE(tip.Bottom(), screen.Bottom());
            EXPECT_LE(tip.Top(), screen.Top());
        } else {
            EXPECT_FLOAT_EQ(tip.center.x, 0.f);
            EXPECT_FLOAT_EQ(tip.center.y, 0.f);
        }
        // Where it fits beside the pointer, it leaves the pointer's spot free.
        if (c.size.x < 300.f) {
            EXPECT_FALSE(tip.Contains(c.pointer));
        }
    }
}

TEST(TooltipSize, GrowsWithLinesAndWrapsAtTheWidth) {
    const Vec2 one = EstimateTextSize("Gold", 18, 330.f);
    const Vec2 two = EstimateTextSize("Gold\nPays for cards", 18, 330.f);
    EXPECT_GT(one.x, 0.f);
    EXPECT_GT(two.x, one.x);
    EXPECT_NEAR(two.y, 2.f * one.y, 1.f);
    // Markup is not drawn, so it takes no room.
    EXPECT_EQ(EstimateTextSize("[FF0000]Gold[-]", 18, 330.f).x, one.x);
    // Hangul is wider than Latin; a long line wraps at the width.
    EXPECT_GT(EstimateTextSize("\xea\xb3\xa8\xeb\x93\x9c\xea\xb3\xa8\xeb\x93\x9c", 18, 330.f).x,
              EstimateTextSize("Gold", 18, 330.f).x);
    const Vec2 longLine = EstimateTextSize(std::string(200, 'a'), 18, 330.f);
    EXPECT_FLOAT_EQ(longLine.x, 330.f);
    EXPECT_GE(longLine.y, 3.f * one.y);
    // A broken byte counts as a character and stops nothing.
    EXPECT_GT(EstimateTextSize("a\xff" "b", 18, 330.f).x, EstimateTextSize("ab", 18, 330.f).x);
}

}  // namespace
}  // namespace hd
