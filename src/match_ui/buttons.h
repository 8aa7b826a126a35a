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
    // Presses of the joker button this soon after the one that bought a joker are the same
    // press repeated (real seconds, whatever the battle speed).
    static constexpr double kJokerRepeatSeconds = 1.0;
    void OnClick() override;

private:
    void BuyJoker();
    void Combine();

    double jokerBoughtAt_ = -kJokerRepeatSeconds;  // Engine::unscaledTime of the last joker bought
};

}  // namespace hd
