/*
 * Passes clips to the engine's audio device while the source is active and enabled.
 */
#include "platform/audio.h"

#include "platform/engine.h"

namespace hd {

void AudioSource::PlayOneShot(const AudioClip& clip) {
    if (!IsActiveAndEnabled()) return;
    engine().audio().Play(clip);
}

}  // namespace hd
