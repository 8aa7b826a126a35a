#include "services/sound_manager.h"

#include "services/app_context.h"
#include "platform/engine.h"
#include "profile/player_data.h"
#include "services/sound_id.h"

namespace hd {

std::vector<AudioClip> SoundManager::sound_Clips;
SoundManager* SoundManager::sound = nullptr;
AudioSource* SoundManager::audio = nullptr;
bool SoundManager::bCreate = false;

void SoundManager::PlaySound(AudioSource* source, SoundId id) {
    const int index = static_cast<int>(id);
    if (!source || !source->IsActiveAndEnabled() || AppContext::Of(*source).soundOff) return;
    if (index < 0 || static_cast<std::size_t>(index) >= sound_Clips.size()) return;
    source->PlayOneShot(sound_Clips[static_cast<std::size_t>(index)]);
}

void SoundManager::Awake() {
    if (bCreate) {
        node().Destroy();
        return;
    }
    bCreate = true;
    bOrigin = true;
    sound = this;
    Engine& e = engine();
    e.DontDestroyOnLoad(node());
    audio = node().GetComponent<AudioSource>();
    if (!audio) audio = &node().AddComponent<AudioSource>();
    // Silent until the start-sound step enables it.
    audio->SetEnabled(false);

    sound_Clips.clear();
    for (const auto& file : e.resources().ListFolder("Sound", kAudioClipExtensions))
        sound_Clips.push_back({file.stem().string(), file});
    if (sound_Clips.empty()) e.log().Error("no sound clips in the resource folder \"Sound\"");

    e.onFocus = [this](bool focused) { OnFocus(focused); };
    StartSequence(StartSound());
    StartSequence(AutoSave());
}

Sequence SoundManager::StartSound() {
    co_await Seconds{0.1f};
    if (audio) audio->SetEnabled(true);
}

Sequence SoundManager::AutoSave() {
    for (;;) {
        co_await Seconds{kAutoSaveSeconds};
        if (AppContext::Of(engine()).profile) AppContext::Of(engine()).profile->Save();
    }
}

void SoundManager::Update(float dt) {
    if (!bOrigin || !AppContext::Of(engine()).profile) return;
    // The free-gem wait counts down in 100-ns ticks, truncated to whole ticks.
    if (AppContext::Of(engine()).profile->FreeGemCooltime > 0)
        AppContext::Of(engine()).profile->FreeGemCooltime -= static_cast<std::int64_t>(dt * 10000000.f);
}

void SoundManager::OnFocus(bool focused) {
    if (!AppContext::Of(engine()).profile) return;
    if (focused)
        AppContext::Of(engine()).CreditOfflineTime();
    else
        AppContext::Of(engine()).profile->offlineTime = PlayerData::NowTicks();
}

void SoundManager::OnDestroy() {
    if (!bOrigin) return;
    // The kept instance goes only with its engine; leave no handle to it behind.
    if (node().engine()) engine().onFocus = nullptr;
    ResetStatics();
}

void SoundManager::ResetStatics() {
    sound = nullptr;
    audio = nullptr;
    bCreate = false;
    sound_Clips.clear();
}

void ButtonSound::OnClick() { SoundManager::PlaySound(SoundManager::audio, SoundId::ButtonClick); }

}  // namespace hd
