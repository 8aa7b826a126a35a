#include "app/preload_scene.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>

#include "app/lobby_scene.h"
#include "app/match_preparation.h"
#include "app/match_start.h"
#include "match_ui/suit_inks.h"
#include "match_ui/sprite_catalog.h"
#include "match_ui/ui_builders.h"
#include "platform/settings_store.h"
#include "platform/tween.h"
#include "services/app_context.h"
#include "services/name_registry.h"
#include "services/sound_manager.h"
#include "services/text_id.h"
#include "services/text_reader.h"

namespace hd {

namespace {

// The cloud client's dependency check: it opens the store on the client's worker and
// answers in a later frame. Without a client (tools, tests) the game is offline anyway.
void CheckCloudDependencies(AppContext& context, Preload::DependenciesChecked done) {
    if (!context.cloud) {
        done(true, {});
        return;
    }
    context.cloud->CheckDependencies(std::move(done));
}

// One card face: background, border, two number marks and the suit mark.
void AddCardFace(Node& parent, int number, Suit suit, SuitColours colours, Vec2 pos, float rotation, int depth) {
    Node& card = parent.AddChild("Card");
    card.localPosition = pos;
    card.localRotation = rotation;
    AddSprite(card, "background", "card_bg", {0.f, 0.f}, {150.f, 210.f}, depth);
    AddSprite(card, "border_gradation", "card_border", {0.f, 0.f}, {150.f, 210.f}, depth + 1,
              Color::FromRgb24(0xA6A6A6));
    const Color ink = SuitInk(suit, colours, Color{0.85f, 0.1f, 0.15f, 1.f}, Color{0.1f, 0.1f, 0.12f, 1.f});
    std::string mark = "0_" + std::to_string(number);
    AddSprite(card, "number_text", mark, {-48.f, 76.f}, NaturalSpriteSize(mark), depth + 2, ink);
    auto& bottom = AddSprite(card, "number_text", mark, {48.f, -76.f}, NaturalSpriteSize(mark), depth + 2, ink);
    bottom.node().localRotation = 180.f;
    static constexpr std::array<const char*, 4> kSuits{"Dia", "Heart", "Clover", "Spade"};
    AddSprite(card, "tier", kSuits[static_cast<std::size_t>(SuitIndex(suit))], {0.f, 0.f}, {72.f, 72.f}, depth + 2, ink);
}

constexpr float kBarWidth = 420.f;

}  // namespace

struct Preload::CheckState {
    std::mutex mutex;
    bool answered = false;
    bool available = false;
    std::string why;
};

void Preload::Awake() {
    AppContext& context = AppContext::Of(*this);
    context.mode = AppContext::Mode::Lobby;
    context.ForgetSceneObjects();
    engine().targetFrameRate = 60;
    engine().screenNeverSleeps = true;
    SetPrefs();
    try {
        context.ReadTexts();
    } catch (const TextDocumentError& e) {
        textError = e.what();
        return;
    }
    InitData();
}

void Preload::SetPrefs() {
    const SettingsStore* settings = AppContext::Of(*this).settings();
    AppContext::Of(*this).soundOff = settings && settings->GetInt("SoundOff", 0) != 0;
    AppContext::Of(*this).suitColours = StoredSuitColours(settings);
}

void Preload::InitData() {
    // Made and saved when none is stored; a stored one has a positive gold field cleared
    // and the time spent away credited to the free-gem wait.
    profileProblem = AppContext::Of(*this).LoadProfile().problem;
}

void Preload::Start() {
    if (!textError.empty()) return;  // the game does not start
    if (!clock)
        clock = [] { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    startedAt_ = clock();
    check_ = std::make_shared<CheckState>();
    std::function<void(DependenciesChecked)> start = checkDependencies;
    if (!start) start = [this](DependenciesChecked done) { CheckCloudDependencies(AppContext::Of(*this), done); };
    // The continuation holds only the shared state: it may come after this scene is gone.
    start([state = check_](bool available, std::string why) {
        std::lock_guard lock(state->mutex);
        if (state->answered) return;
        state->answered = true;
        state->available = available;
        state->why = std::move(why);
    });
}

void Preload::Finish(bool available, const std::string& why) {
    if (available)
        RegisterName(AppContext::Of(*this));  // the shared name list, and the opponents' names from it
    else
        engine().log().Error("not all dependencies of the cloud database client could be resolved: " + why +
                             "; the game goes on without the cloud");
    bLoadComplete = true;
}

void Preload::Update(float) {
    if (switched_ || !check_) return;
    // A scene asked for by someone else meanwhile (a test, a tool) is opened instead.
    if (engine().sceneLoadPending()) {
        switched_ = true;
        return;
    }
    if (!bLoadComplete) {
        bool answered = false, available = false;
        std::string why;
        {
            std::lock_guard lock(check_->mutex);
            answered = check_->answered;
            available = check_->available;
            why = check_->why;
        }
        const double waited = clock() - startedAt_;
        if (answered)
            Finish(available, why);
        else if (waited >= kDependencyCheckSeconds)
            Finish(false, "no answer within " + std::to_string(static_cast<int>(kDependencyCheckSeconds)) + " s");
        if (loadingBar)
            loadingBar->fillAmount =
                bLoadComplete ? 1.f
                              : std::clamp(0.2f + 0.8f * static_cast<float>(waited / kDependencyCheckSeconds), 0.f, 1.f);
        if (!bLoadComplete) return;
    }
    engine().log().Write("LoadScene");
    bLoadComplete = false;
    switched_ = true;
    const PlayerData* profile = AppContext::Of(*this).profile.get();
    if (profile && profile->tutorial_complete) {
        engine().LoadScene(kLobbyScene);
    } else {
        // The first match: channel 0 against an opponent rated near the player.
        PrepareMatch(engine(), 0);
        LoadMatch();
    }
}

void Preload::LoadMatch() { StartSequence(PrepareFirstMatch(engine())); }

void BuildPreloadScene(Engine& engine, Node& root) {
    // The preparation runs first: the labels below show the texts it reads.
    auto& preload = root.AddChild("Preload").AddComponent<Preload>();
    AppContext& context = AppContext::Of(engine);
    const bool texts = preload.textError.empty();

    Node& camera = root.AddChild("Camera");
    AddSprite(camera, "Background", "white", {0.f, 0.f}, {720.f, 1280.f}, 0, Color::FromRgb24(0x0F3D2A));
    AddSprite(camera, "Felt", "panel", {0.f, 60.f}, {660.f, 900.f}, 1, Color::FromRgb24(0x17563B));
    AddLabel(camera, "txt_Title", "[FFD24A]Hand[-] Duel", {0.f, 430.f}, 88, 10).outline = true;

    // A fan of a royal flush in hearts.
    static constexpr std::array<int, 5> kFan{10, 11, 12, 13, 14};
    for (std::size_t i = 0; i < kFan.size(); ++i) {
        float k = static_cast<float>(i) - 2.f;
        AddCardFace(camera, kFan[i], Suit::Heart, context.suitColours, {k * 95.f, 60.f - k * k * 10.f}, -k * 8.f, 20 + static_cast<int>(i) * 10);
    }

    // The loading look: a pulsing caption over a bar that fills while the game gets ready.
    Node& loading = camera.AddChild("LoadingPanel");
    loading.localPosition = {0.f, -330.f};
    Label& caption = AddLabel(loading, "txt_Loading", texts ? context.Text(TextId::StartupLoading) : std::string(),
                              {0.f, 40.f}, 36, 200);
    caption.outline = true;
    auto& pulse = caption.node().AddComponent<TweenAlpha>();
    pulse.from = 1.f;
    pulse.to = 0.45f;
    pulse.duration = 0.7f;
    pulse.style = TweenStyle::PingPong;
    AddSprite(loading, "LoadingBar_Back", "bar_bg", {0.f, -30.f}, {kBarWidth + 4.f, 22.f}, 200);
    Sprite& bar = AddSprite(loading, "LoadingBar", "bar_fill", {0.f, -30.f}, {kBarWidth, 18.f}, 201,
                            Color::FromRgb24(0xFFD24A));
    bar.fillAmount = 0.2f;
    preload.loadingBar = &bar;

    AddLabel(camera, "txt_Version", std::string("v") + HANDDUEL_VERSION, {0.f, -600.f}, 22, 10,
             Color{1.f, 1.f, 1.f, 0.5f});

    // The sound player: kept from the first scene on; a copy made by a later load goes.
    Node& soundNode = root.AddChild("SoundManager");
    soundNode.AddComponent<AudioSource>();
    soundNode.AddComponent<SoundManager>();
}

}  // namespace hd
