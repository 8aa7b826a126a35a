// The hint (btn_Hint, and the H key): what the strongest bot would do next in the
// preparation phase, shown and not done. A frame marks the card (or the button) the move
// starts from and a second one where the card goes, for kShowSeconds. Off in the tutorial
// match and outside the preparation phase.
//
// The advice comes from a bot of the strongest level that only advises (BotPlayer::Advise):
// it reads the match as the screen shows it and makes no move.
#pragma once

#include <optional>

#include "match_ui/bot_player.h"
#include "platform/node.h"

namespace hd {

class Sprite;

class MatchHint final : public Behaviour {
public:
    // Real time a hint stays up.
    static constexpr float kShowSeconds = 4.f;

    void Update(float dt) override;
    // Hints are offered now: a preparation under way outside the tutorial.
    bool Available() const;
    // Shows the next move; false (and a notice) when there is none to show.
    bool ShowHint();
    const std::optional<BotPlayer::Advice>& shown() const { return shown_; }

    // ---- scene references (set by BuildMatchHint) -------------------------------------------
    Node* button = nullptr;
    Sprite* fromFrame = nullptr;  // "HintFrom"
    Sprite* toFrame = nullptr;    // "HintTo"
    BotPlayer* advisor = nullptr;

private:
    void Frame(Sprite& frame, Vec2 at);
    void Hide();

    std::optional<BotPlayer::Advice> shown_;
    float left_ = 0.f;
    int stage_ = 0;
};

// Builds the hint's button, frames and advisor under `camera` of the match in `engine`.
MatchHint& BuildMatchHint(Engine& engine, Node& camera);

}  // namespace hd
