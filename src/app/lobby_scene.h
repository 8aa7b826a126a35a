// The "Lobby" scene between matches: the player's status, the pages behind the tab bar
// at the bottom (main, shop, settings) and, on the main page, the horizontal list of
// the twelve channels. Choosing an open channel draws the opponent and opens the match;
// a closed one sends the player to the shop page.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/node.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "services/text_id.h"

namespace hd {

inline constexpr const char* kLobbyScene = "Lobby";

void BuildLobbyScene(Engine& engine, Node& root);

// The tab bar for the page a menu button names: tabs 0 shop, 1 main, 2 settings.
struct TabBarLayout {
    int selected = 1;
    std::array<float, 3> x{};       // tabs' local x
    std::array<float, 3> iconY{};   // icons' local y
    // Where the shop list scrolls to (panel local y, clip offset y); none: it stays.
    std::optional<std::array<float, 2>> shopScroll;
};
// None for a name that is no menu button.
std::optional<TabBarLayout> MenuLayout(std::string_view buttonName);

// The scale of a channel button at canvas x: the list shrinks its buttons away from the
// centre, by 5 % per half screen height.
float ChannelButtonScale(float canvasX);

class LobbyButtons;
class ParticleMove;
class ShopList;
class UpgradeButton;
class RenamePopup;
class QuitPopup;

// The lobby's controller, one per lobby scene.
class LobbyManager final : public Behaviour {
public:
    static constexpr int kChannels = 12;
    static constexpr float kCellWidth = 300.f;  // channel list cell
    static constexpr float kTabWidth = 240.f;  // three tabs fill the canvas's width

    enum class Page { Shop, Main, Setting };

    // ---- scene references (set by the builder) -------------------------------------------
    Node* Main = nullptr;
    Node* Shop = nullptr;
    Node* Setting = nullptr;
    Node* StartList_Scroll = nullptr;  // the channel list's clip panel
    Node* Channel_grid = nullptr;
    std::array<Node*, 3> MainButtons{};  // tabs: 0 shop, 1 main, 2 settings
    std::array<Label*, 3> Menu_Text{};
    std::array<Node*, 3> Menu_Image{};
    Label* txt_AccountLevel = nullptr;
    Label* txt_AccountEXP = nullptr;
    Sprite* accountExperienceGauge = nullptr;
    Label* txt_Gold = nullptr;
    Label* txt_Gem = nullptr;
    Label* txt_Rank = nullptr;
    Label* txt_MatchRating = nullptr;
    Label* txt_OpponentRank = nullptr;
    Sprite* img_Rank = nullptr;
    Label* txt_PlayerName = nullptr;  // the player's name, shown as it is (markup escaped)
    RenamePopup* renamePopup = nullptr;
    QuitPopup* quitPopup = nullptr;  // the back key's, with nothing else open
    Node* Shop_Alarm = nullptr;
    Node* Upgrade_Alarm = nullptr;
    // The shop page's rows and upgrade button (app/shop_page.h), and the coin flights to
    // the gold and gem counters.
    std::vector<ShopList*> shopRows;
    ShopList* freeGoldRow = nullptr;
    ShopList* freeGemRow = nullptr;
    UpgradeButton* upgradeButton = nullptr;
    ParticleMove* Particle_Gold = nullptr;
    ParticleMove* Particle_Gem = nullptr;
    Node* img_Gold_Position = nullptr;
    Node* img_Gem_Position = nullptr;
    Node* LoadingPanel = nullptr;
    std::vector<Label*> pageTitles;  // with the text index each shows, below
    std::vector<TextId> pageTitleTexts;

    // The twelve channel buttons in channel order (built at start).
    std::vector<Node*> StartButtons;
    bool bSearchingGame = false;  // a channel was chosen; further choices are ignored
    bool startgame = false;       // the next frame opens the match

    void Awake() override;
    void Start() override;
    void Update(float dt) override;
    void OnDestroy() override;

    // Settles a match left unfinished by an earlier run (before the status labels show the
    // profile).
    void CheckForceExitGame();
    // Status labels and the channel list.
    void LobbySetting();
    void SetStrings();
    void CreateStartButtons();
    // Brings the list to rest on the richest open channel (not moved when none is open).
    void CheckStartButtons();
    bool CheckGoldLevel(int channel) const;
    void GenerateMatch(int channel);
    // The match preparation a chosen channel starts: the loading panel, the statistics
    // (PrepareRankedMatch), then the game scene.
    Sequence LoadMatch();
    void SetMenuButton(std::string_view name);
    void CheckUpgradeAlarm();
    // The name label; the rename popup opens by itself while the name is incomplete.
    void ShowPlayerName();
    void AskForAName();
    // A balance of the profile changed: the gold changes re-evaluate the channel buttons
    // and the gold label, the gem changes the gem label; both check the upgrade alarm.
    void ProfileChanged(ProfileChange what);
    void ShowPage(Page page);
    Page page() const { return page_; }

    // Puts channel `channel` at the centre of the list.
    void ScrollTo(float channel);

private:
    // A popup of the lobby shows (the rename popup, the status, the leaderboard, …).
    bool AnyPopupOpen() const;

    Page page_ = Page::Main;
    // Dragging the list: the pointer's x at the last frame of the drag.
    std::optional<float> dragX_;
};

// Every lobby button and each channel button: acts by the button's object name.
class LobbyButtons final : public Behaviour {
public:
    LobbyButtons() {
        SetWantsUpdate(false);
        SetWantsStart(false);
    }
    int id = -1;  // the channel of a channel button
    Label* txt_EnterGold = nullptr;
    Label* txt_Title = nullptr;
    Label* txt_EXP_Bonus = nullptr;
    std::vector<Node*> Chennel_Tier;  // one decoration per channel

    void OnClick() override;
    // Refreshes a channel button (only for objects named "Start").
    void SetChannelButton();
};

}  // namespace hd
