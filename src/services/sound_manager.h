// The sound player: loads the effects of the "Sound" folder for AppContext::PlaySound.
// The first one created in an application is kept for its whole run and also runs the
// periodic profile save and the free-gem countdown; any later one (from a scene loaded
// again) destroys itself. Its state lives in the application context.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/node.h"
#include "platform/sequence.h"

namespace hd {

class SoundManager : public Behaviour {
public:
    static constexpr float kAutoSaveSeconds = 60.f;

    bool bOrigin = false;  // the kept instance

    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;

private:
    Sequence StartSound();
    Sequence AutoSave();
    void OnFocus(bool focused);
};

// Plays the button sound when its object is clicked.
class ButtonSound : public Behaviour {
public:
    ButtonSound() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    void OnClick() override;
};

}  // namespace hd
