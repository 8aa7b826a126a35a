/*
 * Lets the player type a name, previews it as it would be stored and writes it to the profile.
 * OpenRenamePopup decides from the stored name whether the popup may be left, then opens it;
 * OnEnable loads that name into the field. Each edit passes through TypeComplete_PlayerName to the
 * preview, while the confirm button and the field's submit both end in CloseRename. Preview and
 * CloseRename clean the text with the same rule, so what is shown is what is taken.
 */
#include "app/rename_popup.h"

#include <string>

#include "match_ui/ui_builders.h"
#include "platform/markup.h"
#include "profile/player_data.h"
#include "rules/player_name.h"
#include "services/app_context.h"
#include "services/name_registry.h"
#include "services/text_id.h"

namespace hd {

namespace {

const Color kFieldBack = Color::FromRgb24(0x0A2A1D);
const Color kNameColour = Color::FromRgb24(0xFFD24A);

std::string StoredName(const Behaviour& b) {
    const PlayerData* p = AppContext::Of(b).profile.get();
    // Without a profile the name is empty, which MayClose treats like any other incomplete name.
    return p ? p->name : std::string();
}

// The popup's buttons, by object name.
class RenameButtons : public Behaviour {
public:
    RenameButtons() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    RenamePopup* popup = nullptr;
    void OnClick() override {
        if (!popup) return;
        // The close button, like any node not named btn_Confirm, ends in Close, which changes no
        // name.
        if (node().name == "btn_Confirm")
            popup->CloseRename();
        else
            popup->Close();
    }
};

}  // namespace

bool RenamePopup::MayClose(std::string_view storedName) { return rules::IsCompleteName(storedName); }

void RenamePopup::OnEnable() {
    const AppContext& context = AppContext::Of(engine());
    SetText(txt_Title, context.Text(TextId::RenameTitle));
    SetText(txt_SubTitle, context.Text(TextId::RenameSubtitle));
    SetText(txt_Confirm, context.Text(TextId::RenameConfirm));
    if (txt_writename) txt_writename->SetValue(StoredName(*this));
    // Called directly, so the preview is right on opening without relying on SetValue to raise the
    // field's onChange.
    TypeComplete_PlayerName();
}

void RenamePopup::TypeComplete_PlayerName() {
    // Cleaned first, then escaped: a colour tag such as [FFD24A] left in the name shows as
    // characters instead of colouring the label.
    if (txt_writename) SetText(txt_Name, EscapeMarkup(rules::CleanPlayerName(txt_writename->value())));
}

bool RenamePopup::CloseRename() {
    AppContext& context = AppContext::Of(engine());
    const std::string name = rules::CleanPlayerName(txt_writename ? txt_writename->value() : std::string());
    if (!rules::IsCompleteName(name)) {
        context.ShowNotice(context.Text(TextId::NameTooShort));
        return false;
    }
    PlayerData* p = context.profile.get();
    // Without a profile there is nowhere to put the name: nothing changes and the popup stays
    // open.
    if (!p) return false;
    // The name given up is never an opponent's (saved with the profile below).
    if (rules::CleanPlayerName(p->name) != name) RememberFormerName(context, p->name);
    // Must come after RememberFormerName, which is handed the old name from this same field. A
    // name equal to the old one once cleaned is not remembered as given up, though it is still
    // stored and saved.
    p->name = name;
    SetText(txt_Name, EscapeMarkup(name));
    RegisterName(context);
    context.ClosePopup(node());
    p->Save();
    // Last, so the callback finds the new name in the profile, the popup closed and Save already
    // called.
    if (onRenamed) onRenamed();
    return true;
}

void RenamePopup::Close() {
    // The hidden button doubles as the lock: while it is inactive, Close does nothing.
    if (RenamePopup_Close && RenamePopup_Close->activeSelf()) AppContext::Of(engine()).ClosePopup(node());
}

RenamePopup& BuildRenamePopup(Node& parent, int depth) {
    Node& root = parent.AddChild("RenamePopup");
    // High on the screen: a phone's keyboard covers the lower half.
    root.localPosition = {0.f, 220.f};
    // The offset of -220 cancels the root's 220, which centres the veil on the screen again.
    Sprite& veil = AddSprite(root, "Veil", "white", {0.f, -220.f}, {720.f, 1280.f}, depth, Color{0.f, 0.f, 0.f, 0.6f});
    veil.node().collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};
    AddSprite(root, "Panel", "panel", {0.f, 0.f}, {620.f, 560.f}, depth + 1);
    auto& popup = root.AddComponent<RenamePopup>();

    popup.txt_Title = &AddLabel(root, "txt_Title", "", {0.f, 210.f}, 40, depth + 2);
    popup.txt_Title->outline = true;
    popup.txt_Title->size = {480.f, 56.f};
    popup.txt_Title->shrinkToFit = true;
    popup.txt_SubTitle = &AddLabel(root, "txt_SubTitle", "", {0.f, 145.f}, 26, depth + 2);
    popup.txt_SubTitle->size = {560.f, 40.f};
    popup.txt_SubTitle->shrinkToFit = true;

    Sprite& box = AddSprite(root, "txt_writename", "white", {0.f, 60.f}, {540.f, 84.f}, depth + 2, kFieldBack);
    box.node().collider = BoxCollider{{0.f, 0.f}, {540.f, 84.f}};
    Label& typed = AddLabel(box.node(), "Label", "", {0.f, 0.f}, 34, depth + 3);
    typed.size = {510.f, 64.f};
    typed.align = TextAlign::Left;
    typed.shrinkToFit = true;
    auto& field = box.node().AddComponent<InputField>();
    field.label = &typed;
    field.characterLimit = rules::kMaxPlayerNameLength;
    field.caretHiddenColor = kFieldBack;
    field.onChange = [&popup](const std::string&) { popup.TypeComplete_PlayerName(); };
    // Submitting from the keyboard follows the same path as the confirm button, including the
    // notice for a name that is too short.
    field.onSubmit = [&popup](const std::string&) { popup.CloseRename(); };
    // Typing or pasting past the longest name: the player is told that the rest was cut.
    field.onLimitReached = [&popup] {
        AppContext& context = AppContext::Of(popup);
        context.ShowNotice(FormatText(context.Text(TextId::NameCut), {static_cast<long long>(rules::kMaxPlayerNameLength)}));
    };
    popup.txt_writename = &field;

    popup.txt_Name = &AddLabel(root, "txt_Name", "", {0.f, -30.f}, 30, depth + 2, kNameColour);
    popup.txt_Name->size = {540.f, 44.f};
    popup.txt_Name->shrinkToFit = true;

    Node& confirm = AddButton(root, "btn_Confirm", "btn_Green", "", {0.f, -170.f}, {240.f, 84.f}, depth + 3);
    confirm.AddComponent<RenameButtons>().popup = &popup;
    popup.btn_Confirm = &confirm;
    popup.txt_Confirm = confirm.FindPath("Label")->GetComponent<Label>();

    Node& close = AddButton(root, "RenamePopup_Close", "btn_Gray", "X", {265.f, 235.f}, {70.f, 70.f}, depth + 3);
    close.AddComponent<RenameButtons>().popup = &popup;
    popup.RenamePopup_Close = &close;

    root.SetActive(false);
    return popup;
}

void OpenRenamePopup(RenamePopup& popup) {
    AppContext& context = AppContext::Of(popup);
    // One answer sets both ways out. For a stored name of one character the close button is hidden
    // and the back key keeps the popup open.
    const bool mayClose = RenamePopup::MayClose(StoredName(popup));
    Show(popup.RenamePopup_Close, mayClose);
    context.OpenPopup(popup.node(), mayClose ? AppContext::BackKey::Closes : AppContext::BackKey::KeepsOpen);
    // Focus comes after opening, when the field is active.
    if (popup.txt_writename) popup.txt_writename->Focus();
}

}  // namespace hd
