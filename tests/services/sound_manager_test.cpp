// The sound player: one kept instance, the start-sound delay, the sound switch and the
// button sound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "services/app_context.h"
#include "platform/engine.h"
#include "services/sound_manager.h"

namespace hd {
namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    AppContext context;
    Engine engine;
    SilentAudio device;

    void SetUp() override {
        SoundManager::ResetStatics();
        context.Attach(engine);
        engine.resources().SetRoot(HANDDUEL_ASSET_DIR);
        engine.SetAudioDevice(&device);
        engine.RegisterScene("S", [](Engine&, Node& root) {
            Node& n = root.AddChild("SoundManager");
            n.AddComponent<AudioSource>();
            n.AddComponent<SoundManager>();
            Node& b = root.AddChild("btn");
            b.collider = BoxCollider{{0, 0}, {100, 100}};
            b.AddComponent<ButtonSound>();
        });
        engine.LoadSceneNow("S");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(1.f / 60);
    }
    void Click() {
        engine.input().PointerDown({0, 0});
        engine.input().PointerUp({0, 0});
        Frames(1);
    }
};

TEST_F(SoundManagerTest, LoadsTheTwentyClipsInTableOrder) {
    ASSERT_EQ(SoundManager::sound_Clips.size(), 20u);
    EXPECT_EQ(SoundManager::sound_Clips[0].name.substr(0, 3), "00_");
    EXPECT_EQ(SoundManager::sound_Clips[19].name.substr(0, 3), "19_");
}

TEST_F(SoundManagerTest, SilentUntilTheStartSoundStepThenPlaysByIndex) {
    SoundManager::PlaySound(SoundManager::audio, 11);
    EXPECT_TRUE(device.played.empty());
    Frames(7);  // > 0.1 s
    SoundManager::PlaySound(SoundManager::audio, 11);
    ASSERT_EQ(device.played.size(), 1u);
    EXPECT_EQ(device.played[0], SoundManager::sound_Clips[11].name);
    SoundManager::PlaySound(SoundManager::audio, 20);  // no such clip: nothing
    SoundManager::PlaySound(nullptr, 0);
    EXPECT_EQ(device.played.size(), 1u);
}

TEST_F(SoundManagerTest, SoundOffSilencesEverythingIncludingButtons) {
    Frames(7);
    context.soundOff = true;
    Click();
    SoundManager::PlaySound(SoundManager::audio, 3);
    EXPECT_TRUE(device.played.empty());
    context.soundOff = false;
    Click();
    ASSERT_EQ(device.played.size(), 1u);
    EXPECT_EQ(device.played[0], SoundManager::sound_Clips[0].name);
}

TEST_F(SoundManagerTest, ReloadingTheSceneKeepsOnePlayerAndOneAutoSave) {
    SoundManager* first = SoundManager::sound;
    std::size_t sequences = engine.scheduler().Count();
    engine.LoadScene("S");
    Frames(5);
    engine.LoadScene("S");
    Frames(5);
    EXPECT_EQ(SoundManager::sound, first);
    EXPECT_EQ(engine.scheduler().Count(), sequences - 1);  // the start-sound step has ended
    int players = 0;
    for (const auto& c : engine.persistentRoot().children())
        if (c->GetComponent<SoundManager>()) ++players;
    EXPECT_EQ(players, 1);
    EXPECT_EQ(engine.sceneRoot().Find("SoundManager"), nullptr);
}

// Only sound files count: a stray copy or note in the folder does not shift the indices.
TEST(SoundFolderTest, StrayFilesDoNotShiftTheClips) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("hd_sound_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Sound");
    for (const char* f : {"00_click.wav", "00_click.wav.bak", ".00_hidden", "00_README.txt", "01_coin.OGG", "02_gong.wav~"})
        std::ofstream(root / "Sound" / f) << "x";
    SoundManager::ResetStatics();
    {
        AppContext context;
        Engine engine;
        SilentAudio device;
        context.Attach(engine);
        engine.resources().SetRoot(root);
        engine.SetAudioDevice(&device);
        engine.RegisterScene("S", [](Engine&, Node& n) { n.AddChild("SoundManager").AddComponent<SoundManager>(); });
        engine.LoadSceneNow("S");
        ASSERT_EQ(SoundManager::sound_Clips.size(), 2u);
        EXPECT_EQ(SoundManager::sound_Clips[0].name, "00_click");
        EXPECT_EQ(SoundManager::sound_Clips[1].name, "01_coin");
    }
    SoundManager::ResetStatics();
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace hd
