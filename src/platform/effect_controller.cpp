#include "platform/effect_controller.h"

#include "platform/animator.h"
#include "platform/tween.h"

namespace hd {

float EffectController::Lifetime() const {
    if (anim) return anim->currentStateLength();
    // A delayed fade ends only after its delay.
    if (tween_alpha) return tween_alpha->delay + tween_alpha->duration;
    return seconds;
}

void EffectController::OnEnable() {
    if (!anim) anim = node().GetComponent<Animator>();
    if (!tween_alpha) tween_alpha = node().GetComponent<TweenAlpha>();
    // Leaving the active hierarchy stops the previous play's wait, so a restart always
    // gets the whole lifetime.
    StopSequence(running_);
    running_ = StartSequence(FinishLater(Lifetime()));
}

Sequence EffectController::FinishLater(float lifetime) {
    co_await Seconds{lifetime};
    if (bDestroy)
        node().Destroy();
    else if (node().activeSelf())
        node().SetActive(false);
}

}  // namespace hd
