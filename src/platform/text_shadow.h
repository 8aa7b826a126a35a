// A drop shadow under a label: a child label drawn just behind it, in the label's outline
// colour, a tenth of the font size lower, that follows the label's text, size and font.
#pragma once

#include "platform/node.h"

namespace hd {

class Label;

class TextShadow : public Behaviour {
public:
    void Start() override;
    void Update(float dt) override;
    // True while the shadow has not caught up with a change of its label, so that the
    // frame that shows the change also shows its shadow.
    bool Animating() const override;

    Label* shadow() const { return text; }

private:
    bool InStep() const;
    void Follow();

    Label* text = nullptr;         // the shadow
    Label* text_Parent = nullptr;  // the label it shadows
};

}  // namespace hd
