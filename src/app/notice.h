// The short on-screen notice ("Prefabs/Alarm"): a dark bar with one line of text that
// holds for a moment, fades out and switches itself off, ready for reuse by the pool.
#pragma once

#include "platform/engine.h"
#include "platform/node.h"
#include "platform/sequence.h"

namespace hd {

class Notice : public Behaviour {
public:
    Notice() {
        wantsUpdate_ = false;
        wantsStart_ = false;
    }
    static constexpr float kHoldSeconds = 1.2f;
    static constexpr float kFadeSeconds = 0.4f;

    void OnEnable() override;

private:
    Sequence Show();
};

// Registers "Prefabs/Alarm".
void RegisterNoticeTemplate(Templates& templates);

}  // namespace hd
