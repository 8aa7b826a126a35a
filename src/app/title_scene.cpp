#include "app/title_scene.h"

#include <array>

#include "app/lobby_scene.h"
#include "app/match_start.h"
#include "match_ui/sprite_catalog.h"
#include "match_ui/ui_builders.h"
#include "platform/tween.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "services/sound_manager.h"
#include "services/text_id.h"

namespace hd {

namespace {

// The start button: a player who has not finished the tutorial goes straight into the
// tutorial match (channel 0); everyone else opens the lobby.
class TitleButtons : public Behaviour {
public:
    void OnClick() override {
        const PlayerData* p = AppContext::Of(engine()).profile.get();
        if (p && !p->bCompleteTutorial)
            StartMatch(engine(), 0);
        else
            engine().LoadScene(kLobbyScene);
    }
};

// One card face: background, border, two number marks and the suit mark.
void AddCardFace(Node& parent, int number, int suit, Vec2 pos, float rotation, int depth) {
    Node& card = parent.AddChild("Card");
    card.localPosition = pos;
    card.localRotation = rotation;
    AddSprite(card, "background", "card_bg", {0.f, 0.f}, {150.f, 210.f}, depth);
    AddSprite(card, "border_gradation", "card_border", {0.f, 0.f}, {150.f, 210.f}, depth + 1,
              Color::FromRgb24(0xA6A6A6));
    bool red = suit < 2;
    Color ink = red ? Color{0.85f, 0.1f, 0.15f, 1.f} : Color{0.1f, 0.1f, 0.12f, 1.f};
    std::string mark = "0_" + std::to_string(number);
    AddSprite(card, "number_text", mark, {-48.f, 76.f}, NaturalSpriteSize(mark), depth + 2, ink);
    auto& bottom = AddSprite(card, "number_text", mark, {48.f, -76.f}, NaturalSpriteSize(mark), depth + 2, ink);
    bottom.node().localRotation = 180.f;
    static constexpr std::array<const char*, 4> kSuits{"Dia", "Heart", "Clover", "Spade"};
    AddSprite(card, "tier", kSuits[static_cast<std::size_t>(suit)], {0.f, 0.f}, {72.f, 72.f}, depth + 2, ink);
}

}  // namespace

void BuildTitleScene(Engine& engine, Node& root) {
    AppContext::Of(engine).ForgetSceneObjects();

    Node& camera = root.AddChild("Camera");
    AddSprite(camera, "Background", "white", {0.f, 0.f}, {720.f, 1280.f}, 0, Color::FromRgb24(0x0F3D2A));
    AddSprite(camera, "Felt", "panel", {0.f, 60.f}, {660.f, 900.f}, 1, Color::FromRgb24(0x17563B));

    AddLabel(camera, "txt_Title", "[FFD24A]Hand[-] Duel", {0.f, 430.f}, 88, 10).outline = true;

    // A fan of a royal flush in hearts.
    static constexpr std::array<int, 5> kFan{10, 11, 12, 13, 14};
    for (std::size_t i = 0; i < kFan.size(); ++i) {
        float k = static_cast<float>(i) - 2.f;
        AddCardFace(camera, kFan[i], 1, {k * 95.f, 60.f - k * k * 10.f}, -k * 8.f, 20 + static_cast<int>(i) * 10);
    }

    Node& start = AddButton(camera, "btn_Start", "btn_Green", AppContext::Of(engine).Text(TextId::TapToContinue), {0.f, -330.f}, {400.f, 110.f}, 200);
    start.AddComponent<TitleButtons>();
    auto& pulse = start.AddComponent<TweenScale>();
    pulse.from = {1.f, 1.f};
    pulse.to = {1.05f, 1.05f};
    pulse.duration = 0.8f;
    pulse.style = TweenStyle::PingPong;

    AddLabel(camera, "txt_Version", std::string("v") + HANDDUEL_VERSION, {0.f, -600.f}, 22, 10,
             Color{1.f, 1.f, 1.f, 0.5f});

    // The sound player: kept from the first scene on; a copy made by a later load goes.
    Node& soundNode = root.AddChild("SoundManager");
    soundNode.AddComponent<AudioSource>();
    soundNode.AddComponent<SoundManager>();
    (void)engine;
}

}  // namespace hd
