// The in-game button dispatcher of the match screen.
#pragma once

#include "platform/node.h"

namespace hd {

// The in-game button dispatcher: a click acts by the clicked object's name.
class Buttons : public Behaviour {
public:
    Buttons() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    bool restart = false;
    void OnClick() override;

private:
    void BuyJoker();
    void Combine();
};

}  // namespace hd
