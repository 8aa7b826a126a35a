#include "platform/render_list.h"

#include <algorithm>

#include "platform/widgets.h"

namespace hd {

void RenderList::Build(const std::vector<Node*>& roots) {
    items_.clear();
    order_ = 0;
    for (Node* r : roots)
        if (r) Visit(*r, Transform2D{}, 1.f, false, Rect{});
    // `order` is unique, so a plain sort is stable enough and needs no buffer.
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.widget->depth != b.widget->depth) return a.widget->depth < b.widget->depth;
        return a.order < b.order;
    });
}

void RenderList::Visit(Node& n, const Transform2D& parent, float alpha, bool clipped, const Rect& clip) {
    if (!n.activeSelf() || n.pendingDestroy()) return;
    Transform2D world = parent.Compose(n.LocalTransform());
    Rect region = clip;
    for (const auto& b : n.behaviours()) {
        auto* p = dynamic_cast<const Panel*>(b.get());
        if (!p || !b->enabled()) continue;
        alpha *= p->alpha;
        if (p->clip) {
            // Clip regions are axis-aligned in canvas space (panels are not rotated).
            Rect r{world.Apply(p->clipRect.center),
                   {p->clipRect.size.x * world.scale.x, p->clipRect.size.y * world.scale.y}};
            region = clipped ? region.Intersect(r) : r;
            clipped = true;
        }
    }
    for (const auto& b : n.behaviours()) {
        auto* w = dynamic_cast<const Widget*>(b.get());
        if (!w || !b->enabled()) continue;
        float a = w->color.a * alpha;
        if (a > 0.f) items_.push_back({w, world, a, clipped, region, order_++});
    }
    for (const auto& c : n.children()) Visit(*c, world, alpha, clipped, region);
}

}  // namespace hd
