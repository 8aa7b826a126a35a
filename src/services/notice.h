// A notice: a dark bar with one line of text that, each time it is shown, holds for a
// moment, fades out and switches itself off (ready for reuse). The short notices
// ("Prefabs/Alarm") and the match's banner both use it.
#pragma once

#include "platform/engine.h"
#include "platform/node.h"
#include "platform/sequence.h"

namespace hd {

class Notice : public Behaviour {
public:
    Notice() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    float holdSeconds = 1.2f;
    float fadeSeconds = 0.4f;
    float backAlpha = 0.85f;  // the bar's alpha while fully shown

    void OnEnable() override;

private:
    Sequence Show();
};

// Registers "Prefabs/Alarm".
void RegisterNoticeTemplate(Templates& templates);

}  // namespace hd
