/*
 * Plays WAV clips through SDL_mixer functions looked up at run time. The constructor brings up the
 * library, SDL's audio and the mixer in that order and sets `open_` only once all three work;
 * preloading, playing and stopping do nothing without it. Clips go through Load, which keeps them
 * by path, and the destructor takes everything down in reverse.
 */
#include "frontend/mixer_audio.h"

#include "platform/log.h"

namespace hd::frontend {

namespace {

// F is deduced from the member passed in, so the signatures in Functions must match the library's:
// the compiler cannot check them.
template <class F>
bool Find(void* library, const char* name, F& out) {
    out = reinterpret_cast<F>(SDL_LoadFunction(library, name));
    return out != nullptr;
}

}  // namespace

MixerAudio::MixerAudio(Log& log, const char* library) : log_(log) {
    if (!LoadLibrary(library)) return;
    sdlAudio_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!sdlAudio_) {
        log_.Write(std::string("audio: no audio device (") + SDL_GetError() + "), sound is off");
        return;
    }
    // 1024 sample frames at 44100 Hz make a buffer of about 23 ms.
    if (mix_.openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        log_.Write(std::string("audio: cannot open the mixer (") + SDL_GetError() + "), sound is off");
        return;
    }
    open_ = true;
    mix_.allocateChannels(kChannels);
    // Reserves channel 0, which leaves 15 of the 16 for effects.
    mix_.reserveChannels(kLoopChannel + 1);
}

MixerAudio::~MixerAudio() {
    if (open_) mix_.haltChannel(-1);
    // Chunks go while the library is still loaded, since their deleter points into it.
    chunks_.clear();
    if (open_) mix_.closeAudio();
    if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (library_) SDL_UnloadObject(library_);
}

bool MixerAudio::LoadLibrary(const char* library) {
    library_ = SDL_LoadObject(library);
    if (!library_) {
        log_.Write(std::string("audio: cannot load ") + library + " (" + SDL_GetError() + "), sound is off");
        return false;
    }
    const bool found = Find(library_, "Mix_OpenAudio", mix_.openAudio) &&
                       Find(library_, "Mix_AllocateChannels", mix_.allocateChannels) &&
                       Find(library_, "Mix_ReserveChannels", mix_.reserveChannels) &&
                       Find(library_, "Mix_HaltChannel", mix_.haltChannel) &&
                       Find(library_, "Mix_CloseAudio", mix_.closeAudio) &&
                       Find(library_, "Mix_LoadWAV_RW", mix_.loadWav) &&
                       Find(library_, "Mix_PlayChannelTimed", mix_.playChannel) &&
                       Find(library_, "Mix_FreeChunk", mix_.freeChunk);
    if (!found) {
        log_.Write(std::string("audio: ") + library + " lacks a function (" + SDL_GetError() + "), sound is off");
        SDL_UnloadObject(library_);
        // Keeps the destructor from unloading the library a second time.
        library_ = nullptr;
    }
    return found;
}

Mix_Chunk* MixerAudio::Load(const std::filesystem::path& file) {
    auto it = chunks_.find(file.native());
    if (it != chunks_.end()) return it->second.get();
    SDL_RWops* stream = SDL_RWFromFile(file.c_str(), "rb");
    // The 1 makes the mixer close the stream itself, also when loading fails.
    Chunk chunk(stream ? mix_.loadWav(stream, 1) : nullptr, ChunkDeleter{mix_.freeChunk});
    if (!chunk) log_.Write("audio: cannot load " + file.string() + ": " + SDL_GetError());
    return chunks_.emplace(file.native(), std::move(chunk)).first->second.get();
}

void MixerAudio::Preload(const std::vector<std::filesystem::path>& files) {
    if (!open_) return;
    for (const auto& f : files) Load(f);
}

void MixerAudio::Play(const AudioClip& clip) {
    if (!open_ || clip.file.empty()) return;
    // Channel -1 picks a free unreserved one; with all of them busy the effect is dropped.
    if (Mix_Chunk* chunk = Load(clip.file)) mix_.playChannel(-1, chunk, 0, -1);
}

void MixerAudio::PlayLoop(const AudioClip& clip) {
    if (!open_ || clip.file.empty()) return;
    // Loops without end; a loop already on this channel is replaced.
    if (Mix_Chunk* chunk = Load(clip.file)) mix_.playChannel(kLoopChannel, chunk, -1, -1);
}

void MixerAudio::StopLoop() {
    if (open_) mix_.haltChannel(kLoopChannel);
}

}  // namespace hd::frontend
