// Floating labels of the match (a sale's "+N", a hit's damage): a pooled object whose
// DamageEffect component holds the label txt_Damage. Shown, it rises and fades, then
// switches itself off so the pool can reuse it.
#pragma once

#include <string>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/resources.h"
#include "platform/sequence.h"

namespace hd {

class Label;

class DamageEffect final : public Behaviour {
public:
    DamageEffect() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    static constexpr float kSeconds = 0.9f;
    Label* txt_Damage = nullptr;
    Vec2 drift{0.f, 60.f};  // how far it moves while shown (set before its next frame)
    void OnEnable() override;

private:
    Sequence Rise();
};

void RegisterFloatingLabelTemplate(Templates& templates, const std::string& name, Color color);

}  // namespace hd
