// The lobby's settings page: the sound switch (kept under the settings key "SoundOff"),
// the card colours switch (standard, four suits or colour-blind safe, kept under "FourColourSuits"),
// the status popup (name, win rate, best payout, highest hand and stage, account level,
// play time), the contact mail, the store and social pages, and the leaderboard.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/node.h"
#include "platform/widgets.h"
#include "services/app_context.h"

namespace hd {

class LobbyManager;

// URL-encodes `text` for a mailto link (UTF-8 bytes as %XX, letters, digits and "-_.*"
// kept), with every blank as %20, never '+'.
std::string EscapeURL(std::string_view text);

// The play time `ticks` (100 ns each) as the status popup shows it, in the texts'
// language ("05s", "01m 00s", "01h 00m 00s", "1d 00h 00m 00s" in English).
std::string PlayTimeText(const AppContext& context, std::int64_t ticks);

// The mailto link of the contact button: the support address, the subject (text 87)
// and a body of the player's name, the device and text 88, each escaped.
std::string ContactMailLink(const AppContext& context, const std::string& model, const std::string& os);

class Settings final : public Behaviour {
public:
    Settings() { SetWantsUpdate(false); }
    Node* Status = nullptr;  // the status popup
    Sprite* img_SoundIcon = nullptr;
    Label* txt_Suits = nullptr;                // the suit switch's caption, two or four colours
    std::array<Sprite*, 4> img_SuitMarks{};   // its preview, diamonds to spades
    Label* txt_AccountName = nullptr;
    Label* txt_Winrate = nullptr;
    Label* txt_HighGold = nullptr;
    Label* txt_HighCard = nullptr;
    Label* txt_HighStage = nullptr;
    Label* txt_AccountLevel = nullptr;
    Label* txt_PlayTime = nullptr;
    // Captions, each with the text it shows.
    std::vector<std::pair<Label*, TextId>> captions;

    void Start() override { SetStrings(); }
    void OnEnable() override { ShowStatus(); }

    void SetStrings();
    // The status figures, then the sound icon and the suit switch.
    void ShowStatus();
    void SetSoundIcon();
    void SoundOnOff();
    // The suit switch's caption and preview in the colours chosen now.
    void SetSuitsLook();
    // Two colours to four or back, stored at once; cards drawn from now on follow it.
    void SuitColoursOnOff();
    void ContactUs();
    void Rating();
    void Facebook();
    void OpenLeaderBoard();
    void OpenStatus();
    void CloseStatus();
    // Opens the lobby's rename popup; over a complete name it may be closed unchanged.
    void Rename();
};

// Every button of the settings page and its popup: acts by the button's object name.
class SettingsButtons : public Behaviour {
public:
    SettingsButtons() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    void OnClick() override;
};

// Builds the settings page into `setting` and its status popup under `camera`.
Settings& BuildSettingsPage(Node& camera, Node& setting, LobbyManager& lobby);

}  // namespace hd
