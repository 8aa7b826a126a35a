// A one-shot effect that switches itself off (or destroys its object) when it has played:
// each time it is enabled it waits for the length of the object's animation, or else of
// its alpha tween, or else `seconds`, in game time.
#pragma once

#include "platform/node.h"
#include "platform/sequence.h"

namespace hd {

class Animator;
class TweenAlpha;

class EffectController : public Behaviour {
public:
    EffectController() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    // Destroy the object when done instead of switching it off.
    bool bDestroy = false;
    // Found on the object when enabled, unless set beforehand.
    Animator* anim = nullptr;
    TweenAlpha* tween_alpha = nullptr;
    // Lifetime of an effect with neither an animator nor an alpha tween.
    float seconds = 0.f;

    void OnEnable() override;
    // How long the effect plays, as computed when it is enabled.
    float Lifetime() const;

private:
    Sequence FinishLater(float lifetime);
    SequenceHandle running_;
};

}  // namespace hd
