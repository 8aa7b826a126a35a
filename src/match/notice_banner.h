// The match's notice banner: a strip with one line of text. Hiding and showing it again
// replays it: it holds for a moment, fades out and hides itself.
#pragma once

#include "platform/math.h"
#include "platform/node.h"
#include "platform/sequence.h"

namespace hd {

class NoticeBanner : public Behaviour {
public:
    NoticeBanner() {
        wantsUpdate_ = false;
        wantsStart_ = false;
    }
    static constexpr float kHoldSeconds = 1.6f;
    static constexpr float kFadeSeconds = 0.5f;
    void OnEnable() override;

private:
    Sequence Play();
};

// Builds the banner (hidden) under `parent` and returns its object.
Node& BuildNoticeBanner(Node& parent, Vec2 pos);

}  // namespace hd
