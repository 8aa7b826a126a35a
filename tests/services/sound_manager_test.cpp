// The sound player: one kept instance, the start-sound delay, the sound switch and the
// button sound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "services/app_context.h"
#include "platform/engine.h"
#include "services/sound_id.h"
#include "services/sound_manager.h"
#include "profile/player_data.h"

namespace hd {
namespace {

class SoundManagerTest : public ::testing::Test {
protected:
    AppContext context;
    SilentAudio device;  // before the engine, which plays through it until its objects are gone
    Engine engine;

    void SetUp() override {
        // The context, the asset folder and the audio device are all set before the scene loads,
        // because loading creates the sound player, which reads the clips at that point.
        context.Attach(engine);
        engine.resources().SetRoot(HANDDUEL_ASSET_DIR);
        engine.SetAudioDevice(&device);
        engine.RegisterScene("S", [](Engine&, Node& root) {
            Node& n = root.AddChild("SoundManager");
            n.AddComponent<AudioSource>();
            n.AddComponent<SoundManager>();
            Node& b = root.AddChild("btn");
            // Covers the origin, where `Click` presses and releases.
            b.collider = BoxCollider{{0, 0}, {100, 100}};
            b.AddComponent<ButtonSound>();
        });
        engine.LoadSceneNow("S");
    }
    // Each frame lasts 1/60 s. Seven of them make about 0.117 s, just past the 0.1 s start delay;
    // six would only reach the limit.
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
    // No frame has run yet, so the clips are in place as soon as the scene has loaded.
    ASSERT_EQ(context.soundClips.size(), 20u);
    EXPECT_EQ(context.soundClips[0].name.substr(0, 3), "00_");
    EXPECT_EQ(context.soundClips[19].name.substr(0, 3), "19_");
}

// The value of a `SoundId` is the index of its clip, so a file renamed or inserted in the folder
// would make a sound play under the wrong id. Comparing full names catches that.
TEST_F(SoundManagerTest, EachNamedSoundIsTheClipOfItsName) {
    const std::pair<SoundId, const char*> cases[] = {
        {SoundId::ButtonClick, "00_button_click"}, {SoundId::ResultOpen, "01_result_open"},
        {SoundId::PowerUp, "02_power_up"},         {SoundId::HitA, "03_hit_a"},
        {SoundId::HitB, "04_hit_b"},               {SoundId::HitC, "05_hit_c"},
        {SoundId::TimeWarning, "06_time_warning"}, {SoundId::StageDraw, "07_stage_draw"},
        {SoundId::StageWin, "08_stage_win"},       {SoundId::StageLose, "09_stage_lose"},
        {SoundId::CardSelect, "10_card_select"},   {SoundId::Coin, "11_coin"},
        {SoundId::Clash, "12_clash"},              {SoundId::BattleSwoosh, "13_battle_swoosh"},
        {SoundId::CardTap, "14_card_tap"},         {SoundId::CoinDrop, "15_coin_drop"},
        {SoundId::MergeShimmer, "16_merge_shimmer"}, {SoundId::ResultStinger, "17_result_stinger"},
        {SoundId::PrepEndGong, "18_prep_end_gong"}, {SoundId::TurnStart, "19_turn_start"},
    };
    Frames(7);  // past the start-sound step
    for (const auto& [id, name] : cases) {
        device.played.clear();
        context.PlaySound(id);
        ASSERT_EQ(device.played.size(), 1u) << name;
        EXPECT_EQ(device.played[0], name);
    }
}

TEST_F(SoundManagerTest, SilentUntilTheStartSoundStepThenPlaysByIndex) {
    // A sound asked for during the delay is dropped, not queued: after the delay only the second
    // request has been played.
    context.PlaySound(SoundId::Coin);
    EXPECT_TRUE(device.played.empty());
    Frames(7);  // > 0.1 s
    context.PlaySound(SoundId::Coin);
    ASSERT_EQ(device.played.size(), 1u);
    EXPECT_EQ(device.played[0], context.soundClips[11].name);
    // The last clip has index 19, so 20 is the first value out of range.
    context.PlaySound(static_cast<SoundId>(20));  // no such clip: nothing
    AppContext unattached;  // no sound player: nothing to play on
    unattached.PlaySound(SoundId::ButtonClick);
    EXPECT_EQ(device.played.size(), 1u);
}

TEST_F(SoundManagerTest, SoundOffSilencesEverythingIncludingButtons) {
    Frames(7);
    // The switch is looked at when a sound is requested. The two requests made while it is off do
    // not come back once it is on again.
    context.soundOff = true;
    Click();
    context.PlaySound(SoundId::HitA);
    EXPECT_TRUE(device.played.empty());
    context.soundOff = false;
    Click();
    ASSERT_EQ(device.played.size(), 1u);
    EXPECT_EQ(device.played[0], context.soundClips[0].name);
}

TEST_F(SoundManagerTest, ReloadingTheSceneKeepsOnePlayerAndOneAutoSave) {
    SoundManager* first = context.soundManager.get();
    // Counted before any frame, so the start-sound step is still among them.
    std::size_t sequences = engine.scheduler().Count();
    // Each reload builds the scene's sound player node again, and the new one has to give way to
    // the first. The ten frames last about 0.167 s, enough for the start-sound step to end. Had a
    // second player stayed, its own sequences would raise the count above `sequences - 1`.
    engine.LoadScene("S");
    Frames(5);
    engine.LoadScene("S");
    Frames(5);
    EXPECT_EQ(context.soundManager.get(), first);
    EXPECT_EQ(engine.scheduler().Count(), sequences - 1);  // the start-sound step has ended
    int players = 0;
    // The kept player lives under the persistent root, which outlasts scene loads, and the scene
    // itself is left without one.
    for (const auto& c : engine.persistentRoot().children())
        if (c->GetComponent<SoundManager>()) ++players;
    EXPECT_EQ(players, 1);
    EXPECT_EQ(engine.sceneRoot().Find("SoundManager"), nullptr);
}

// The lobby's music: found in its own folder (the effects keep their indices), a loop of
// 9.6 seconds whose end runs into its start without a click.
TEST_F(SoundManagerTest, TheLobbyMusicIsASeamlessLoopOfItsOwn) {
    ASSERT_FALSE(context.lobbyMusic.file.empty());
    EXPECT_EQ(context.lobbyMusic.file.parent_path().filename(), kMusicFolder);
    std::ifstream in(context.lobbyMusic.file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr std::size_t kHeader = 44;
    ASSERT_EQ(bytes.size(), kHeader + 2 * static_cast<std::size_t>(44100 * 9.6 + 0.5));
    auto sample = [&](std::size_t i) {
        const auto lo = static_cast<unsigned char>(bytes[kHeader + 2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[kHeader + 2 * i + 1]);
        return static_cast<int>(static_cast<std::int16_t>(lo | (hi << 8)));
    };
    const std::size_t count = (bytes.size() - kHeader) / 2;
    int largestStep = 0;
    for (std::size_t i = 1; i < count; ++i) largestStep = std::max(largestStep, std::abs(sample(i) - sample(i - 1)));
    // Across the seam the signal moves no more than it does anywhere inside the loop.
    EXPECT_LE(std::abs(sample(0) - sample(count - 1)), largestStep);
}

// The free-gem wait is real time, counted once: the battle speed does not hurry it, and
// the time away from a window that kept running is not credited a second time.
TEST_F(SoundManagerTest, TheFreeGemWaitCountsRealTimeOnce) {
    constexpr std::int64_t kSecond = PlayerData::kTicksPerSecond;
    context.SetProfile(std::make_unique<PlayerData>());
    PlayerData& p = *context.profile;
    p.free_gems_wait = 600 * kSecond;
    p.offline_since = PlayerData::NowTicks();
    Frames(1);
    const std::int64_t start = p.free_gems_wait;
    auto drained = [&] { return start - p.free_gems_wait; };
    auto near = [&](std::int64_t want) { return std::abs(drained() - want) < kSecond / 10; };

    engine.timeScale = 4.f;  // a battle at 4x
    Frames(60);
    EXPECT_TRUE(near(kSecond)) << drained();
    engine.timeScale = 1.f;

    // Ten seconds away while the window keeps running its frames: the frames count them.
    engine.SetFocus(false);
    p.offline_since -= 10 * kSecond;  // as if the focus went ten seconds ago
    Frames(600);
    engine.SetFocus(true);
    EXPECT_TRUE(near(11 * kSecond)) << drained();

    // Away with no frames at all (the process was stopped): the wall clock credits it.
    engine.SetFocus(false);
    p.offline_since -= 20 * kSecond;
    engine.SetFocus(true);
    EXPECT_TRUE(near(31 * kSecond)) << drained();

    // A save while away stamps the time anew: what the frames counted before it is not
    // taken off the time after it.
    engine.SetFocus(false);
    p.offline_since -= 5 * kSecond;
    Frames(300);
    p.offline_since = PlayerData::NowTicks() - 5 * kSecond;  // saved, then five seconds unframed
    engine.SetFocus(true);
    EXPECT_TRUE(near(41 * kSecond)) << drained();

    p.free_gems_wait = kSecond / 2;
    Frames(60);
    EXPECT_EQ(p.free_gems_wait, 0);  // the wait ends at zero
}

// Only sound files count: a stray copy or note in the folder does not shift the indices.
TEST(SoundFolderTest, StrayFilesDoNotShiftTheClips) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("hd_sound_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Sound");
    for (const char* f : {"00_click.wav", "00_click.wav.bak", ".00_hidden", "00_README.txt", "01_coin.OGG", "02_gong.wav~"})
        std::ofstream(root / "Sound" / f) << "x";
    {
        AppContext context;
        SilentAudio device;
        Engine engine;
        context.Attach(engine);
        engine.resources().SetRoot(root);
        engine.SetAudioDevice(&device);
        engine.RegisterScene("S", [](Engine&, Node& n) { n.AddChild("SoundManager").AddComponent<SoundManager>(); });
        engine.LoadSceneNow("S");
        ASSERT_EQ(context.soundClips.size(), 2u);
        EXPECT_EQ(context.soundClips[0].name, "00_click");
        EXPECT_EQ(context.soundClips[1].name, "01_coin");
    }
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace hd
