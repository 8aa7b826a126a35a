/*
 * Offers a hint while a preparation is running: it asks an advisory bot for its next move and lays
 * one or two frames over the places concerned. ShowHint starts a hint, and Update ends it when its
 * time is up, the stage changes or hints stop being available. Whether a hint is up is told by
 * shown_ alone; Hide clears it together with both frames, so the two can't drift apart. The
 * button's visibility follows Available from frame to frame.
 */
#include "match_ui/match_hint.h"

#include <vector>

#include "match_ui/game_engine.h"
#include "match_ui/tutorials.h"
#include "match_ui/ui_builders.h"
#include "platform/engine.h"
#include "platform/hover.h"
#include "platform/input.h"
#include "platform/widgets.h"
#include "services/app_context.h"
#include "services/sound_id.h"
#include "services/text_id.h"

namespace hd {

namespace {

constexpr int kFrameDepth = 95000;  // above the cards, below the popups
const Color kHintColour{0.35f, 0.9f, 1.f, 1.f};

class HintButton final : public Behaviour {
public:
    explicit HintButton(MatchHint& hint) : hint_(&hint) {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    void OnClick() override {
        AppContext::Of(engine()).PlaySound(SoundId::ButtonClick);
        if (MatchHint* h = hint_.get()) h->ShowHint();
    }

private:
    // Weak because the button hangs under the camera and not under the hint's own node. If the
    // hint is gone, a press still clicks but does nothing more.
    WeakRef<MatchHint> hint_;
};

// The root counts as being under itself.
bool Under(const Node* n, const Node& root) {
    for (; n; n = n->parent())
        if (n == &root) return true;
    return false;
}

}  // namespace

bool MatchHint::Available() const {
    const GameEngine* ge = GameEngine::Running(engine());
    if (!ge || !ge->state || !ge->state->bGameStart || ge->state->phase != MatchPhase::Preparation) return false;
    // A clock at 0 ends the offer even if the phase still reads Preparation.
    if (!ge->opponent_ready || ge->state->time <= 0.f) return false;
    return RunningTutorial(ge) == nullptr;
}

void MatchHint::Update(float) {
    const bool available = Available();
    if (button && button->activeSelf() != available) button->SetActive(available);
    if (!shown_) return;
    const GameEngine* ge = GameEngine::Running(engine());
    // Unscaled time, so a hint stays up for kShowSeconds of real time whatever the game speed.
    left_ -= engine().unscaledDeltaTime();
    if (!available || left_ <= 0.f || !ge || ge->state->stage != stage_) Hide();
}

bool MatchHint::ShowHint() {
    // Taking the old hint down first means a refused request leaves no stale frame, and a move
    // without a drag doesn't keep the previous target frame.
    Hide();
    if (!Available() || !advisor) return false;
    const std::optional<BotPlayer::Advice> advice = advisor->Advise();
    // Only a bot without a move gives the notice; a request made while hints are unavailable
    // returns false silently.
    if (!advice) {
        AppContext::Of(engine()).ShowNotice(AppContext::Of(engine()).Text(TextId::HintNothing));
        return false;
    }
    shown_ = advice;
    left_ = kShowSeconds;
    stage_ = GameEngine::Running(engine())->state->stage;
    if (fromFrame) Frame(*fromFrame, advice->from);
    // Advice without a drag is a plain press, so only its starting point is framed.
    if (toFrame && advice->drag) Frame(*toFrame, advice->to);
    return true;
}

// Around the topmost object a press at `at` would reach (its collider's box), else a
// card-sized box there.
void MatchHint::Frame(Sprite& frame, Vec2 at) {
    std::vector<Node*> roots, hits;
    engine().RootsForInput(roots);
    Input::HitTest(roots, at, hits);
    Vec2 centre = at, size{90.f, 124.f};
    for (const Node* hit : hits) {
        // The hint's own nodes are passed over, so a frame is never fitted to another frame. The
        // first remaining hit with a collider wins.
        if (!hit->collider || Under(hit, node())) continue;
        const Transform2D t = hit->WorldTransform();
        centre = t.Apply(hit->collider->center);
        size = {hit->collider->size.x * t.scale.x, hit->collider->size.y * t.scale.y};
        break;
    }
    const Transform2D parent = frame.node().parent() ? frame.node().parent()->WorldTransform() : Transform2D{};
    // World size is turned into the parent's units, then widened by 6 on each side. A box 40 wide
    // under a parent scaled 0.5 gives 40 / 0.5 + 12 = 92.
    frame.size = {size.x / parent.scale.x + 12.f, size.y / parent.scale.y + 12.f};
    frame.node().SetWorldPosition(centre);
    frame.node().SetActive(true);
}

// left_ and stage_ keep their old values; Update reads them only while shown_ is set.
void MatchHint::Hide() {
    shown_.reset();
    if (fromFrame) fromFrame->node().SetActive(false);
    if (toFrame) toFrame->node().SetActive(false);
}

MatchHint& BuildMatchHint(Engine& engine, Node& camera) {
    AppContext& context = AppContext::Of(engine);
    Node& holder = camera.AddChild("MatchHint");
    auto& hint = holder.AddComponent<MatchHint>();
    Node& advisorNode = holder.AddChild("HintAdvisor");
    auto& advisor = advisorNode.AddComponent<BotPlayer>(BotPlayer::kMaxLevel);
    advisor.advisory = true;
    hint.advisor = &advisor;
    for (const char* name : {"HintFrom", "HintTo"}) {
        Sprite& frame = AddSprite(holder, name, "card_border", {}, {100.f, 100.f}, kFrameDepth, kHintColour);
        frame.node().SetActive(false);
        (std::string_view(name) == "HintFrom" ? hint.fromFrame : hint.toFrame) = &frame;
    }
    // The button sits beside the hint's node, not on it: Update switches the button off and must
    // itself keep running to switch it on again.
    Node& button = AddButton(camera, "btn_Hint", "btn_Gray", context.Text(TextId::HintButton), {-222.f, 390.f},
                             {80.f, 40.f}, 300);
    button.AddComponent<HintButton>(hint);
    if (auto* hover = button.GetComponent<HoverInfo>())
        hover->text = [&engine](const Node&) { return AppContext::Of(engine).Text(TextId::HintTooltip); };
    button.SetActive(false);
    hint.button = &button;
    return hint;
}

}  // namespace hd
