/*
 * Builds a hidden strip with a line of text and plays it whenever it is activated: OnEnable starts
 * Play, which holds, fades and finally deactivates the node, ready for the next activation.
 */
#include "match/notice_banner.h"

#include "platform/engine.h"
#include "platform/widgets.h"

namespace hd {

void NoticeBanner::OnEnable() { StartSequence(Play()); }

Sequence NoticeBanner::Play() {
    auto* back = node().GetComponent<Sprite>();
    auto* label = node().GetComponentInChildren<Label>();
    auto alpha = [&](float a) {
        // The strip is see-through even at full strength: at a = 0.5 it gets 0.35 while the text
        // gets 0.5.
        if (back) back->SetAlpha(0.7f * a);
        if (label) label->SetAlpha(a);
    };
    // The previous run left both marks almost transparent, so full strength is restored first.
    alpha(1.f);
    co_await Seconds{kHoldSeconds};
    for (float t = 0.f; t < kFadeSeconds; t += engine().deltaTime()) {
        alpha(1.f - t / kFadeSeconds);
        co_await NextFrame{};
    }
    node().SetActive(false);
}

Node& BuildNoticeBanner(Node& parent, Vec2 pos) {
    Node& banner = parent.AddChild("NoticePanel");
    banner.localPosition = pos;
    auto& back = banner.AddComponent<Sprite>();
    back.SetSprite("panel");
    back.size = {720.f, 70.f};
    back.color = Color{0.f, 0.f, 0.f, 0.7f};
    back.depth = 90000;
    Node& text = banner.AddChild("txt_Notice");
    auto& label = text.AddComponent<Label>();
    label.fontSize = 30;
    label.size = {700.f, 60.f};
    label.depth = 90001;
    label.outline = true;
    label.color = Color{1.f, 0.95f, 0.6f, 1.f};
    banner.AddComponent<NoticeBanner>();
    banner.SetActive(false);
    return banner;
}

}  // namespace hd
