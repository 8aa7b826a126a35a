// Audio as the game sees it: clips loaded from the resource folder, played through a
// device that the front-end provides (SDL_mixer) or a silent one that records plays.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/node.h"

namespace hd {

// Files of the sound folder that are clips (lower case; matched in any case).
inline constexpr std::array<std::string_view, 2> kAudioClipExtensions{".wav", ".ogg"};

struct AudioClip {
    std::string name;
    std::filesystem::path file;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void Play(const AudioClip& clip) = 0;
};

// Plays nothing; remembers what would have played (headless runs, tests).
class SilentAudio : public AudioDevice {
public:
    void Play(const AudioClip& clip) override { played.push_back(clip.name); }
    std::vector<std::string> played;
};

// An audio source component: plays a clip once through the engine's device.
class AudioSource : public Behaviour {
public:
    AudioSource() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    void PlayOneShot(const AudioClip& clip);
};

}  // namespace hd
