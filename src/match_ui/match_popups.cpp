#include "match_ui/match_popups.h"

#include "services/app_context.h"
#include "match/game_engine.h"
#include "match/ui_manager.h"
#include "match_ui/ui_builders.h"
#include "platform/engine.h"
#include "platform/markup.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "services/sound_manager.h"
#include "services/text_id.h"

namespace hd {

namespace {

// A modal popup: a veil that swallows clicks, a panel, a title.
Node& PopupFrame(Node& parent, const char* name, Vec2 size, int depth) {
    Node& popup = parent.AddChild(name);
    Sprite& veil = AddSprite(popup, "Veil", "white", {0.f, 0.f}, {720.f, 1280.f}, depth, Color{0.f, 0.f, 0.f, 0.6f});
    veil.node().collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};
    AddSprite(popup, "Panel", "panel", {0.f, 0.f}, size, depth + 1);
    popup.SetActive(false);
    return popup;
}

Node& PopupButton(Node& popup, const char* name, const char* sprite, const std::string& caption, Vec2 pos,
                  int depth) {
    Node& b = AddButton(popup, name, sprite, caption, pos, {220.f, 80.f}, depth);
    b.AddComponent<PopupButtons>();
    return b;
}

}  // namespace

void ExitPopup::Start() {
    if (auto* t = node().FindPath("txt_Title")) t->GetComponent<Label>()->SetText(AppContext::Of(engine()).Text(TextId::ExitTitle));
    if (auto* t = node().FindPath("txt_Descript")) t->GetComponent<Label>()->SetText(AppContext::Of(engine()).Text(TextId::ExitDescription));
    if (auto* t = node().FindPath("btn_ExitOK/Label")) t->GetComponent<Label>()->SetText(AppContext::Of(engine()).Text(TextId::ExitConfirm));
    if (auto* t = node().FindPath("btn_ExitNO/Label")) t->GetComponent<Label>()->SetText(AppContext::Of(engine()).Text(TextId::ExitCancel));
}

void ExitPopup::ClosePopup() { AppContext::Of(engine()).ClosePopup(node()); }

void ExitPopup::ExitGame() {
    AppContext::Of(engine()).ClosePopup(node());
    if (AppContext::Of(engine()).mode == AppContext::Mode::Game) {
        if (GameEngine::E) GameEngine::E->ExitGame();
    } else {
        engine().quitRequested = true;
    }
}

void ResultSummary::OnEnable() {
    GameEngine* ge = GameEngine::E;
    Node* text = node().FindPath("txt_ResultSummary");
    if (!ge || !ge->state || !text) return;
    const MatchState& state = *ge->state;
    bool won = ge->outcome ? ge->outcome->won : state.HP > 0;
    std::string winner = won ? ge->PlayerName() : ge->enemyName;
    std::string summary = (won ? "[FFD24A]" : "[FF7A6A]") + FormatText(AppContext::Of(engine()).Text(TextId::StageWonBy), {EscapeMarkup(winner)}) + "[-]\n\n";
    summary += FormatText(AppContext::Of(engine()).Text(TextId::StageNumber), {state.stage}) + "\n";
    summary += AppContext::Of(engine()).Text(TextId::ResultRemainingHp) + ": " + std::to_string(state.HP) + " / " + std::to_string(ge->HP_Max) + "\n";
    summary += AppContext::Of(engine()).Text(TextId::ResultGoldEarned) + ": " + std::to_string(state.total_earned);
    text->GetComponent<Label>()->SetText(summary);
}

void PopupButtons::OnClick() {
    const std::string& name = node().name;
    Node* popup = node().parent();
    if (name == "btn_ExitOK" || name == "btn_ExitNO") {
        auto* exit = popup ? popup->GetComponent<ExitPopup>() : nullptr;
        if (!exit) return;
        if (name == "btn_ExitOK")
            exit->ExitGame();
        else
            exit->ClosePopup();
    } else if (name == "btn_ResultExit") {
        if (popup) AppContext::Of(engine()).ClosePopup(*popup);
        engine().LoadScene(kAfterMatchScene);
    } else if (name == "btn_PopupClose") {
        if (popup) AppContext::Of(engine()).ClosePopup(*popup);
    }
}

void BuildMatchPopups(Node& parent, UIManager& ui) {
    constexpr int kDepth = 100000;  // above any number of cards (each card obtained lifts the next by 10)
    {
        Node& exit = PopupFrame(parent, "ExitPopup", {600.f, 420.f}, kDepth);
        AddLabel(exit, "txt_Title", "", {0.f, 140.f}, 36, kDepth + 2).outline = true;
        Label& desc = AddLabel(exit, "txt_Descript", "", {0.f, 40.f}, 26, kDepth + 2);
        desc.size = {540.f, 120.f};
        PopupButton(exit, "btn_ExitOK", "btn_Red", "", {-130.f, -120.f}, kDepth + 3);
        PopupButton(exit, "btn_ExitNO", "btn_Gray", "", {130.f, -120.f}, kDepth + 3);
        exit.AddComponent<ExitPopup>();
        ui.ExitPopup = &exit;
    }
    {
        // Named "Result": the back key never closes it.
        Node& result = PopupFrame(parent, "Result", {620.f, 640.f}, kDepth + 100);
        AddLabel(result, "txt_ResultTitle", AppContext::Of(ui).Text(TextId::ResultTitle), {0.f, 240.f}, 44, kDepth + 102).outline = true;
        Label& summary = AddLabel(result, "txt_ResultSummary", "", {0.f, 40.f}, 28, kDepth + 102);
        summary.size = {560.f, 260.f};
        PopupButton(result, "btn_ResultExit", "btn_Green", AppContext::Of(ui).Text(TextId::ResultToLobby), {0.f, -230.f}, kDepth + 103);
        result.AddComponent<ResultSummary>();
        ui.ResultPanel = &result;
    }
    auto placeholder = [&](const char* name) -> Node* {
        Node& p = PopupFrame(parent, name, {600.f, 700.f}, kDepth + 50);
        PopupButton(p, "btn_PopupClose", "btn_Gray", "X", {0.f, -280.f}, kDepth + 53);
        return &p;
    };
    ui.CombineList = placeholder("CombineList");
    ui.Joker_Popup = placeholder("Joker_Popup");
    ui.Levelup_Panel = placeholder("Levelup_Panel");
}

}  // namespace hd
