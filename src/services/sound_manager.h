// The sound player: plays the effects of the "Sound" folder by index. The first one
// created is kept for the whole process and also runs the periodic profile save and the
// free-gem countdown; any later one (from a scene loaded again) destroys itself.
#pragma once

#include <vector>

#include "platform/audio.h"
#include "platform/node.h"
#include "platform/sequence.h"
#include "services/sound_id.h"

namespace hd {

class SoundManager : public Behaviour {
public:
    static constexpr float kAutoSaveSeconds = 60.f;

    static std::vector<AudioClip> sound_Clips;
    static SoundManager* sound;  // the kept instance
    static AudioSource* audio;   // its audio source
    static bool bCreate;

    bool bOrigin = false;

    // Plays clip `id` once on `source`, only with sound on and the source enabled.
    static void PlaySound(AudioSource* source, SoundId id);

    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;

    // Back to a fresh process (tests).
    static void ResetStatics();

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
