/*
 * Plays clips through SDL_mixer, keeping each loaded chunk by its path until destruction. The
 * constructor starts SDL's audio and then the mixer; unless both succeed, Preload and Play return
 * at once.
 */
#include "frontend/mixer_audio.h"

#include "platform/log.h"

namespace hd::frontend {

MixerAudio::MixerAudio(Log& log) : log_(log) {
    sdlAudio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!sdlAudio_) {
        log_.Write(std::string("audio: no audio device (") + SDL_GetError() + "), sound is off");
        return;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log_.Write(std::string("audio: cannot open the mixer (") + Mix_GetError() + "), sound is off");
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
}

MixerAudio::~MixerAudio() {
    // The order matters: channels stop before the chunks they play are freed, and chunks are freed
    // while the mixer is still open.
    if (open_) Mix_HaltChannel(-1);
    chunks_.clear();
    if (open_) Mix_CloseAudio();
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerAudio::Load(const std::filesystem::path& file) {
    auto it = chunks_.find(file.native());
    if (it != chunks_.end()) return it->second.get();
    UniqueChunk chunk(Mix_LoadWAV(file.c_str()));
    if (!chunk) log_.Write("audio: cannot load " + file.string() + ": " + Mix_GetError());
    return chunks_.emplace(file.native(), std::move(chunk)).first->second.get();
}

void MixerAudio::Preload(const std::vector<std::filesystem::path>& files) {
    if (!open_) return;
    for (const auto& f : files) Load(f);
}

void MixerAudio::Play(const AudioClip& clip) {
    if (!open_ || clip.file.empty()) return;
    // Channel -1 takes the first free one; with all of them busy the sound is dropped. Zero loops
    // means played once.
    if (Mix_Chunk* chunk = Load(clip.file)) Mix_PlayChannel(-1, chunk, 0);
}

}  // namespace hd::frontend
