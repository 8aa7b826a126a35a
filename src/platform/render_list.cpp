/*
 * Flattens the active scene tree into draw items, sorts them by depth and hashes the result so
 * that frames can be compared. Build fills items_ through the recursive Visit, which hands
 * transform, alpha and clip down from parent to child. Fingerprint reads what the last Build left,
 * through plain widget pointers, so those widgets must still exist when it runs.
 */
#include "platform/render_list.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <string_view>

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

namespace {

// FNV-1a over 64-bit words, which is plenty for telling two frames apart.
class Digest {
public:
    void Add(std::uint64_t v) { h_ = (h_ ^ v) * 0x100000001b3ull; }
    // Hashes the bit pattern, so 0.0 and -0.0 give different digests.
    void Add(float v) { Add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(v))); }
    void Add(Vec2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(const Color& c) {
        Add(c.r);
        Add(c.g);
        Add(c.b);
        Add(c.a);
    }
    void Add(std::string_view s) { Add(static_cast<std::uint64_t>(std::hash<std::string_view>{}(s))); }
    std::uint64_t value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

}  // namespace

std::uint64_t RenderList::Fingerprint() const {
    Digest d;
    d.Add(static_cast<std::uint64_t>(items_.size()));
    for (const DrawItem& item : items_) {
        const Widget& w = *item.widget;
        d.Add(w.uid());
        d.Add(item.world.position);
        d.Add(item.world.scale);
        d.Add(item.world.rotation);
        d.Add(item.alpha);
        d.Add(static_cast<std::uint64_t>(item.clipped));
        // The rectangle counts only when it applies, so an unused one never affects the digest.
        if (item.clipped) {
            d.Add(item.clip.center);
            d.Add(item.clip.size);
        }
        d.Add(w.color);
        d.Add(w.size);
        if (const auto* s = dynamic_cast<const Sprite*>(&w)) {
            d.Add(std::string_view(s->spriteName()));
            d.Add(s->fillAmount);
        } else if (const auto* l = dynamic_cast<const Label*>(&w)) {
            d.Add(static_cast<std::uint64_t>(l->revision()));
            d.Add(std::string_view(l->font));
            d.Add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(l->fontSize)));
            d.Add(static_cast<std::uint64_t>(l->align));
            // Packs two flags into one word: both set gives 1 | 2 = 3.
            d.Add(static_cast<std::uint64_t>(l->outline) | static_cast<std::uint64_t>(l->shrinkToFit) << 1);
            d.Add(l->outlineColor);
        }
    }
    return d.value();
}

void RenderList::Visit(Node& n, const Transform2D& parent, float alpha, bool clipped, const Rect& clip) {
    // Returning here drops the whole subtree, so children of an inactive node are not visited.
    if (!n.activeSelf() || n.pendingDestroy()) return;
    Transform2D world = parent.Compose(n.LocalTransform());
    Rect region = clip;
    // Panels go first so that they affect widgets on the same node whatever the attachment order.
    // Alphas multiply: 0.5 inside 0.5 leaves 0.25.
    for (const auto& b : n.behaviours()) {
        auto* p = dynamic_cast<const Panel*>(b.get());
        if (!p || !b->enabled()) continue;
        alpha *= p->alpha;
        if (p->clip) {
            // Clip regions are axis-aligned in canvas space (panels are not rotated).
            Rect r{world.Apply(p->clipRect.center),
                   {p->clipRect.size.x * world.scale.x, p->clipRect.size.y * world.scale.y}};
            // A nested clip is cut to the enclosing one; the first clip replaces the region, which
            // means nothing until clipped is true.
            region = clipped ? region.Intersect(r) : r;
            clipped = true;
        }
    }
    for (const auto& b : n.behaviours()) {
        auto* w = dynamic_cast<const Widget*>(b.get());
        if (!w || !b->enabled()) continue;
        float a = w->color.a * alpha;
        // A fully transparent widget is skipped and uses no order number; the node's children are
        // still visited.
        if (a > 0.f) items_.push_back({w, world, a, clipped, region, order_++});
    }
    for (const auto& c : n.children()) Visit(*c, world, alpha, clipped, region);
}

}  // namespace hd
