/*
 * Builds the notice strip as a dark panel with a label child, adds a Notice that holds its timing,
 * and returns it hidden.
 */
#include "match_ui/notice_banner.h"

#include "services/notice.h"
#include "platform/engine.h"
#include "platform/widgets.h"

namespace hd {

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
    label.shrinkToFit = true;
    // One above the panel's 90000, to keep the text in front of it.
    label.depth = 90001;
    label.outline = true;
    label.color = Color{1.f, 0.95f, 0.6f, 1.f};
    auto& notice = banner.AddComponent<Notice>();
    notice.holdSeconds = 1.6f;
    notice.fadeSeconds = 0.5f;
    // Same value as the alpha in the panel's colour above; change them together.
    notice.backAlpha = 0.7f;
    banner.SetActive(false);
    return banner;
}

}  // namespace hd
