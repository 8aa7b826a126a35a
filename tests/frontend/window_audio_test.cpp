// The windowed loop and the mixer on SDL's dummy drivers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "frontend/frontend.h"
#include "frontend/mixer_audio.h"
#include "platform/engine.h"
#include "platform/tween.h"
#include "platform/widgets.h"

namespace hd::frontend {
namespace {

// Closes the window (as the user would) after a few frames.
struct CloseAfter : Behaviour {
    // Updates left until the close. It is decremented before the comparison, so a start value of 0
    // would go negative and no quit would be posted.
    int frames;
    explicit CloseAfter(int n) : frames(n) {}
    void Update(float) override {
        if (--frames == 0) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            // SDL copies the event into its queue, so the local may go out of scope. The loop
            // learns of the close only when it next polls for events.
            SDL_PushEvent(&quit);
        }
    }
};

TEST(WindowTest, RunsFramesUntilTheWindowIsClosed) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    Engine engine;
    engine.sceneRoot().AddChild("closer").AddComponent<CloseAfter>(3);
    auto& s = engine.sceneRoot().AddChild("card").AddComponent<Sprite>();
    s.SetSprite("card_bg");
    EXPECT_EQ(RunWindowed(engine, {360, 640, false}), 0);
    // The quit is posted during the third update. Whether one more frame runs depends on when the
    // loop polls, hence a range instead of an exact count.
    EXPECT_GE(engine.frameCount(), 3u);
    EXPECT_LE(engine.frameCount(), 4u);
}

// Game code ends the run through the engine's quit flag.
struct QuitAfter : Behaviour {
    int frames;
    explicit QuitAfter(int n) : frames(n) {}
    void Update(float) override {
        // A plain flag needs no trip through the event queue, so the test below can demand exactly
        // 3 frames.
        if (--frames == 0) engine().quitRequested = true;
    }
};

TEST(WindowTest, HonoursTheEnginesQuitFlag) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    Engine engine;
    engine.sceneRoot().AddChild("quitter").AddComponent<QuitAfter>(3);
    EXPECT_EQ(RunWindowed(engine, {360, 640, false}), 0);
    EXPECT_EQ(engine.frameCount(), 3u);
}

// Reads the window's counts at set frames, changes a label at one and closes at the last.
struct Watcher : Behaviour {
    // Borrowed from the test: the watcher reads the counts while the window loop is still filling
    // them.
    WindowStats* stats;
    Label* label;
    int frame = 0;
    std::uint64_t drawnBeforeIdle = 0, drawnBeforeChange = 0, drawnAfterChange = 0;
    Watcher(WindowStats* s, Label* l) : stats(s), label(l) {}
    void Update(float) override {
        // At frame k, stats count the frames before it.
        ++frame;
        // Frames 1 to 7 are left out of the measurement because start-up events may cause extra
        // draws. The difference to the next reading covers frames 8 to 11.
        if (frame == 8) drawnBeforeIdle = stats->framesDrawn;
        if (frame == 12) {
            drawnBeforeChange = stats->framesDrawn;
            // Set after the reading above and within frame 12's update, so the redraw it causes
            // counts towards the second interval, frames 12 and 13.
            label->SetText("2");
        }
        // Waiting until frame 14 lets frame 13 pass with no further change, which shows that one
        // label change costs one draw and not a draw per frame from then on.
        if (frame == 14) {
            drawnAfterChange = stats->framesDrawn;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    }
};

TEST(WindowTest, DrawsOnlyFramesWhosePictureChanged) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    for (bool moving : {false, true}) {
        SCOPED_TRACE(moving ? "a tween runs" : "a still scene");
        Engine engine;
        auto& card = engine.sceneRoot().AddChild("card");
        card.AddComponent<Sprite>().SetSprite("card_bg");
        if (moving) {
            auto& tween = card.AddComponent<TweenPosition>();
            // Far longer than the 14 frames of the run, so the card is still moving in every
            // measured frame.
            tween.duration = 60.f;
            tween.to = {300.f, 0.f};
        }
        auto& label = engine.sceneRoot().AddChild("count").AddComponent<Label>();
        // Must differ from the "2" the watcher sets later, or the still scene would have no change
        // to draw.
        label.SetText("3");
        WindowStats stats;
        auto& watcher = engine.sceneRoot().AddChild("watcher").AddComponent<Watcher>(&stats, &label);
        WindowOptions options{360, 640, false};
        options.stats = &stats;
        EXPECT_EQ(RunWindowed(engine, options), 0);
        EXPECT_EQ(stats.frames, 14u);
        // The first frames are drawn (and again for whatever the window's first events
        // were); then only frames that show something new.
        EXPECT_GE(watcher.drawnBeforeIdle, 1u);
        if (moving) {
            // Frames 8 to 11 each move the card, so all four are drawn; frames 12 and 13 give the
            // 2 below.
            EXPECT_EQ(watcher.drawnBeforeChange - watcher.drawnBeforeIdle, 4u);
            EXPECT_EQ(watcher.drawnAfterChange - watcher.drawnBeforeChange, 2u);
        } else {
            EXPECT_EQ(watcher.drawnBeforeChange, watcher.drawnBeforeIdle);
            // Only frame 12, with the new label text, is drawn; frame 13 looks the same and is
            // skipped.
            EXPECT_EQ(watcher.drawnAfterChange - watcher.drawnBeforeChange, 1u);
        }
    }
}

// Integer division gives 1102 samples, so 2204 data bytes and a RIFF size of 36 + 2204 = 2240. The
// stream closes on return, so the file is complete before it is loaded.
void WriteWav(const std::filesystem::path& file) {
    // 0.05 s of 16-bit mono silence at 22050 Hz.
    const std::uint32_t rate = 22050, samples = rate / 20, bytes = samples * 2;
    std::ofstream out(file, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    // The comma operator runs left to right, which keeps the header fields in file order: format 1
    // is PCM, then one channel, the rate, bytes per second, bytes per sample frame and bits per
    // sample.
    out.write("RIFF", 4), u32(36 + bytes), out.write("WAVEfmt ", 8), u32(16), u16(1), u16(1), u32(rate),
        u32(rate * 2), u16(2), u16(16), out.write("data", 4), u32(bytes);
    std::string silence(bytes, '\0');
    out.write(silence.data(), bytes);
}

TEST(MixerAudioTest, PlaysLoadedClipsAndLogsMissingOnesOnce) {
    // Has to be set before the mixer is constructed, since the test asks for open() straight
    // afterwards.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    Log log;
    MixerAudio audio(log);
    if (!audio.open()) GTEST_SKIP() << "no audio driver";
    auto file = std::filesystem::path(::testing::TempDir()) / "click.wav";
    WriteWav(file);
    audio.Preload({file});
    EXPECT_EQ(audio.loadedClips(), 1u);
    audio.Play({"click", file});
    EXPECT_TRUE(log.Lines().empty());

    AudioClip missing{"gone", std::filesystem::path(::testing::TempDir()) / "gone.wav"};
    audio.Play(missing);
    audio.Play(missing);
    // Two plays of a file that was never written leave one line, so a sound repeated during play
    // cannot flood the log.
    EXPECT_EQ(log.Lines().size(), 1u);
}

TEST(MixerAudioTest, WithoutTheMixerLibrarySoundIsOffAndSaysWhy) {
    // The mixer is opened at run time, not linked: a system without it plays nothing.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    for (const char* library : {"libhandduel-no-such-mixer.so.0", "libm.so.6"}) {  // missing; lacking Mix_*
        SCOPED_TRACE(library);
        Log log;
        MixerAudio audio(log, library);
        EXPECT_FALSE(audio.open());
        audio.Play({"click", std::filesystem::path(::testing::TempDir()) / "click.wav"});
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(library), std::string::npos);
        EXPECT_NE(log.Lines()[0].find("sound is off"), std::string::npos);
    }
}

}  // namespace
}  // namespace hd::frontend
