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

// The folder of the music (the lobby's loop), apart from the effects' "Sound".
inline constexpr const char* kMusicFolder = "Music";

struct AudioClip {
    std::string name;
    std::filesystem::path file;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void Play(const AudioClip& clip) = 0;
    // Music: `clip` repeated without end until stopped or another takes its place.
    virtual void PlayLoop(const AudioClip& clip) = 0;
    virtual void StopLoop() = 0;
};

// Plays nothing; remembers what would have played (headless runs, tests).
class SilentAudio : public AudioDevice {
public:
    void Play(const AudioClip& clip) override { played.push_back(clip.name); }
    void PlayLoop(const AudioClip& clip) override { loop = clip.name; }
    void StopLoop() override { loop.clear(); }
    std::vector<std::string> played;
    std::string loop;  // the music playing; empty: none
};

// An audio source component: plays a clip once through the engine's device.
class AudioSource final : public Behaviour {
public:
    AudioSource() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    void PlayOneShot(const AudioClip& clip);
};

}  // namespace hd
