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

// How each step object looks: the size of its blocking panel's opening and where its text
// box stands. Whether it has a click area (a step moved on by a tap) or a blocking panel
// (a step that opens the way to something) is the step's own (match_ui/tutorial_script.h).
struct StepLayout {
    TutorialStep step;
    Vec2 opening;
    float boxY;
};

constexpr float kUpper = 380.f;   // over the opponent's side
constexpr float kLower = -300.f;  // over the lower panel
constexpr float kMiddle = 300.f;

constexpr StepLayout kStepLayouts[] = {
    {TutorialStep::Welcome, {}, kMiddle},
    {TutorialStep::PreparationTime, {}, kMiddle},
    {TutorialStep::Exchanges, {}, kMiddle},
    {TutorialStep::StageWinner, {}, kMiddle},
    {TutorialStep::BuyCards, {700.f, 220.f}, kUpper},
    {TutorialStep::Bench, {}, kUpper},
    {TutorialStep::CloseStore, {104.f, 80.f}, kUpper},
    {TutorialStep::PairOnGrid, {700.f, 110.f}, kUpper},
    {TutorialStep::Combine, {170.f, 66.f}, kUpper},
    {TutorialStep::SellMode, {104.f, 80.f}, kUpper},
    {TutorialStep::SellCard, {90.f, 120.f}, kUpper},
    {TutorialStep::CombineAgain, {170.f, 66.f}, kUpper},
    {TutorialStep::HandList, {74.f, 54.f}, kLower},
    {TutorialStep::FillHand, {720.f, 585.f}, kUpper},
    {TutorialStep::WaitForBattle, {120.f, 70.f}, kLower},
    {TutorialStep::PickBattleCard, {720.f, 150.f}, kLower},
    {TutorialStep::StageOver, {}, kUpper},
    {TutorialStep::Income, {}, kUpper},
    {TutorialStep::BuyExperience, {}, kUpper},
};
static_assert(std::size(kStepLayouts) == kTutorialSteps, "one layout per step");

constexpr bool LayoutsInStepOrder() {
    for (int i = 0; i < kTutorialSteps; ++i)
        if (static_cast<int>(kStepLayouts[i].step) != i) return false;
    return true;
}
static_assert(LayoutsInStepOrder(), "the layouts stand in step order");

Node& BuildStep(Node& root, const StepLayout& layout, Tutorials& tutorial) {
    const TutorialStepInfo& info = TutorialStepOf(layout.step);
    Node& step = root.AddChild("Step_" + std::to_string(static_cast<int>(layout.step)));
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

    // A step that opens the way to something blocks the rest; the card marked for sale
    // gets its opening where the card stands.
    if (info.opening || info.mark == TutorialMark::SaleCard) {
        Node& panel = step.AddChild("DisablePanel");
        for (const char* side : {"Top", "Bottom", "Left", "Right"})
            AddSprite(panel, side, "white", {0.f, 0.f}, {0.f, 0.f}, kPanelDepth, Color{0.f, 0.f, 0.f, 0.45f});
        panel.SetActive(false);
        parts.DisablePanel = &panel;
        parts.opening = layout.opening;
    }
    if (info.movesOn == TutorialTrigger::Tap) {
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
        for (const StepLayout& layout : kStepLayouts) tutorial.ProgressObject.push_back(&BuildStep(root, layout, tutorial));
        Node& skip = AddButton(root, "btn_Skip", "btn_Gray", ">>", {-310.f, 545.f}, {80.f, 48.f}, kSkipDepth);
        skip.AddComponent<TutorialSkip>();
        skip.SetActive(false);
        tutorial.btn_Skip = &skip;
        return root;
    });
}

}  // namespace hd
