// The sound player: loads the effects of the "Sound" folder for AppContext::PlaySound,
// and finds the lobby's music in the "Music" folder.
// The first one created in an application is kept for its whole run and also runs the
// periodic profile save and the free-gem countdown; any later one (from a scene loaded
// again) destroys itself. Its state lives in the application context.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/node.h"
#include "platform/sequence.h"

namespace hd {

class SoundManager final : public Behaviour {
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

    // The free-gem wait counts real time once: the frames count it as it passes, and
    // regaining the focus credits only the part of the time away that no frame counted
    // (a suspended process runs none). `stamp_` is the profile's offline_since the count
    // started from (a save or a focus loss stamps a new one).
    std::int64_t stamp_ = 0;
    std::int64_t countedSinceStamp_ = 0;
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
