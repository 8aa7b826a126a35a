/*
 * Builds a fixed message screen, its lines written out here in two languages, above a button whose
 * click handler sets a quit flag on the engine.
 */
#include "app/profile_in_use_scene.h"

#include <array>

#include "match_ui/ui_builders.h"

namespace hd {

namespace {

class QuitButton : public Behaviour {
public:
    // Only raises the flag; nothing in the scene is torn down during the click.
    void OnClick() override { engine().quitRequested = true; }
};

}  // namespace

void BuildProfileInUseScene(Engine& engine, Node& root) {
    Node& camera = root.AddChild("Camera");
    AddSprite(camera, "Background", "white", {0.f, 0.f}, {720.f, 1280.f}, 0, Color::FromRgb24(0x0F3D2A));
    AddSprite(camera, "Panel", "panel", {0.f, 40.f}, {660.f, 760.f}, 1, Color::FromRgb24(0x17563B));
    AddLabel(camera, "txt_Title", "[FFD24A]Hand[-] Duel", {0.f, 500.f}, 72, 10).outline = true;

    static constexpr std::array<const char*, 3> kEnglish{"This profile is in use", "by another copy of Hand Duel.",
                                                         "Close the other copy first."};
    static constexpr std::array<const char*, 3> kKorean{"이 프로필은 다른 Hand Duel에서", "사용 중입니다.",
                                                        "다른 창을 먼저 닫아 주세요."};
    // One y runs through both loops: English lines land at 300, 244 and 188, the extra 40 widens
    // the gap, and Korean lines follow at 92, 36 and -20.
    float y = 300.f;
    for (const char* line : kEnglish) {
        AddLabel(camera, "txt_InUse_En", line, {0.f, y}, 38, 10);
        y -= 56.f;
    }
    y -= 40.f;
    for (const char* line : kKorean) {
        AddLabel(camera, "txt_InUse_Kr", line, {0.f, y}, 38, 10);
        y -= 56.f;
    }

    Sprite& button = AddSprite(camera, "btn_Quit", "btn_Green", {0.f, -300.f}, {400.f, 110.f}, 200);
    // Taken from the sprite's size, so the click area follows the button if its dimensions change.
    button.node().collider = BoxCollider{{0.f, 0.f}, button.size};
    button.node().AddComponent<QuitButton>();
    // Child of the button's node, so the zero offset is relative to the button.
    Label& caption = AddLabel(button.node(), "Label", "Quit / 종료", {0.f, 0.f}, 44, 201);
    caption.size = button.size;
    caption.outline = true;
    (void)engine;
}

}  // namespace hd
