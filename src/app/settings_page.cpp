/*
 * Builds the lobby's settings page with its status popup and carries out what their buttons do.
 * BuildSettingsPage creates the nodes and records in Settings the labels and sprites that change
 * later; SetStrings, ShowStatus, SetSoundIcon and SetSuitsLook then fill them from the AppContext.
 * A click reaches SettingsButtons, which finds the Settings component from the scene's root and
 * picks the action by node name. The sound and suit switches change the context first, then the
 * stored setting, then the look, because the look is drawn from the context.
 */
#include "app/settings_page.h"

#include <array>

#include "app/lobby_scene.h"
#include "app/rename_popup.h"
#include "match_ui/suit_inks.h"
#include "match_ui/ui_builders.h"
#include "platform/device_info.h"
#include "platform/engine.h"
#include "platform/markup.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"
#include "rules/status_figures.h"
#include "services/sound_manager.h"
#include "services/text_id.h"

namespace hd {

namespace {

const Color kValue = Color::FromRgb24(0xFFD24A);
// Preload::SetPrefs reads this same key at start-up, with 0 for a missing value, so both spellings
// must agree or the player's choice is lost.
constexpr const char* kSoundOffKey = "SoundOff";

}  // namespace

std::string EscapeURL(std::string_view text) {
    // Form encoding writes a blank as '+', which mail programs show as a plus: blanks
    // become %20 instead (a '+' of the text itself is %2B either way).
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The longest result is three characters for each byte, when none is kept.
    out.reserve(text.size() * 3);
    // Read as unsigned, a byte above 0x7F gives table indexes from 0 to 15; a negative char would
    // index outside kHex. Text in UTF-8 is escaped byte by byte, so the two bytes C3 A9 become
    // %C3%A9.
    for (unsigned char c : text) {
        // Written as ranges rather than with isalnum, whose answer can depend on the locale.
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '*';
        if (kept) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            // High half first: a line break, 0x0A, gives 0 and A, hence %0A.
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

std::string PlayTimeText(const AppContext& context, std::int64_t ticks) {
    // SplitPlayTime chooses the form, and the form chooses the text. The arguments go from the
    // largest unit to the smallest and must match that text's placeholders in number and order.
    const rules::PlayTimeParts t = rules::SplitPlayTime(ticks);
    using Form = rules::PlayTimeParts::Form;
    switch (t.form) {
        case Form::Seconds: return FormatText(context.Text(TextId::TimeSeconds), {t.seconds});
        case Form::Minutes: return FormatText(context.Text(TextId::TimeMinutesSeconds), {t.minutes, t.seconds});
        case Form::Hours:
            return FormatText(context.Text(TextId::TimeHoursMinutesSeconds), {t.hours, t.minutes, t.seconds});
        case Form::Days:
            return FormatText(context.Text(TextId::TimeDaysHoursMinutesSeconds),
                              {static_cast<long long>(t.days), t.hours, t.minutes, t.seconds});
    }
    // Not reached for the four forms above; it gives the function a result on the path after the
    // switch.
    return {};
}

std::string ContactMailLink(const AppContext& context, const std::string& model, const std::string& os) {
    const std::string name = context.profile ? context.profile->name : std::string();
    // Put together unescaped, then escaped once as a whole. An ampersand in the player's name
    // becomes %26 and so cannot end the body field of the link, and the line breaks arrive as %0A.
    const std::string body = "username : " + name + "\nDevice Model : " + model + "\nDevice OS : " + os +
                             "\n--------------------------\n" + context.Text(TextId::ContactMailBody);
    // The address is a plain one (ServiceConfig checks it): nothing in it needs escaping.
    return "mailto:" + context.services.supportMail + "?subject=" +
           EscapeURL(context.Text(TextId::ContactMailSubject)) + "&body=" + EscapeURL(body);
}

// ---- Settings ------------------------------------------------------------------------------------

void Settings::SetStrings() {
    const AppContext& c = AppContext::Of(*this);
    // The pairs come from BuildSettingsPage and cover the status popup's titles too. The suit
    // switch's caption is not among them, since it follows the setting, so SetSuitsLook writes it.
    for (auto& [label, id] : captions) SetText(label, c.Text(id));
    SetSuitsLook();
}

void Settings::ShowStatus() {
    const AppContext& c = AppContext::Of(*this);
    // Without a profile the figures keep what they last showed, while the sound icon and suit look
    // are still brought up to date.
    if (const PlayerData* p = c.profile.get()) {
        SetText(txt_Winrate, FormatText(c.Text(TextId::StatusWinRateValue),
                                        {rules::WinRatePercent(p->wins, p->matches), p->wins, p->losses}));
        SetText(txt_HighGold, std::to_string(p->best_payout));
        SetText(txt_AccountLevel, FormatText(c.Text(TextId::StatusAccountLevelValue), {p->level}));
        // Escaped like the preview in the rename popup, so markup in a name is shown, not applied.
        SetText(txt_AccountName, EscapeMarkup(p->name));
        SetText(txt_PlayTime, PlayTimeText(c, p->play_ticks));
        SetText(txt_HighStage, FormatText(c.Text(TextId::StageNumber), {p->highest_stage}));
        SetText(txt_HighCard, std::to_string(p->highest_hand_rank));
    }
    SetSoundIcon();
    SetSuitsLook();
}

void Settings::SetSoundIcon() {
    if (img_SoundIcon) img_SoundIcon->SetSprite(AppContext::Of(*this).soundOff ? "Sound_Off" : "Sound");
}

void Settings::SoundOnOff() {
    AppContext& c = AppContext::Of(*this);
    c.soundOff = !c.soundOff;
    // Without a store the switch still works, but lasts for this run only. The stored value is 1
    // for sound off, matching the non-zero test in Preload::SetPrefs.
    if (SettingsStore* store = c.settings()) {
        store->SetInt(kSoundOffKey, c.soundOff ? 1 : 0);
        store->Flush();
    }
    SetSoundIcon();
}

void Settings::SetSuitsLook() {
    const AppContext& c = AppContext::Of(*this);
    const bool four = FourSuitInks(c.suitColours);
    // ColourBlindSafe is tested first, so its caption does not depend on what FourSuitInks answers
    // for it.
    const TextId caption = c.suitColours == SuitColours::ColourBlindSafe ? TextId::SuitColoursColourBlindSafe
                           : four                                      ? TextId::SuitColoursFour
                                                                       : TextId::SuitColoursTwo;
    SetText(txt_Suits, c.Text(caption));
    // The preview in the inks the cards will have; white shows the marks' own red and black.
    for (std::size_t i = 0; i < img_SuitMarks.size(); ++i)
        if (img_SuitMarks[i]) img_SuitMarks[i]->color = four ? FourColourInk(kAllSuits[i]) : Color{};
}

void Settings::SuitColoursOnOff() {
    AppContext& c = AppContext::Of(*this);
    // Standard, four suits, colour-blind safe, and round again.
    switch (c.suitColours) {
    case SuitColours::Two: c.suitColours = SuitColours::Four; break;
    case SuitColours::Four: c.suitColours = SuitColours::ColourBlindSafe; break;
    case SuitColours::ColourBlindSafe: c.suitColours = SuitColours::Two; break;
    }
    // Preload::SetPrefs reads the choice back through StoredSuitColours at the next start.
    StoreSuitColours(c.settings(), c.suitColours);
    SetSuitsLook();
}

void Settings::ContactUs() {
    const DeviceInfo device = ReadDeviceInfo();
    AppContext::Of(*this).OpenUrl(ContactMailLink(AppContext::Of(*this), device.model, device.os));
}

void Settings::Rating() { AppContext::Of(*this).OpenUrl(AppContext::Of(*this).services.storePage); }

void Settings::Facebook() { AppContext::Of(*this).OpenUrl(AppContext::Of(*this).services.socialPage); }

void Settings::OpenLeaderBoard() {
    AppContext& c = AppContext::Of(*this);
    // The callback is optional: while it is unset, the button answers with a notice.
    if (c.showLeaderBoard)
        c.showLeaderBoard();
    else
        c.ShowNotice(c.Text(TextId::LeaderboardUnavailable));
}

void Settings::OpenStatus() {
    if (!Status) return;
    // The figures are read before the popup appears, so each opening shows the profile as it
    // stands at that moment.
    ShowStatus();
    AppContext::Of(*this).OpenPopup(*Status);
}

void Settings::CloseStatus() {
    if (Status) AppContext::Of(*this).ClosePopup(*Status);
}

// ---- SettingsButtons ---------------------------------------------------------------------------------

void SettingsButtons::OnClick() {
    // The search starts from the topmost node because the status popup's buttons hang under the
    // camera's Status node, not under the node that carries Settings; a walk through their own
    // ancestors would miss the component.
    Node* root = &node();
    while (root->parent()) root = root->parent();
    Settings* s = root->GetComponentInChildren<Settings>();
    if (!s) return;
    // These names must match those given in BuildSettingsPage. A name that matches none of them
    // does nothing.
    const std::string& name = node().name;
    if (name == "btn_Sound") s->SoundOnOff();
    else if (name == "btn_Suits") s->SuitColoursOnOff();
    else if (name == "btn_Status") s->OpenStatus();
    else if (name == "btn_StatusClose" || name == "Veil") s->CloseStatus();
    else if (name == "btn_Contact") s->ContactUs();
    else if (name == "btn_Rating") s->Rating();
    else if (name == "btn_Facebook") s->Facebook();
    else if (name == "btn_Leaderboard") s->OpenLeaderBoard();
    else if (name == "btn_Rename") s->Rename();
}

void Settings::Rename() {
    Node* root = &node();
    while (root->parent()) root = root->parent();
    // The rename popup belongs to the lobby, so it is reached through LobbyManager; with no lobby
    // or no popup the button does nothing.
    LobbyManager* lobby = root->GetComponentInChildren<LobbyManager>();
    if (lobby && lobby->renamePopup) OpenRenamePopup(*lobby->renamePopup);
}

// ---- the page --------------------------------------------------------------------------------------------

Settings& BuildSettingsPage(Node& camera, Node& setting, LobbyManager& lobby) {
    auto& settings = setting.AddComponent<Settings>();
    AddSprite(setting, "Back", "panel", {0.f, -70.f}, {690.f, 860.f}, 2);
    Label& title = AddLabel(setting, "txt_Settings_Title", "", {0.f, 320.f}, 40, 6);
    title.outline = true;
    // The two lists run in step: a title and its text id share an index, so both must be appended
    // together.
    lobby.pageTitles.push_back(&title);
    lobby.pageTitleTexts.push_back(TextId::SettingsTab);

    // The buttons, one per row; the sound button carries its icon.
    struct Row {
        const char* name;
        const char* caption;
        TextId text;
        const char* sprite;
    };
    // The order here is the order on the screen, from the top down.
    static constexpr std::array<Row, 8> kRows{{
        {"btn_Sound", "txt_Settings_Sound", TextId::SoundButton, "btn_Blue"},
        {"btn_Status", "txt_Settings_Status", TextId::StatusButton, "btn_Blue"},
        {"btn_Contact", "txt_Settings_Contact", TextId::ContactButton, "btn_Blue"},
        {"btn_Rating", "txt_Settings_Rating", TextId::RateButton, "btn_Blue"},
        {"btn_Facebook", "txt_Settings_Facebook", TextId::SocialButton, "btn_Blue"},
        {"btn_Leaderboard", "txt_Settings_Leaderboard", TextId::LeaderboardButton, "btn_Yellow"},
        {"btn_Rename", "txt_Settings_Rename", TextId::RenameTitle, "btn_Green"},
        {"btn_Suits", "txt_Settings_Suits", TextId::SuitColoursTwo, "btn_Blue"},
    }};
    for (std::size_t i = 0; i < kRows.size(); ++i) {
        // Rows of height 80 at steps of 90 leave gaps of 10: the first sits at 215, the eighth at
        // 215 - 630 = -415, still on the back panel, which ends at -500.
        const float y = 215.f - static_cast<float>(i) * 90.f;
        Node& b = AddButton(setting, kRows[i].name, kRows[i].sprite, "", {0.f, y}, {520.f, 80.f}, 10);
        b.AddComponent<SettingsButtons>();
        Label* caption = b.FindPath("Label")->GetComponent<Label>();
        // From here on the path "Label" no longer finds this node, so the caption must be fetched
        // before the renaming.
        b.FindPath("Label")->name = kRows[i].caption;
        // The text id serves as the mark of the suit row. Its label goes to txt_Suits, which must
        // be set before the layout below uses it.
        if (kRows[i].text == TextId::SuitColoursTwo)
            settings.txt_Suits = caption;  // two texts, by the switch
        else
            settings.captions.emplace_back(caption, kRows[i].text);
    }
    settings.img_SoundIcon =
        &AddSprite(*setting.FindPath("btn_Sound"), "img_SoundIcon", "Sound", {-210.f, 0.f}, {56.f, 56.f}, 12);
    // The suit switch shows the four marks as the cards will draw them, on a card-white strip.
    Node& suits = *setting.FindPath("btn_Suits");
    Node& preview = AddSprite(suits, "img_SuitPreview", "card_bg", {-196.f, 0.f}, {112.f, 52.f}, 12).node();
    // The caption stands right of the preview.
    settings.txt_Suits->node().localPosition.x = 58.f;
    // Centred at 58, a width of 360 runs from -122 to 238: clear of the preview, whose right edge
    // is at -140, and within the button's 260.
    settings.txt_Suits->size.x = 360.f;
    settings.txt_Suits->shrinkToFit = true;
    // This order must match kAllSuits, because SetSuitsLook pairs marks and inks by index.
    static constexpr std::array<const char*, 4> kSuitMarks{"Dia", "Heart", "Clover", "Spade"};
    // The marks stand at -39, -13, 13 and 39, side by side, taking 104 of the strip's 112.
    for (std::size_t i = 0; i < kSuitMarks.size(); ++i)
        settings.img_SuitMarks[i] = &AddSprite(preview, kSuitMarks[i], kSuitMarks[i],
                                               {(static_cast<float>(i) - 1.5f) * 26.f, 0.f}, {26.f, 26.f}, 13);

    // The status popup, over the whole lobby.
    Node& status = camera.AddChild("Status");
    status.localPosition = {0.f, 0.f};
    Sprite& veil = AddSprite(status, "Veil", "white", {0.f, 0.f}, {720.f, 1280.f}, 300, Color{0.f, 0.f, 0.f, 0.7f});
    veil.node().collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};
    // The node's name, "Veil", is what makes a tap outside the panel close the popup.
    veil.node().AddComponent<SettingsButtons>();
    Sprite& panel = AddSprite(status, "Panel", "panel", {0.f, 0.f}, {640.f, 760.f}, 301);
    panel.node().collider = BoxCollider{{0.f, 0.f}, {640.f, 760.f}};  // a tap on the panel keeps it open
    Label& statusTitle = AddLabel(status, "txt_Status_Title", "", {0.f, 320.f}, 40, 303);
    statusTitle.outline = true;
    settings.captions.emplace_back(&statusTitle, TextId::StatusButton);
    // The member pointer says which Settings field receives the value label, so one loop can wire
    // up all the rows and ShowStatus can fill them by field.
    struct Figure {
        const char* title;
        TextId text;
        const char* value;
        Label* Settings::*field;
    };
    static const std::array<Figure, 7> kFigures{{
        {"txt_txt_AccountNameTitle", TextId::StatusName, "txt_AccountName", &Settings::txt_AccountName},
        {"txt_AccountLevelTitle", TextId::StatusAccountLevel, "txt_AccountLevel", &Settings::txt_AccountLevel},
        {"txt_WinrateTitle", TextId::StatusWinRate, "txt_Winrate", &Settings::txt_Winrate},
        {"txt_PlayTimeTitle", TextId::StatusPlayTime, "txt_PlayTime", &Settings::txt_PlayTime},
        {"txt_HighGoldTitle", TextId::StatusBestPayout, "txt_HighGold", &Settings::txt_HighGold},
        {"txt_HighStageTitle", TextId::StatusHighestStage, "txt_HighStage", &Settings::txt_HighStage},
        {"txt_HighCardTitle", TextId::StatusBestHand, "txt_HighCard", &Settings::txt_HighCard},
    }};
    for (std::size_t i = 0; i < kFigures.size(); ++i) {
        // The seven rows run from 220 down to -230, which keeps the last one above the close
        // button's top edge at -270.
        const float y = 220.f - static_cast<float>(i) * 75.f;
        Label& t = AddLabel(status, kFigures[i].title, "", {-150.f, y}, 26, 303);
        t.size = {260.f, 40.f};
        t.align = TextAlign::Left;
        t.shrinkToFit = true;
        settings.captions.emplace_back(&t, kFigures[i].text);
        Label& v = AddLabel(status, kFigures[i].value, "", {140.f, y}, 28, 303, kValue);
        v.size = {300.f, 40.f};
        v.align = TextAlign::Right;
        v.shrinkToFit = true;
        v.outline = true;
        // A long name shows its start, at the figures' size, rather than shrinking away.
        if (kFigures[i].field == &Settings::txt_AccountName) {
            v.shrinkToFit = false;
            v.ellipsis = true;
        }
        // The value label stays empty until ShowStatus writes to it.
        settings.*(kFigures[i].field) = &v;
    }
    Node& close = AddButton(status, "btn_StatusClose", "btn_Red", "", {0.f, -310.f}, {260.f, 80.f}, 303);
    close.AddComponent<SettingsButtons>();
    settings.captions.emplace_back(close.FindPath("Label")->GetComponent<Label>(), TextId::StatusClose);
    // Hidden once built; OpenStatus shows it through OpenPopup.
    status.SetActive(false);
    settings.Status = &status;
    return settings;
}

}  // namespace hd
