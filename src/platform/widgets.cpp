/*
 * Keeps a one-line text field's value, composition and caret in step with its label, and gives
 * widgets their ids, default font, natural sprite size and grid positions. In the field, typed
 * text passes through one filter into the value, and Redraw rebuilds the label's markup before the
 * callbacks run. Focus is requested from the engine's input; FocusChanged then records it and
 * starts or stops the caret's blink sequence.
 */
#include "platform/widgets.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "platform/engine.h"
#include "platform/markup.h"
#include "platform/utf8.h"

namespace hd {

namespace {
std::uint64_t NextWidgetUid() {
    static std::atomic<std::uint64_t> next{1};
    // Only uniqueness matters, which fetch_add gives under relaxed ordering too; no other data is
    // published through the counter.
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

// ---- InputField ---------------------------------------------------------------------------

namespace {

// C0 controls, DEL and C1 controls: a one-line field takes none of them.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Appends the valid, non-control characters of `typed` to `text` while it holds fewer
// than `limit` characters (0: no limit).
// Returns false when characters were left out for the limit.
bool AppendFiltered(std::string& text, std::string_view typed, std::size_t limit) {
    std::size_t count = utf8::CharacterCount(text);
    for (std::size_t i = 0; i < typed.size();) {
        const std::size_t n = utf8::SequenceLength(typed, i);
        if (n == 0) {
            // Drops a single byte and tries again at the next, so a broken sequence does not
            // swallow valid characters after it.
            ++i;
            continue;
        }
        const char32_t c = utf8::Decode(typed, i, n);
        if (!IsControl(c)) {
            // Tested only when another acceptable character is at hand: with a limit of 3, "abc"
            // followed by a line break still returns true, since nothing was cut for the limit.
            if (limit > 0 && count >= limit) return false;
            text.append(typed.substr(i, n));
            ++count;
        }
        i += n;
    }
    return true;
}

std::string Hex(Color c) {
    // Adding 0.5 before the cast rounds to nearest, so 0.5 gives 128, written 80. The clamp keeps
    // each channel to two digits, so six digits and the terminator fit the buffer.
    auto byte = [](float v) { return static_cast<unsigned>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

}  // namespace

InputField::InputField() {
    SetWantsStart(false);
    SetWantsUpdate(false);
}

Sequence InputField::BlinkCaret() {
    for (;;) {
        co_await Seconds{kCaretBlinkSeconds};
        caretShown_ = !caretShown_;
        Redraw();
    }
}

void InputField::RestartBlink() {
    // Stopping the old sequence first keeps two blinkers from toggling the same caret.
    StopSequence(blink_);
    caretShown_ = true;
    if (hasFocus_ && IsActiveAndEnabled()) blink_ = StartSequence(BlinkCaret());
}

void InputField::SetValue(std::string_view text) {
    value_.clear();
    AppendFiltered(value_, text, characterLimit);
    composition_.clear();
    Redraw();
}

void InputField::Focus() {
    if (Engine* e = node().engine(); e && IsActiveAndEnabled()) e->input().Focus(this);
}

void InputField::Blur() {
    if (Engine* e = node().engine(); e && hasFocus_) e->input().Focus(nullptr);
    // Does nothing if the call above already led to FocusChanged(false); otherwise, as on a node
    // without an engine, it clears the focus here.
    if (hasFocus_) FocusChanged(false);
}

void InputField::FocusChanged(bool focused) {
    hasFocus_ = focused;
    composition_.clear();
    RestartBlink();  // the caret blinks only while the field has the focus
    Redraw();
}

void InputField::Insert(std::string_view typed) {
    // Kept for the comparison below, so that input which is filtered out entirely does not call
    // onChange.
    const std::string before = value_;
    composition_.clear();
    const bool whole = AppendFiltered(value_, typed, characterLimit);
    RestartBlink();
    Redraw();
    if (value_ != before && onChange) onChange(value_);
    if (!whole && onLimitReached) onLimitReached();
}

void InputField::Backspace() {
    if (!composition_.empty()) return;
    RestartBlink();
    if (!utf8::PopBack(value_)) {
        Redraw();
        return;
    }
    Redraw();
    if (onChange) onChange(value_);
}

void InputField::Submit() {
    composition_.clear();
    Redraw();
    if (onChange) onChange(value_);
    if (onSubmit) onSubmit(value_);
}

void InputField::SetComposition(std::string_view text) {
    composition_.clear();
    // A composition is not limited; the character limit applies once the text arrives through
    // Insert.
    AppendFiltered(composition_, text, 0);
    Redraw();
}

void InputField::Redraw() {
    if (!label) return;
    // Appends only: GCC 12 warns falsely (-Wrestrict) on a literal + string. Built in a
    // kept string, so the caret's blink allocates nothing.
    std::string& text = shown_;
    text.clear();
    AppendEscapedMarkup(text, value_);
    if (!composition_.empty()) {
        text.append(kCompositionMarkup);
        AppendEscapedMarkup(text, composition_);
        text.append("[-]");
    }
    if (hasFocus_) {
        if (caretShown_) {
            text.push_back('|');
        } else {
            text.push_back('[');
            text.append(Hex(caretHiddenColor));
            text.append("]|[-]");
        }
    }
    label->SetText(text);
}

}  // namespace hd
