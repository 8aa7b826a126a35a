// The windowed main loop: events, one engine frame, then render and present only when
// the picture changed, then wait on the event queue (no spinning): out the rest of the
// frame budget while something moves, otherwise until input, the game's next timed
// wait or the idle tick.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "frontend/event_mapper.h"
#include "frontend/frontend.h"
#include "frontend/mixer_audio.h"
#include "frontend/renderer.h"
#include "frontend/sdl_handles.h"
#include "frontend/window_place.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/render_list.h"
#include "platform/settings_store.h"

namespace hd::frontend {

namespace {

// While nothing moves, frames still run this often (seconds): behaviours that read the
// clock in Update (countdowns) stay on time, and a frame's time stays under the
// engine's cap, so game time keeps up with real time.
constexpr double kIdleFrameSeconds = 0.05;

// Starts SDL subsystems for the life of the object.
class SdlSubsystems {
public:
    explicit SdlSubsystems(Uint32 flags) : flags_(flags), ok_(SDL_InitSubSystem(flags) == 0) {}
    SdlSubsystems(const SdlSubsystems&) = delete;
    SdlSubsystems& operator=(const SdlSubsystems&) = delete;
    ~SdlSubsystems() {
        if (ok_) SDL_QuitSubSystem(flags_);
    }
    bool ok() const { return ok_; }

private:
    Uint32 flags_;
    bool ok_;
};

// The sound effects shipped in the resource folder, loaded before the first frame.
// The effects and the music, loaded before the first frame.
std::vector<std::filesystem::path> SoundFiles(Engine& engine) {
    std::vector<std::filesystem::path> files = engine.resources().ListFolder("Sound", kAudioClipExtensions);
    for (auto& f : engine.resources().ListFolder(kMusicFolder, kAudioClipExtensions)) files.push_back(std::move(f));
    return files;
}

UniqueRenderer MakeRenderer(SDL_Window* window, Log& log) {
    UniqueRenderer r(SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (!r) {
        log.Write(std::string("window: no accelerated renderer (") + SDL_GetError() + "), drawing in software");
        r.reset(SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE));
    }
    if (r) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(r.get(), &info);
        log.Write(std::string("window: renderer ") + info.name +
                  ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? " with vsync" : " without vsync"));
    }
    return r;
}

constexpr int kMinWindowWidth = 90;
constexpr int kMinWindowHeight = 160;

// The place the window had when it was last closed, brought onto a display that is there
// now; nullopt when none is stored or it cannot be read.
std::optional<WindowPlace> StoredPlace(Engine& engine) {
    SettingsStore* settings = engine.settings();
    if (!settings || !settings->HasKey(kWindowPlaceKey)) return std::nullopt;
    auto stored = ParseWindowPlace(settings->GetString(kWindowPlaceKey));
    if (!stored) return std::nullopt;
    std::vector<WindowPlace> displays;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) displays.push_back({r.x, r.y, r.w, r.h});
    }
    return ClampToDisplays(*stored, displays, kMinWindowWidth, kMinWindowHeight);
}

// Keeps the window's place for the next run (not while fullscreen: the place it returns to).
void StorePlace(Engine& engine, SDL_Window* window) {
    SettingsStore* settings = engine.settings();
    if (!settings || (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED))) return;
    WindowPlace p;
    SDL_GetWindowPosition(window, &p.x, &p.y);
    SDL_GetWindowSize(window, &p.width, &p.height);
    if (p.width > 0 && p.height > 0) settings->SetString(kWindowPlaceKey, FormatWindowPlace(p));
}

void ToggleFullscreen(SDL_Window* window, Log& log) {
    const bool full = SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN;
    if (SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        log.Write(std::string("window: cannot switch fullscreen: ") + SDL_GetError());
}

}  // namespace

int RunWindowed(Engine& engine, const WindowOptions& options) {
    Log& log = engine.log();
    SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // The window's close button comes as a window event only (Engine::RequestClose), so
    // that the game may ask before a match is lost; SDL_QUIT then means a signal.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SdlSubsystems sdl(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    if (!sdl.ok()) {
        log.Error(std::string("window: cannot start SDL video: ") + SDL_GetError());
        return 1;
    }
    WindowPlace place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                      std::max(options.width, kMinWindowWidth), std::max(options.height, kMinWindowHeight)};
    if (auto stored = StoredPlace(engine)) place = *stored;
    UniqueWindow window(SDL_CreateWindow("Hand Duel", place.x, place.y, place.width, place.height,
                                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                             (options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
    if (!window) {
        log.Error(std::string("window: cannot open a window: ") + SDL_GetError());
        return 1;
    }
    SDL_SetWindowMinimumSize(window.get(), kMinWindowWidth, kMinWindowHeight);
    UniqueRenderer sdlRenderer = MakeRenderer(window.get(), log);
    if (!sdlRenderer) {
        log.Error(std::string("window: cannot draw: ") + SDL_GetError());
        return 1;
    }

    std::optional<MixerAudio> audio;
    if (options.audio) {
        audio.emplace(log);
        if (audio->open()) {
            audio->Preload(SoundFiles(engine));
            engine.SetAudioDevice(&*audio);
        }
    }

    {
        Renderer renderer(sdlRenderer.get(), log);
        renderer.UsePaintedSprites(engine.resources().root() / PaintedSprites::kFolder);
        EventMapper events;
        // SDL starts with text input on; it stays off until an input field has the focus,
        // so no input method composes over the game's other screens.
        SDL_StopTextInput();
        TextInput textInput;
        RenderList list;
        std::vector<Node*> roots;
        Viewport vp;
        bool screenSaverOff = false;
        const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();

        // What is on screen: the render list's fingerprint, the output size and the
        // default font. An event that may have spoilt the picture asks for a redraw.
        bool redraw = true;
        std::uint64_t shown = 0;
        int shownWidth = 0, shownHeight = 0;
        std::string shownFont;

        bool running = true;
        bool gotEvent = false;
        auto handle = [&](const SDL_Event& e) {
            gotEvent = true;
            if (e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET) {
                renderer.ReleaseTextures();
                redraw = true;
            }
            // Exposed, resized, shown, restored and the like.
            if (e.type == SDL_WINDOWEVENT) redraw = true;
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                ToggleFullscreen(window.get(), log);
                return;
            }
            int ww = 0, wh = 0;
            SDL_GetWindowSize(window.get(), &ww, &wh);
            if (!events.Handle(e, engine, vp, ww, wh)) running = false;
        };
        // Frames start on a fixed schedule; a frame that ran late moves the schedule
        // rather than being caught up with a burst.
        Uint64 due = last;
        while (running) {
            int ow = 0, oh = 0;
            SDL_GetRendererOutputSize(sdlRenderer.get(), &ow, &oh);
            vp = FitCanvas(ow, oh);
            SDL_Event e;
            while (running && SDL_PollEvent(&e)) handle(e);
            if (!running) break;

            Uint64 now = SDL_GetPerformanceCounter();
            engine.Frame(static_cast<float>((now - last) / ticks));
            last = now;
            if (engine.quitRequested) break;
            {
                int ww = 0, wh = 0;
                SDL_GetWindowSize(window.get(), &ww, &wh);
                textInput.Update(engine, vp, ww, wh);
            }
            if (engine.screenNeverSleeps != screenSaverOff) {
                screenSaverOff = engine.screenNeverSleeps;
                screenSaverOff ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver();
            }

            engine.RootsForInput(roots);
            list.Build(roots);
            const std::uint64_t picture = list.Fingerprint();
            const bool changed = redraw || picture != shown || vp.outputWidth != shownWidth ||
                                 vp.outputHeight != shownHeight || engine.defaultFont != shownFont;
            if (changed) {
                renderer.SetViewport(vp);
                renderer.Draw(list, engine.defaultFont);
                SDL_RenderPresent(sdlRenderer.get());
                redraw = false;
                shown = picture;
                shownWidth = vp.outputWidth;
                shownHeight = vp.outputHeight;
                shownFont = engine.defaultFont;
                if (options.stats) ++options.stats->framesDrawn;
            }
            if (options.stats) ++options.stats->frames;

            const double idle = changed ? 0.0 : std::min(engine.SecondsUntilDue(), kIdleFrameSeconds);
            if (idle > 0.0) {
                // Nothing moves: sleep on the event queue until input comes, the game's
                // next timed wait ends or the idle tick; input starts a frame at once.
                const Uint64 until = SDL_GetPerformanceCounter() + static_cast<Uint64>(idle * ticks);
                gotEvent = false;
                while (running && !gotEvent) {
                    Uint64 t = SDL_GetPerformanceCounter();
                    if (t >= until) break;
                    int ms = std::max(1, static_cast<int>((until - t) * 1000 / static_cast<Uint64>(ticks)));
                    if (SDL_WaitEventTimeout(&e, ms)) handle(e);
                }
                due = SDL_GetPerformanceCounter();
                continue;
            }
            // Frame cap: sleep on the event queue until the next frame is due (vsync has
            // usually used the time up already), handling events as they come.
            auto budget = static_cast<Uint64>(ticks / (engine.targetFrameRate > 0 ? engine.targetFrameRate : 60));
            due += budget;
            if (SDL_GetPerformanceCounter() > due + budget) due = SDL_GetPerformanceCounter();
            while (running) {
                Uint64 t = SDL_GetPerformanceCounter();
                int ms = t >= due ? 0 : static_cast<int>((due - t) * 1000 / static_cast<Uint64>(ticks));
                if (ms < 1) break;
                if (SDL_WaitEventTimeout(&e, ms)) handle(e);
            }
        }
    }
    StorePlace(engine, window.get());
    // Nothing may play through the mixer once it is gone.
    engine.SetAudioDevice(nullptr);
    return 0;
}

}  // namespace hd::frontend
