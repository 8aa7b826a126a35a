/*
 * Asks before the game ends and carries out the answer. BuildQuitPopup makes the hidden node tree
 * and gives both buttons a pointer to the popup, so a click runs from QuitButtons to Confirm or
 * Cancel. A window close enters through HandleCloseRequest, which lets AskBeforeClosing open the
 * popup or take the close as a yes. Ending the run is a request left in the engine's quitRequested
 * flag.
 */
#include "app/quit_popup.h"

#include <tuple>

#include "match_ui/game_engine.h"
#include "match_ui/ui_builders.h"
#include "platform/widgets.h"
#include "services/app_context.h"
#include "services/text_id.h"

namespace hd {

namespace {

// The popup's two buttons, by object name.
class QuitButtons : public Behaviour {
public:
    QuitButtons() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    QuitPopup* popup = nullptr;
    void OnClick() override {
        if (!popup) return;
        // Any name but btn_QuitOK cancels, so the names here and in BuildQuitPopup must change
        // together.
        if (node().name == "btn_QuitOK")
            popup->Confirm();
        else
            popup->Cancel();
    }
};

// A match that has not reached its end yet.
GameEngine* MatchUnderWay(Engine& engine) {
    GameEngine* ge = GameEngine::Running(engine);
    // Once the outcome is set the match counts as over, and closing the window no longer asks.
    return ge && ge->state && !ge->outcome ? ge : nullptr;
}

}  // namespace

void QuitPopup::OnEnable() {
    const AppContext& context = AppContext::Of(engine());
    SetText(txt_Title, context.Text(TextId::ExitTitle));
    SetText(txt_Descript, context.Text(kind == Kind::LeaveMatch ? TextId::LeaveMatchDescription : TextId::ExitDescription));
    SetText(txt_OK, context.Text(TextId::ExitConfirm));
    SetText(txt_NO, context.Text(TextId::ExitCancel));
}

void QuitPopup::Open() {
    if (!showing()) AppContext::Of(engine()).OpenPopup(node());
}

void QuitPopup::Cancel() { AppContext::Of(engine()).ClosePopup(node()); }

void QuitPopup::Confirm() {
    // The match is looked up again below because it may have reached its outcome while the popup
    // was open; then ExitGame is skipped and just the quit request remains.
    AppContext::Of(engine()).ClosePopup(node());
    // Given up now, the loss is settled and saved before the run ends, rather than
    // charged by the next start.
    if (kind == Kind::LeaveMatch)
        if (GameEngine* ge = MatchUnderWay(engine())) ge->ExitGame();
    engine().quitRequested = true;
}

// With a match running, the first close opens the popup and a second finds it showing and
// confirms. Both return true, since Confirm sets quitRequested itself.
bool QuitPopup::AskBeforeClosing() {
    if (kind != Kind::LeaveMatch || !MatchUnderWay(engine())) return false;
    if (showing())
        Confirm();
    else
        Open();
    return true;
}

QuitPopup& BuildQuitPopup(Node& parent, QuitPopup::Kind kind, int depth) {
    Node& root = parent.AddChild(kind == QuitPopup::Kind::LeaveMatch ? "LeaveMatchPopup" : "QuitPopup");
    root.SetActive(false);
    Sprite& veil = AddSprite(root, "Veil", "white", {0.f, 0.f}, {720.f, 1280.f}, depth, Color{0.f, 0.f, 0.f, 0.6f});
    veil.node().collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};
    AddSprite(root, "Panel", "panel", {0.f, 0.f}, {600.f, 420.f}, depth + 1);
    auto& popup = root.AddComponent<QuitPopup>();
    popup.kind = kind;
    popup.txt_Title = &AddLabel(root, "txt_Title", "", {0.f, 140.f}, 36, depth + 2);
    popup.txt_Title->outline = true;
    popup.txt_Title->size = {540.f, 50.f};
    popup.txt_Title->shrinkToFit = true;
    popup.txt_Descript = &AddLabel(root, "txt_Descript", "", {0.f, 40.f}, 26, depth + 2);
    popup.txt_Descript->size = {540.f, 120.f};
    popup.txt_Descript->shrinkToFit = true;
    // The sign of x picks the label field: -130 fills txt_OK, 130 fills txt_NO.
    for (const auto& [name, sprite, x] : {std::tuple{"btn_QuitOK", "btn_Red", -130.f}, std::tuple{"btn_QuitNO", "btn_Gray", 130.f}}) {
        Node& b = AddButton(root, name, sprite, "", {x, -120.f}, {220.f, 80.f}, depth + 3);
        b.AddComponent<QuitButtons>().popup = &popup;
        (x < 0.f ? popup.txt_OK : popup.txt_NO) = b.GetComponentInChildren<Label>();
    }
    return popup;
}

void HandleCloseRequest(Engine& engine) {
    if (Node* n = engine.sceneRoot().FindPath(kLeaveMatchPopupPath))
        if (auto* popup = n->GetComponent<QuitPopup>(); popup && popup->AskBeforeClosing()) return;
    engine.quitRequested = true;
}

}  // namespace hd
