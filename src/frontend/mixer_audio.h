// Sound effects through SDL_mixer: WAV files loaded by path once and kept. When the
// device cannot be opened the failure is logged and playing does nothing.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "frontend/sdl_handles.h"
#include "platform/audio.h"

namespace hd {
class Log;
}

namespace hd::frontend {

class MixerAudio : public AudioDevice {
public:
    static constexpr int kChannels = 16;

    explicit MixerAudio(Log& log);
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;
    ~MixerAudio() override;

    bool open() const { return open_; }
    // Loads the files ahead of time, so that no play waits on the disk.
    void Preload(const std::vector<std::filesystem::path>& files);
    // Plays once on a free channel; a clip whose file cannot be loaded is logged once.
    void Play(const AudioClip& clip) override;
    std::size_t loadedClips() const { return chunks_.size(); }

private:
    Mix_Chunk* Load(const std::filesystem::path& file);

    Log& log_;
    bool sdlAudio_ = false;
    bool open_ = false;
    // By file path; null when the file could not be loaded (not retried).
    std::unordered_map<std::string, UniqueChunk> chunks_;
};

}  // namespace hd::frontend
