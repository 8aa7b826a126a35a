/*
 * Turns elapsed time into a factor between 0 and 1 and hands it to the subclass's Apply, which
 * interpolates linearly between its two ends and writes the result to the node or its widgets.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/widgets.h"

namespace hd {

void Tween::Update(float dt) {
    if (finished_) return;
    elapsed_ += dt;
    float t = elapsed_ - delay;
    if (t < 0.f) return;
    float d = duration > 0.f ? duration : 1e-6f;
    switch (style) {
    case TweenStyle::Once:
        factor_ = std::min(t / d, 1.f);
        break;
    case TweenStyle::Loop:
        factor_ = std::fmod(t, d) / d;
        break;
    case TweenStyle::PingPong: {
        // p runs from 0 to 2 over one trip there and back: with d = 2 and t = 3 it is 1.5, so the
        // factor is 0.5, halfway back.
        float p = std::fmod(t, 2.f * d) / d;
        factor_ = p <= 1.f ? p : 2.f - p;
        break;
    }
    }
    Apply(factor_);
    if (style == TweenStyle::Once && factor_ >= 1.f) {
        finished_ = true;
        // A finished tween has nothing to do per frame until it is played again.
        SetWantsUpdate(false);
        // Comes last so that a callback may call ResetToBeginning without the lines above undoing
        // the replay.
        if (onFinished) onFinished();
    }
}

void Tween::ResetToBeginning() {
    elapsed_ = 0.f;
    factor_ = 0.f;
    finished_ = false;
    SetWantsUpdate(true);
    Apply(0.f);
}

void TweenAlpha::Apply(float t) {
    float a = from + (to - from) * t;
    for (const auto& b : node().behaviours()) {
        if (auto* w = dynamic_cast<Widget*>(b.get())) w->SetAlpha(a);
        if (auto* p = dynamic_cast<Panel*>(b.get())) p->alpha = a;
    }
}

void TweenScale::Apply(float t) { node().localScale = from + (to - from) * t; }

void TweenPosition::Apply(float t) { node().localPosition = from + (to - from) * t; }

}  // namespace hd
