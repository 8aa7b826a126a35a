/*
 * Keeps a second label as the shadow of the one on the same node. Start builds it as a child node
 * unless one is already set, and copies font, depth and alignment, which later updates do not copy
 * again. Update then runs Follow, while Animating reports whether the two labels still differ.
 */
#include "platform/text_shadow.h"

#include "platform/widgets.h"

namespace hd {

namespace {

// The outline colour, faded with the label.
Color ShadowColour(const Label& parent) {
    Color c = parent.outlineColor;
    // An outline alpha of 0.8 under a label faded to 0.5 gives 0.4, so the shadow fades out along
    // with its label.
    c.a *= parent.color.a;
    return c;
}

}  // namespace

void TextShadow::Start() {
    text_Parent = node().GetComponent<Label>();
    if (!text_Parent) return;
    if (!text) {
        Node& child = node().AddChild("Shadow");
        child.localScale = {1.f, 1.f};
        text = &child.AddComponent<Label>();
    }
    text->font = text_Parent->font;
    text->depth = text_Parent->depth - 1;
    text->align = text_Parent->align;
    Follow();
}

void TextShadow::Update(float) { Follow(); }

bool TextShadow::InStep() const {
    if (!text || !text_Parent) return true;
    return text->text() == text_Parent->text() && text->fontSize == text_Parent->fontSize &&
           text->size == text_Parent->size && text->color == ShadowColour(*text_Parent);
}

bool TextShadow::Animating() const { return !InStep(); }

void TextShadow::Follow() {
    if (!text || !text_Parent) return;
    text->SetText(text_Parent->text());
    text->fontSize = text_Parent->fontSize;
    text->size = text_Parent->size;
    text->shrinkToFit = text_Parent->shrinkToFit;
    text->outline = false;
    text->color = ShadowColour(*text_Parent);
    text->node().localPosition = {0.f, -0.1f * static_cast<float>(text_Parent->fontSize)};
}

}  // namespace hd
