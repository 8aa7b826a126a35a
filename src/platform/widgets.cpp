#include "platform/widgets.h"

#include <atomic>

#include "platform/engine.h"

namespace hd {

namespace {
std::uint64_t NextWidgetUid() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

Widget::Widget() : uid_(NextWidgetUid()) {
    SetWantsUpdate(false);
    SetWantsStart(false);
}

void Label::Awake() {
    // A label naming no font takes the one of the chosen language.
    if (node().engine() && font != engine().defaultFont) {
        font = engine().defaultFont;
        ++revision_;
    }
}

void Sprite::MakePixelPerfect() {
    if (const Engine* e = node().engine()) size = e->NaturalSpriteSize(spriteName_);
}

void Grid::Reposition() {
    int index = 0;
    for (const auto& c : node().children()) {
        if (hideInactive && !c->activeSelf()) continue;
        int line = maxPerLine > 0 ? index / maxPerLine : 0;
        int pos = maxPerLine > 0 ? index % maxPerLine : index;
        if (arrangement == Arrangement::Horizontal)
            c->localPosition = {pos * cellWidth, -line * cellHeight};
        else
            c->localPosition = {line * cellWidth, -pos * cellHeight};
        ++index;
    }
}

}  // namespace hd
