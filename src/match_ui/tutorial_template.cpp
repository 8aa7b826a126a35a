#include "match_ui/tutorial_template.h"

#include <string>

#include "match_ui/tutorials.h"
#include "match_ui/ui_builders.h"
#include "platform/tween.h"
#include "platform/widgets.h"

namespace hd {

namespace {

// Above the cards, below the popups (the combination list among them).
constexpr int kPanelDepth = 90000;
constexpr int kBoxDepth = 90010;
constexpr int kIndicatorDepth = 90030;
constexpr int kClickerDepth = 90040;
constexpr int kSkipDepth = 90050;

// What each step object holds: a click area (the step waits for a click) or a blocking
// panel with an opening of this size, and where its text box stands.
struct StepLayout {
    bool click;
    bool panel;
    Vec2 opening;
    float boxY;
};

constexpr float kUpper = 380.f;   // over the opponent's side
constexpr float kLower = -300.f;  // over the lower panel
constexpr float kMiddle = 300.f;

constexpr StepLayout kSteps[kTutorialSteps] = {
    {true, false, {}, kMiddle},                // 0 welcome
    {true, false, {}, kMiddle},                // 1
    {true, false, {}, kMiddle},                // 2
    {true, false, {}, kMiddle},                // 3
    {false, true, {700.f, 220.f}, kUpper},     // 4 buy from the store
    {true, false, {}, kUpper},                 // 5 the bench
    {false, true, {104.f, 80.f}, kUpper},      // 6 close the store
    {false, true, {700.f, 110.f}, kUpper},     // 7 the pair onto the merge grid
    {false, true, {170.f, 66.f}, kUpper},      // 8 combine
    {false, true, {104.f, 80.f}, kUpper},      // 9 sell mode
    {false, true, {90.f, 120.f}, kUpper},      // 10 sell the marked card
    {true, true, {170.f, 66.f}, kUpper},       // 11 combining again
    {false, true, {74.f, 54.f}, kLower},       // 12 the combination list
    {false, true, {720.f, 585.f}, kUpper},     // 13 fill the hand slots
    {false, true, {120.f, 70.f}, kLower},      // 14 wait for the timer
    {false, true, {720.f, 150.f}, kLower},     // 15 choose a card in battle
    {true, false, {}, kUpper},                 // 16 the stage's end
    {true, false, {}, kUpper},                 // 17 income
    {true, false, {}, kUpper},                 // 18 experience
};

Node& BuildStep(Node& root, int index, const StepLayout& layout, Tutorials& tutorial) {
    Node& step = root.AddChild("Step_" + std::to_string(index));
    auto& parts = step.AddComponent<TutorialProgress>();

    // The text box comes first: its appearance is the step's (see Tutorials::Begin).
    Sprite& box = AddSprite(step, "Box", "panel", {0.f, layout.boxY}, {660.f, 190.f}, kBoxDepth,
                            Color{0.f, 0.f, 0.f, 0.85f});
    auto& appear = box.node().AddComponent<TweenScale>();
    appear.from = {0.85f, 0.85f};
    appear.to = {1.f, 1.f};
    appear.duration = 0.3f;
    Label& text = AddLabel(box.node(), "txt_TutorialText", "", {0.f, 0.f}, 26, kBoxDepth + 1);
    text.size = {620.f, 170.f};
    text.outline = true;
    tutorial.txt_TutorialText.push_back(&text);

    if (layout.panel) {
        Node& panel = step.AddChild("DisablePanel");
        for (const char* side : {"Top", "Bottom", "Left", "Right"})
            AddSprite(panel, side, "white", {0.f, 0.f}, {0.f, 0.f}, kPanelDepth, Color{0.f, 0.f, 0.f, 0.45f});
        panel.SetActive(false);
        parts.DisablePanel = &panel;
        parts.opening = layout.opening;
    }
    if (layout.click) {
        // Invisible, over the whole screen: any tap is the click.
        Sprite& area = AddSprite(step, "Clicker", "white", {0.f, 0.f}, {720.f, 1280.f}, kClickerDepth,
                                 Color{0.f, 0.f, 0.f, 0.f});
        area.node().collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};
        area.node().AddComponent<TutorialClick>();
        parts.Clicker = &area.node();
    }
    for (int i = 0; i < 3; ++i) {
        Node& indicator = step.AddChild("Indicator_" + std::to_string(i));
        // The arrow points down at the indicator's position.
        AddSprite(indicator, "Arrow", "arrow", {0.f, 50.f}, {56.f, 56.f}, kIndicatorDepth);
        indicator.SetActive(false);
        parts.Indicator.push_back(&indicator);
    }
    step.SetActive(false);
    return step;
}

}  // namespace

void RegisterTutorialTemplate(Templates& templates) {
    templates.Register(kTutorialTemplate, [](Node& parent) -> Node& {
        Node& root = parent.AddChild("Tutorials");
        auto& tutorial = root.AddComponent<Tutorials>();
        for (int i = 0; i < kTutorialSteps; ++i)
            tutorial.ProgressObject.push_back(&BuildStep(root, i, kSteps[i], tutorial));
        Node& skip = AddButton(root, "btn_Skip", "btn_Gray", ">>", {-310.f, 545.f}, {80.f, 48.f}, kSkipDepth);
        skip.AddComponent<TutorialSkip>();
        skip.SetActive(false);
        tutorial.btn_Skip = &skip;
        return root;
    });
}

}  // namespace hd
