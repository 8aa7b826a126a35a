// The match screen's buttons, each bound to its command when the screen is built.
#pragma once

#include <cstdint>

#include "platform/node.h"

namespace hd {

// What a match button does.
enum class MatchButton : std::uint8_t {
    Unbound,
    JokerCreator,  // a joker for gems
    Refresh,
    StartAuto,
    EndAuto,
    Skip,          // ends the preparation
    Combine,
    Shop,
    Close,         // closes the store
    Sell,          // sell mode on and off
    GainExp,
    CombineArrow,  // lowers and raises the combine panel
    Book,          // the combination list
    BattleSpeed,
    Pause,
    Restart,       // the match again, on a second click
};

// A match button: a click plays the button sound, then does its command.
class Buttons final : public Behaviour {
public:
    Buttons() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    MatchButton command = MatchButton::Unbound;  // set when the button is built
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
