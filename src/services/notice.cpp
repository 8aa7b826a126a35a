#include "services/notice.h"

#include "platform/widgets.h"

namespace hd {

void Notice::OnEnable() { StartSequence(Show()); }

Sequence Notice::Show() {
    auto* back = node().GetComponent<Sprite>();
    auto* label = node().GetComponentInChildren<Label>();
    auto setAlpha = [&](float a) {
        if (back) back->SetAlpha(backAlpha * a);
        if (label) label->SetAlpha(a);
    };
    setAlpha(1.f);
    co_await Seconds{holdSeconds};
    for (float t = 0.f; t < fadeSeconds; t += engine().deltaTime()) {
        setAlpha(1.f - t / fadeSeconds);
        co_await NextFrame{};
    }
    node().SetActive(false);
}

namespace {
// Above every popup (the match's start at 100000), so that a notice a popup gives is seen.
constexpr int kNoticeDepth = 150000;
}  // namespace

void RegisterNoticeTemplate(Templates& templates) {
    templates.Register("Prefabs/Alarm", [](Node& parent) -> Node& {
        Node& root = parent.AddChild("Alarm");
        auto& back = root.AddComponent<Sprite>();
        back.SetSprite("panel");
        back.color = Color{0.f, 0.f, 0.f, 0.85f};
        back.size = {620.f, 70.f};
        back.depth = kNoticeDepth;
        Node& text = root.AddChild("txt_Alarm");
        auto& label = text.AddComponent<Label>();
        label.fontSize = 28;
        label.size = {600.f, 60.f};
        label.shrinkToFit = true;  // a long notice is drawn smaller, never past its box
        label.depth = kNoticeDepth + 1;
        root.AddComponent<Notice>();
        return root;
    });
}

}  // namespace hd
