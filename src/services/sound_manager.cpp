#include "services/sound_manager.h"

#include <algorithm>

#include "services/app_context.h"
#include "services/sound_id.h"
#include "platform/engine.h"
#include "profile/player_data.h"

namespace hd {

void SoundManager::Awake() {
    AppContext& context = AppContext::Of(*this);
    if (context.soundManagerCreated) {
        node().Destroy();
        return;
    }
    context.soundManagerCreated = true;
    bOrigin = true;
    context.soundManager = this;
    Engine& e = engine();
    e.DontDestroyOnLoad(node());
    AudioSource* audio = node().GetComponent<AudioSource>();
    if (!audio) audio = &node().AddComponent<AudioSource>();
    context.soundSource = audio;
    // Silent until the start-sound step enables it.
    audio->SetEnabled(false);

    context.soundClips.clear();
    for (const auto& file : e.resources().ListFolder("Sound", kAudioClipExtensions))
        context.soundClips.push_back({file.stem().string(), file});
    if (context.soundClips.empty()) e.log().Error("no sound clips in the resource folder \"Sound\"");
    const auto music = e.resources().ListFolder(kMusicFolder, kAudioClipExtensions);
    if (!music.empty()) context.lobbyMusic = {music.front().stem().string(), music.front()};

    e.onFocus = [this](bool focused) { OnFocus(focused); };
    StartSequence(StartSound());
    StartSequence(AutoSave());
}

Sequence SoundManager::StartSound() {
    co_await Seconds{0.1f};
    if (AudioSource* audio = AppContext::Of(*this).soundSource.get()) audio->SetEnabled(true);
}

// The wait comes first, so the first save falls a full interval after Awake; the profile is tested
// anew each round.
Sequence SoundManager::AutoSave() {
    for (;;) {
        co_await Seconds{kAutoSaveSeconds};
        if (AppContext::Of(engine()).profile) AppContext::Of(engine()).profile->Save();
    }
}

void SoundManager::Update(float) {
    PlayerData* p = AppContext::Of(engine()).profile.get();
    if (!bOrigin || !p) return;
    // Real time, whatever the battle speed makes of game time; 100-ns ticks, truncated.
    const auto ticks = static_cast<std::int64_t>(engine().unscaledDeltaTime() * 10000000.f);
    if (p->offline_since != stamp_) {
        stamp_ = p->offline_since;
        countedSinceStamp_ = 0;
    }
    countedSinceStamp_ += ticks;
    if (p->free_gems_wait > 0) p->free_gems_wait = std::max<std::int64_t>(0, p->free_gems_wait - ticks);
}

void SoundManager::OnFocus(bool focused) {
    PlayerData* p = AppContext::Of(engine()).profile.get();
    if (!p) return;
    const std::int64_t now = PlayerData::NowTicks();
    if (!focused) {
        p->offline_since = now;
        return;
    }
    // The frames that ran since the stamp (an unfocused window keeps running) counted
    // their part already: only the rest of the time away is credited.
    const std::int64_t counted = p->offline_since == stamp_ ? countedSinceStamp_ : 0;
    p->CreditOfflineTime(now - counted);
    p->offline_since = now;
}

void SoundManager::OnDestroy() {
    if (!bOrigin) return;
    // The kept instance goes only with its engine; leave no handle to it behind.
    Engine* e = node().engine();
    if (e) e->onFocus = nullptr;
    if (AppContext* context = AppContext::Find(e)) {
        context->soundManager = {};
        context->soundSource = {};
        context->soundManagerCreated = false;
        context->soundClips.clear();
        context->lobbyMusic = {};
    }
}

void ButtonSound::OnClick() { AppContext::Of(*this).PlaySound(SoundId::ButtonClick); }

}  // namespace hd
