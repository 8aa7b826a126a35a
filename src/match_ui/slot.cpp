#include "match_ui/slot.h"

#include <string>

#include "platform/widgets.h"
#include "services/app_context.h"

namespace hd {

void Slot::SetActive(bool isActive) {
    active = isActive;
    SetSlot();
}

void Slot::SetSlot() {
    if (node().name != "Place_Card") return;
    auto* sprite = node().GetComponent<Sprite>();
    Label* label = nullptr;
    for (const auto& child : node().children())
        if ((label = child->GetComponentInChildren<Label>())) break;

    if (active) {
        if (sprite) sprite->SetSprite("img_PlaceCard");
        if (label) {
            label->SetText(AppContext::Of(engine()).Text(TextId::SlotOpen));
            label->SetAlpha(1.0f);
        }
    } else {
        // An opponent's closed slot keeps whatever look it has.
        if (isOpponent) return;
        if (sprite) sprite->SetSprite("img_LowLevel");
        // index + 1 is the internal match level at which the slot opens.
        if (label) {
            label->SetText(FormatText(AppContext::Of(engine()).Text(TextId::SlotOpensAtLevel), {index + 1}));
            label->SetAlpha(0.4f);
        }
    }
    if (!isOpponent && sprite) sprite->MakePixelPerfect();
}

}  // namespace hd
