#include "platform/camera_shake.h"

#include "platform/engine.h"

namespace hd {

void CameraShake::Start() {
    originPos = node().localPosition;
    originSet_ = true;
}

Sequence CameraShake::Shake(float d) {
    float elapsed = 0.f;
    while (elapsed <= _duration) {
        node().localPosition = originPos + engine().effectsRandom().InsideUnitCircle() * (2.f * d);
        co_await NextFrame{};
        elapsed += engine().deltaTime();
    }
    node().localPosition = originPos;
}

void CameraShake::ShakeCamera(int damage) {
    if (!originSet_) Start();  // a hit before the first frame
    // The stopped shake leaves the object off its rest; the new one ends on it.
    StopSequence(running_);
    running_ = StartSequence(Shake(damage < 2 ? 0.f : static_cast<float>(damage)));
}

}  // namespace hd
