/*
 * Looks up the node's tweens on enable, leaving out the kinds flagged inactive, and keeps the
 * pointers so that disable resets the same ones.
 */
#include "platform/tween_controller.h"

namespace hd {

void TweenController::OnEnable() {
    t_scale = bStartInActive_scale ? nullptr : node().GetComponent<TweenScale>();
    t_alpha = bStartInActive_alpha ? nullptr : node().GetComponent<TweenAlpha>();
    t_pos = bStartInActive_pos ? nullptr : node().GetComponent<TweenPosition>();
    for (Tween* t : {static_cast<Tween*>(t_scale), static_cast<Tween*>(t_alpha), static_cast<Tween*>(t_pos)})
        if (t) t->SetEnabled(true);
}

void TweenController::OnDisable() {
    for (Tween* t : {static_cast<Tween*>(t_scale), static_cast<Tween*>(t_alpha), static_cast<Tween*>(t_pos)})
        if (t) {
            // Reset on hiding, so the next enable can simply switch the tween on.
            t->ResetToBeginning();
            t->SetEnabled(false);
        }
}

}  // namespace hd
