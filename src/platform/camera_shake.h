// Shakes the object it sits on (the match camera) around its resting position when a
// card hits.
#pragma once

#include "platform/math.h"
#include "platform/node.h"
#include "platform/sequence.h"

namespace hd {

class CameraShake : public Behaviour {
public:
    float _duration = 0.3f;  // seconds a shake lasts

    void Start() override;

    // The shake: for `_duration` seconds the object jumps each frame to a random point
    // within 2 * d of its resting position, then returns there exactly.
    Sequence Shake(float d);
    // A hit of `damage`: hits below 2 shake with amplitude 0. A new shake replaces a
    // running one.
    void ShakeCamera(int damage);

private:
    Vec2 originPos;
    bool originSet_ = false;
    SequenceHandle running_;
};

}  // namespace hd
