/*
 * Runs the rise and fade as a sequence started whenever the label's node is enabled, and registers
 * the template that wires label and effect together.
 */
#include "match_ui/floating_label.h"

#include "platform/engine.h"
#include "platform/widgets.h"

namespace hd {

void DamageEffect::OnEnable() { StartSequence(Rise()); }

Sequence DamageEffect::Rise() {
    // Let the caller place the label this frame, then drift up from there.
    co_await NextFrame{};
    const Vec2 start = node().localPosition;
    for (float t = 0.f; t < kSeconds; t += engine().deltaTime()) {
        float k = t / kSeconds;
        node().localPosition = start + drift * k;
        // Opaque for the first 60% of the time, then linear to zero: at t = 0.72, k is 0.8 and
        // alpha 0.5.
        if (txt_Damage) txt_Damage->SetAlpha(k < 0.6f ? 1.f : 1.f - (k - 0.6f) / 0.4f);
        co_await NextFrame{};
    }
    // The node stays where the drift left it, so whoever shows it again must set its position
    // first.
    node().SetActive(false);
}

void RegisterFloatingLabelTemplate(Templates& templates, const std::string& name, Color color) {
    templates.Register(name, [color](Node& parent) -> Node& {
        Node& root = parent.AddChild("FloatingLabel");
        Node& text = root.AddChild("txt_Damage");
        auto& label = text.AddComponent<Label>();
        label.fontSize = 40;
        label.size = {200.f, 50.f};
        label.depth = 80000;
        label.color = color;
        label.outline = true;
        auto& effect = root.AddComponent<DamageEffect>();
        effect.txt_Damage = &label;
        return root;
    });
}

}  // namespace hd
