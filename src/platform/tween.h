// Tweens: animate a node's alpha, scale or local position from `from` to `to` over
// `duration` seconds of game time while enabled.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/math.h"
#include "platform/node.h"

namespace hd {

enum class TweenStyle : std::uint8_t { Once, Loop, PingPong };

class Tween : public Behaviour {
public:
    float duration = 1.f;
    float delay = 0.f;
    TweenStyle style = TweenStyle::Once;
    // Called once when a Once tween reaches its end.
    std::function<void()> onFinished;

    void Update(float dt) override;
    // Back to the start value, time zero.
    void ResetToBeginning();
    // Progress 0..1 of the current play.
    float factor() const { return factor_; }
    bool finished() const { return finished_; }
    bool Animating() const override { return !finished_; }

protected:
    virtual void Apply(float t) = 0;

private:
    float elapsed_ = 0.f;
    float factor_ = 0.f;
    bool finished_ = false;
};

// Sets the alpha of every widget (and panel) on its node.
class TweenAlpha final : public Tween {
public:
    float from = 1.f;
    float to = 1.f;

protected:
    void Apply(float t) override;
};

class TweenScale final : public Tween {
public:
    Vec2 from{1.f, 1.f};
    Vec2 to{1.f, 1.f};

protected:
    void Apply(float t) override;
};

class TweenPosition final : public Tween {
public:
    Vec2 from;
    Vec2 to;

protected:
    void Apply(float t) override;
};

}  // namespace hd
