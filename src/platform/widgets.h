// Widgets of the UI toolkit, attached to nodes as behaviours: labels, sprites, clip
// panels, grid layouts and text input fields. The renderer draws widgets in depth order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/node.h"
#include "platform/sequence.h"

namespace hd {

// Common to everything drawn: colour (with alpha) and depth.
class Widget : public Behaviour {
public:
    Widget();
    Color color;
    int depth = 0;
    // Size of the widget's rectangle in local canvas pixels, centred on the node.
    Vec2 size{100.f, 100.f};

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }
    // Unique for the life of the process; renderers key their caches on it.
    std::uint64_t uid() const { return uid_; }

private:
    std::uint64_t uid_;
};

enum class TextAlign : std::uint8_t { Left, Center, Right };

class Label final : public Widget {
public:
    void Awake() override;

    const std::string& text() const { return text_; }
    // Rewrites the text only when it changes, so an unchanged label costs nothing.
    void SetText(std::string_view t) {
        if (t != text_) {
            // clear + append rather than assign: GCC 12 warns falsely (-Wrestrict) on
            // assign from short literals.
            text_.clear();
            text_.append(t);
            ++revision_;
        }
    }
    int fontSize = 32;
    std::string font;  // resource name, e.g. "Fonts/Font_En"; empty: the engine's default
    TextAlign align = TextAlign::Center;
    bool outline = false;
    Color outlineColor{0.f, 0.f, 0.f, 1.f};
    // When set, a text wider or taller than the label's `size` is drawn smaller, so that
    // it stays inside that box (a size of 0 on a side sets no bound there).
    bool shrinkToFit = false;
    // When set, lines wider than the label's width break at spaces onto the next line.
    // With shrinkToFit too, a text wraps only where shrinking alone would make it too
    // small, and shrinks as far as its wrapped lines still need.
    bool wrap = false;
    // When set, a line wider than the label's width is cut after the last character
    // that fits with an ellipsis ("…"): a name from outside shows its start, at its size,
    // whatever its length.
    bool ellipsis = false;
    // Bumped whenever the text changes, so renderers re-shape only then.
    std::uint32_t revision() const { return revision_; }

private:
    std::string text_;
    std::uint32_t revision_ = 0;
};

class Sprite final : public Widget {
public:
    // Sprite name: which picture the painter draws ("Heart", "0_12", "btn_Blue", …).
    const std::string& spriteName() const { return spriteName_; }
    void SetSprite(std::string name) { spriteName_ = std::move(name); }
    // Share of the sprite drawn, 0 to 1, filled from the left.
    float fillAmount = 1.f;
    // Sets `size` to the sprite's natural size, as the engine's game knows it (kept as it
    // is on an object outside an engine's tree).
    void MakePixelPerfect();

private:
    std::string spriteName_;
};

// Clips the widgets below it to a rectangle (local canvas pixels) and multiplies their
// alpha by its own.
class Panel final : public Behaviour {
public:
    Panel() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    bool clip = false;
    Rect clipRect{{0.f, 0.f}, {720.f, 1280.f}};
    float alpha = 1.f;
};

// Arranges the active children in rows (or columns) of equal cells; with hideInactive
// it lays them out again whenever one of them is shown or hidden.
class Grid final : public Behaviour {
public:
    enum class Arrangement : std::uint8_t { Horizontal, Vertical };
    Arrangement arrangement = Arrangement::Horizontal;
    float cellWidth = 100.f;
    float cellHeight = 100.f;
    int maxPerLine = 0;  // 0: one line
    bool hideInactive = true;
    Grid() { SetWantsUpdate(false); }
    void Start() override { Reposition(); }
    void Reposition();
};

// A one-line text input field. A click on its object (which needs a collider) gives it
// the focus; then typed text (UTF-8) is added at the end, Backspace deletes the last
// character, Enter submits. It draws through its label: the text as it is (colour
// markup shown literally), what an input method is composing in a colour of its own,
// and a blinking caret at the end while it has the focus.
class InputField final : public Behaviour {
public:
    static constexpr float kCaretBlinkSeconds = 0.5f;  // the caret shows, then hides, this long
    static constexpr const char* kCompositionMarkup = "[8FD8FF]";  // colour of the composition
    InputField();

    Label* label = nullptr;           // shows the text; set by the builder
    std::size_t characterLimit = 0;   // most characters (code points) taken; 0: no limit
    // Colour of the caret's hidden phase (the field's background), so that blinking does
    // not change the text's width.
    Color caretHiddenColor{0.f, 0.f, 0.f, 1.f};
    // Called with the text after every change by typing or deletion, and on Enter.
    std::function<void(const std::string&)> onChange;
    std::function<void(const std::string&)> onSubmit;
    // Called when typed or pasted text went past the character limit and its rest was cut.
    std::function<void()> onLimitReached;

    const std::string& value() const { return value_; }
    // Replaces the text (filtered and cut like typed text); calls no callback.
    void SetValue(std::string_view text);
    const std::string& composition() const { return composition_; }
    bool focused() const { return hasFocus_; }
    void Focus();
    void Blur();

    // Typed text: bytes that are no valid UTF-8 and control characters (line breaks and
    // tabs included) are dropped, and what goes past the limit is cut off. Ends any
    // composition (the input method committed it).
    void Insert(std::string_view typed);
    // Deletes the last character; while an input method composes, the key is its own.
    void Backspace();
    void Submit();
    void SetComposition(std::string_view text);

    void OnClick() override { Focus(); }
    void OnDisable() override { Blur(); }

private:
    friend class Input;
    // Told by Input when the focus comes or goes.
    void FocusChanged(bool focused);
    void Redraw();
    // Shows and hides the caret in turn while the field has the focus; typing shows it
    // again from the start of a blink.
    Sequence BlinkCaret();
    void RestartBlink();

    std::string value_;
    std::string composition_;
    std::string shown_;  // what the label shows, rebuilt by Redraw
    bool hasFocus_ = false;
    bool caretShown_ = true;
    SequenceHandle blink_;
};

// Scene references that a layout may leave unset: these do nothing for null.
inline void Show(Node* n, bool show) {
    if (n) n->SetActive(show);
}
inline void SetText(Label* l, std::string_view text) {
    if (l) l->SetText(text);
}

}  // namespace hd
