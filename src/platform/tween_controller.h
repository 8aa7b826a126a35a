// Replays an object's tweens each time it is shown: on enable every scale, alpha and
// position tween of the object (unless marked to start inactive) plays from its start;
// on disable each is reset to its beginning and switched off.
#pragma once

#include "platform/node.h"
#include "platform/tween.h"

namespace hd {

class TweenController : public Behaviour {
public:
    TweenController() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    bool bStartInActive_scale = false;
    bool bStartInActive_alpha = false;
    bool bStartInActive_pos = false;

    void OnEnable() override;
    void OnDisable() override;

private:
    TweenScale* t_scale = nullptr;
    TweenAlpha* t_alpha = nullptr;
    TweenPosition* t_pos = nullptr;
};

}  // namespace hd
