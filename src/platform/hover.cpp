#include "platform/hover.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/markup.h"
#include "platform/utf8.h"
#include "platform/widgets.h"

namespace hd {

std::optional<Rect> HoverInfo::LocalBox() const {
    if (area) return area;
    if (node().collider) return Rect{node().collider->center, node().collider->size};
    return std::nullopt;
}

Rect WorldBox(const Node& n, const Rect& local) {
    const Transform2D world = n.WorldTransform();
    const Vec2 corners[] = {{local.Left(), local.Bottom()}, {local.Right(), local.Bottom()},
                            {local.Left(), local.Top()}, {local.Right(), local.Top()}};
    Vec2 lo = world.Apply(corners[0]);
    Vec2 hi = lo;
    for (const Vec2& c : corners) {
        const Vec2 w = world.Apply(c);
        lo = {std::min(lo.x, w.x), std::min(lo.y, w.y)};
        hi = {std::max(hi.x, w.x), std::max(hi.y, w.y)};
    }
    return Rect{(lo + hi) * 0.5f, hi - lo};
}

HoverInfo* FindHover(const std::vector<Node*>& roots, Vec2 canvasPos, std::vector<Node*>& scratch) {
    Input::HitTest(roots, canvasPos, scratch, true);
    if (scratch.empty()) return nullptr;
    HoverInfo* info = scratch.front()->GetComponent<HoverInfo>();
    return info && info->IsActiveAndEnabled() ? info : nullptr;
}

namespace {

// Advance of one character in font sizes, a little above what the game's fonts draw
// (more so at the small pixel sizes of a small window, where hinting widens glyphs):
// Latin letters near half a size (capitals wider), Hangul and other wide scripts most
// of one.
float Advance(char32_t c) {
    if (c == ' ') return 0.32f;
    if (c >= 'A' && c <= 'Z') return 0.68f;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return 0.5f;
    if (c < 0x80) return 0.4f;
    if (c >= 0x1100) return 0.92f;
    return 0.7f;
}

}  // namespace

Vec2 EstimateTextSize(std::string_view text, int fontSize, float maxWidth) {
    const std::string plain = StripMarkup(text);
    const float size = static_cast<float>(fontSize);
    float widest = 0.f;
    int lines = 0;
    std::size_t start = 0;
    while (start <= plain.size()) {
        std::size_t end = plain.find('\n', start);
        if (end == std::string::npos) end = plain.size();
        float width = 0.f;
        for (std::size_t i = start; i < end;) {
            const std::size_t length = utf8::SequenceLength(plain, i);
            // A byte that starts no sequence counts as one narrow character.
            width += Advance(length ? utf8::Decode(plain, i, length) : U'?') * size;
            i += length ? length : 1;
        }
        // A line wider than the tooltip wraps: one more line per width it takes.
        lines += std::max(1, static_cast<int>(std::ceil(width / maxWidth)));
        widest = std::max(widest, std::min(width, maxWidth));
        start = end + 1;
    }
    return {std::ceil(widest), std::ceil(static_cast<float>(lines) * size * 1.3f)};
}

Vec2 PlaceTooltip(Vec2 pointer, Vec2 size, const Rect& bounds) {
    const Vec2 half = size * 0.5f;
    // Below and right of the pointer (y grows upwards); the other side where that leaves
    // the bounds.
    float x = pointer.x + HoverView::kOffset + half.x;
    if (x + half.x > bounds.Right()) x = pointer.x - HoverView::kOffset - half.x;
    float y = pointer.y - HoverView::kOffset - half.y;
    if (y - half.y < bounds.Bottom()) y = pointer.y + HoverView::kOffset + half.y;
    auto clampAxis = [](float v, float h, float lo, float hi) {
        if (hi - lo <= 2.f * h) return (lo + hi) * 0.5f;
        return std::clamp(v, lo + h, hi - h);
    };
    return {clampAxis(x, half.x, bounds.Left(), bounds.Right()), clampAxis(y, half.y, bounds.Bottom(), bounds.Top())};
}

void HoverView::Awake() {
    SetWantsUpdate(true);
    Hide();
}

void HoverView::Hide() {
    if (tip && tip->activeSelf()) tip->SetActive(false);
    if (highlight && highlight->node().activeSelf()) highlight->node().SetActive(false);
    shownText_.clear();
}

void HoverView::Update(float) {
    Input& input = engine().input();
    const std::optional<Vec2> mouse = input.MousePosition();
    HoverInfo* info = nullptr;
    // Nothing shows while a press or a drag is under way: what the pointer carries counts.
    if (mouse && !input.PointerHeld()) {
        engine().RootsForInput(roots_);
        info = FindHover(roots_, *mouse, scratch_);
    }
    if (info != hovered_.get()) {
        hovered_ = info;
        rested_ = 0.f;
        Hide();
    }
    if (!info) {
        Hide();
        return;
    }

    // The view draws in its own space, the scene's: above a banner the scene is scaled
    // down, and so are its tooltips (uniform scale, no rotation).
    const Transform2D view = node().WorldTransform();
    const float scale = view.scale.x > 0.f ? view.scale.x : 1.f;
    const std::optional<Rect> local = info->LocalBox();
    if (highlight) {
        Node& frame = highlight->node();
        if (local && info->Highlighted()) {
            const Rect box = WorldBox(info->node(), *local);
            frame.localPosition = view.Inverse(box.center);
            highlight->size = box.size * (1.f / scale) + Vec2{6.f, 6.f};
            if (!frame.activeSelf()) frame.SetActive(true);
        } else if (frame.activeSelf()) {
            frame.SetActive(false);
        }
    }

    rested_ += engine().unscaledDeltaTime();
    if (rested_ < kShowAfterSeconds || !tip || !tipText) return;
    const std::string text = info->Text();
    if (text.empty()) {
        if (tip->activeSelf()) tip->SetActive(false);
        shownText_.clear();
        return;
    }
    if (text != shownText_ || !tip->activeSelf()) {
        shownText_ = text;
        const Vec2 textSize = EstimateTextSize(text, tipText->fontSize, kMaxTextWidth);
        tipText->SetText(text);
        tipText->size = textSize;
        const Vec2 boxSize = textSize + Vec2{2.f * kPadding, 2.f * kPadding};
        if (tipBack) tipBack->size = boxSize;
        // The scene's whole area: the canvas in the scene's own units.
        const Rect screen{{0.f, 0.f}, {Engine::kCanvasWidth, Engine::kCanvasHeight}};
        tip->localPosition = PlaceTooltip(view.Inverse(*mouse), boxSize, screen);
        tip->SetActive(true);
    }
}

}  // namespace hd
