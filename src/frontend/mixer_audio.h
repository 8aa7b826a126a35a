// Sound effects and music through SDL_mixer: WAV files loaded by path once and kept; the
// music loops on a channel of its own. When the
// device cannot be opened the failure is logged and playing does nothing.
//
// SDL_mixer is opened when a device is made (SDL_LoadObject), not linked: its decoders
// bring some twenty libraries that start-up, headless runs and the tools never need.
#pragma once

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace hd {
class Log;
}

namespace hd::frontend {

class MixerAudio : public AudioDevice {
public:
    static constexpr int kChannels = 16;
    static constexpr int kLoopChannel = 0;  // kept for the music, never taken by an effect
    // The library's name as its Debian package installs it.
    static constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

    // `library`: the file to open (tests name a missing one).
    explicit MixerAudio(Log& log, const char* library = kLibrary);
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;
    ~MixerAudio() override;

    bool open() const { return open_; }
    // Loads the files ahead of time, so that no play waits on the disk.
    void Preload(const std::vector<std::filesystem::path>& files);
    // Plays once on a free channel; a clip whose file cannot be loaded is logged once.
    void Play(const AudioClip& clip) override;
    void PlayLoop(const AudioClip& clip) override;
    void StopLoop() override;
    std::size_t loadedClips() const { return chunks_.size(); }

private:
    // The functions of SDL_mixer used here, found in the opened library.
    struct Functions {
        int (*openAudio)(int, Uint16, int, int) = nullptr;
        int (*allocateChannels)(int) = nullptr;
        int (*reserveChannels)(int) = nullptr;
        int (*haltChannel)(int) = nullptr;
        void (*closeAudio)() = nullptr;
        Mix_Chunk* (*loadWav)(SDL_RWops*, int) = nullptr;
        int (*playChannel)(int, Mix_Chunk*, int, int) = nullptr;
        void (*freeChunk)(Mix_Chunk*) = nullptr;
    };
    struct ChunkDeleter {
        void (*freeChunk)(Mix_Chunk*);
        void operator()(Mix_Chunk* chunk) const { freeChunk(chunk); }
    };
    using Chunk = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

    // Opens the library and finds every function; false (logged) when any is missing.
    bool LoadLibrary(const char* library);
    Mix_Chunk* Load(const std::filesystem::path& file);

    Log& log_;
    void* library_ = nullptr;
    Functions mix_;
    bool sdlAudio_ = false;
    bool open_ = false;
    // By file path; null when the file could not be loaded (not retried).
    std::unordered_map<std::string, Chunk> chunks_;
};

}  // namespace hd::frontend
