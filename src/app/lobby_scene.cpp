/*
 * Builds the lobby's node tree and runs it: the status panel, the main, shop and settings pages,
 * the tab bar and the popups. BuildLobbyScene creates the nodes and stores them in the
 * LobbyManager's fields, which the manager's methods then fill and move. Taps arrive at
 * LobbyButtons::OnClick, which finds the manager through the scene root and picks an action by the
 * node's name, so node names are part of the logic here. Gold, gems and the chosen opponent live
 * in the shared AppContext and its profile, and profile changes come back through ProfileChanged.
 * A match starts in two steps: GenerateMatch draws the opponent and sets a flag, and the next
 * Update that sees it starts the loading sequence.
 */
#include "app/lobby_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/match_preparation.h"
#include "app/match_start.h"
#include "app/quit_popup.h"
#include "app/settings_page.h"
#include "app/shop_page.h"
#include "app/rename_popup.h"
#include "match_ui/ui_builders.h"
#include "platform/hover.h"
#include "platform/input.h"
#include "platform/markup.h"
#include "platform/tween.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "services/sound_manager.h"
#include "rules/lobby.h"
#include "services/text_id.h"
#include "rules/channel_tables.h"

namespace hd {

namespace {

// Despite its name this scales a horizontal distance: ChannelButtonScale divides a button's x by
// it.
constexpr float kHalfScreenHeight = 640.f;
// Lies between the resting height 80 and the selected height 100 of MenuLayout, so a newly
// selected icon travels the last 10 units.
constexpr float kSelectedIconStart = 90.f;
const Color kGold = Color::FromRgb24(0xFFD24A);
const Color kBonusGreen = Color::FromRgb24(0x7CE07A);
const Color kTab = Color::FromRgb24(0x24463A);
const Color kSelectedTab = Color::FromRgb24(0x2E7D5B);

constexpr std::int64_t kDeveloperGold = 10000;  // what the developer mode's AddMoney button grants

const std::string& Text(const Behaviour& b, TextId id) { return AppContext::Of(b).Text(id); }

std::string Grouped(std::int64_t v) { return FormatText("{0:N0}", {static_cast<long long>(v)}); }

rules::ChannelTable Channels() { return rules::kChannelValues; }

// Without a context or a profile the player counts as having no gold, so the channel rules can
// still be asked.
std::int64_t GoldOf(const Engine& e) {
    const AppContext* c = AppContext::Find(&e);
    return c && c->profile ? c->profile->Gold() : 0;
}

// Whether the shop's free gold can be earned (a rewarded advert exists); until it can,
// a player out of gold keeps the lowest channel.
bool FreeGoldOffered(const Engine& e) {
    const AppContext* c = AppContext::Find(&e);
    return c && static_cast<bool>(c->showRewardedAdvert);
}

// The node itself counts as under its ancestor; a null node, such as when nothing was pressed,
// gives false.
bool IsUnder(const Node* n, const Node* ancestor) {
    for (; n; n = n->parent())
        if (n == ancestor) return true;
    return false;
}

// Makes one tab of the bar. The name is what LobbyButtons::OnClick acts on, and the children's
// names are looked up again by BuildLobbyScene, so they must change together. It uses three
// depths, from depth to depth + 2.
Node& AddTab(Node& bar, const char* name, const char* icon, int depth) {
    Node& tab = AddSprite(bar, name, "Menu_Under", {0.f, 0.f}, {LobbyManager::kTabWidth, 120.f}, depth, kTab).node();
    tab.collider = BoxCollider{{0.f, 0.f}, {LobbyManager::kTabWidth, 120.f}};
    tab.AddComponent<ButtonSound>();
    tab.AddComponent<LobbyButtons>();
    // Icon and caption stand on the tab's bottom edge.
    Node& pivot = tab.AddChild("Pivot");
    // Half the tab's height of 120 below its centre, so the icon heights in MenuLayout are
    // measured from the bottom edge.
    pivot.localPosition = {0.f, -60.f};
    Node& image = AddSprite(pivot, "Menu_Image", icon, {0.f, 50.f}, {64.f, 64.f}, depth + 1).node();
    // Kept off until SetMenuButton gives it its end points; only the selected tab's tween is
    // switched on.
    auto& rise = image.AddComponent<TweenPosition>();
    rise.duration = 0.25f;
    rise.SetEnabled(false);
    Label& caption = AddLabel(pivot, "Menu_Text", "", {0.f, 28.f}, 26, depth + 2);
    caption.outline = true;
    caption.size = {LobbyManager::kTabWidth - 8.f, 36.f};
    caption.shrinkToFit = true;
    caption.wrap = true;
    tab.AddComponent<HoverInfo>().highlight = true;
    return tab;
}

// A status label explains itself when the mouse rests on its box.
void AddTooltip(Label& label, TooltipId id) {
    // The area is taken from the label's size now, so a label must have its final size before it
    // gets a tooltip. The text is looked up at each request instead, and is empty when the node
    // has no context.
    auto& info = label.node().AddComponent<HoverInfo>();
    info.area = Rect{{0.f, 0.f}, label.size};
    info.text = [id](const Node& n) {
        const AppContext* context = AppContext::Find(n.engine());
        return context ? context->Tooltip(id) : std::string();
    };
}

// The lobby's music: it plays while the lobby shows and the sound is on, follows the
// settings' sound switch at once, and stops with the lobby.
class LobbyMusic : public Behaviour {
public:
    // Compares the wanted state with the current one every frame and touches the audio only when
    // they differ; calling PlayLoop on each frame would ask for the loop again and again. An empty
    // file name counts as no music.
    void Update(float) override {
        const AppContext& context = AppContext::Of(*this);
        const bool wanted = !context.soundOff && !context.lobbyMusic.file.empty();
        if (wanted == playing_) return;
        playing_ = wanted;
        if (wanted)
            engine().audio().PlayLoop(context.lobbyMusic);
        else
            engine().audio().StopLoop();
    }
    // The engine pointer is checked because the node may no longer have one. The loop is stopped
    // only if this component started it.
    void OnDestroy() override {
        if (Engine* e = node().engine(); e && playing_) e->audio().StopLoop();
    }

private:
    // What was last asked of the audio, not what the settings want; Update relies on the two being
    // kept apart.
    bool playing_ = false;
};

}  // namespace

// ---- pure layout --------------------------------------------------------------------------------

std::optional<TabBarLayout> MenuLayout(std::string_view name) {
    // Maps a button name to the look of the tab bar. All three arrays are indexed as the tabs are:
    // 0 shop, 1 main, 2 settings. The selected tab's icon stands at 100 and the others at 80.
    TabBarLayout l;
    // The tabs keep their places whichever is selected, so a tab is where it was tapped
    // last time; the selected one is marked by its face, caption and risen icon.
    l.x = {-LobbyManager::kTabWidth, 0.f, LobbyManager::kTabWidth};
    if (name == "btn_Menu") {
        l.selected = 1;
        l.iconY = {80.f, 100.f, 80.f};
    } else if (name == "btn_Shop" || name == "btn_Gold" || name == "btn_Cash") {
        l.selected = 0;
        l.iconY = {100.f, 80.f, 80.f};
        // The two counter buttons select the shop tab like btn_Shop, and additionally set
        // shopScroll. SetMenuButton tests only whether it is set, not its numbers.
        if (name == "btn_Gold") l.shopScroll = std::array<float, 2>{1226.f, -1186.f};
        if (name == "btn_Cash") l.shopScroll = std::array<float, 2>{350.f, -310.f};
    } else if (name == "btn_Setting") {
        l.selected = 2;
        l.iconY = {80.f, 80.f, 100.f};
    } else {
        // An unknown name gives no layout, and SetMenuButton then leaves the bar as it is.
        return std::nullopt;
    }
    return l;
}

// Shrinks a channel button by up to 5% per 640 units from the centre, alike on both sides: x = 0
// gives 1, x = 320 or -320 gives 0.975, x = 640 gives 0.95.
float ChannelButtonScale(float canvasX) { return 1.f - std::abs(canvasX / kHalfScreenHeight * 0.05f); }

// ---- LobbyManager -----------------------------------------------------------------------------------

void LobbyManager::Awake() {
    // The mode is set and the old scene's objects are forgotten before this lobby enters itself
    // and its callbacks in the context.
    AppContext::Of(engine()).mode = AppContext::Mode::Lobby;
    AppContext::Of(*this).ForgetSceneObjects();
    // The profile's balance changes reach this lobby while it lives (and never after).
    AppContext::Of(*this).lobby = this;
    AppContext::Of(*this).lobbyProfileChanged = [this](ProfileChange what) { ProfileChanged(what); };
    // The back key with nothing open asks whether to quit; not once a match is chosen.
    AppContext::Of(*this).openExitPopup = [this] {
        // Both conditions are read when the key is pressed, so the popup may be attached after
        // Awake has run.
        if (quitPopup && !bSearchingGame) quitPopup->Open();
    };
}

// Takes the exit callback back only while the context still names this lobby; if another lobby has
// registered itself since, its callback must stay.
void LobbyManager::OnDestroy() {
    AppContext* context = AppContext::Find(node().engine());
    if (context && context->lobby.get() == this) context->openExitPopup = nullptr;
}

// Brings the labels in line after the profile changed. Gold decides more than its label: which
// channels are open and what the free gold row offers. Any change other than gold refreshes the
// gems. The upgrade button and the alarms are checked in both cases.
void LobbyManager::ProfileChanged(ProfileChange what) {
    const PlayerData* p = AppContext::Of(engine()).profile.get();
    if (!p) return;
    if (what == ProfileChange::Gold) {
        for (Node* b : StartButtons)
            if (auto* buttons = b->GetComponent<LobbyButtons>()) buttons->SetChannelButton();
        SetText(txt_Gold, Grouped(p->Gold()));
        if (freeGoldRow) freeGoldRow->SetGoods();  // its amount follows the gold in hand
    } else {
        SetText(txt_Gem, Grouped(p->Gems()));
    }
    if (upgradeButton) upgradeButton->SetButton();
    CheckUpgradeAlarm();
}

// The order matters: an abandoned match is settled first, so that LobbySetting shows the gold and
// record after the loss and rests the list on a channel the remaining gold allows.
void LobbyManager::Start() {
    CheckForceExitGame();
    LobbySetting();
    SetStrings();
    SetMenuButton("btn_Menu");
    AskForAName();
    CheckUpgradeAlarm();
}

// The name is free text, so its markup is escaped before it reaches a label that would interpret
// it.
void LobbyManager::ShowPlayerName() {
    const PlayerData* p = AppContext::Of(engine()).profile.get();
    SetText(txt_PlayerName, p ? EscapeMarkup(p->name) : std::string());
}

// Opens the rename popup when the stored name is one that the popup itself would not let the
// player close with. Without a profile nothing is asked.
void LobbyManager::AskForAName() {
    ShowPlayerName();
    const PlayerData* p = AppContext::Of(engine()).profile.get();
    if (renamePopup && p && !RenamePopup::MayClose(p->name)) OpenRenamePopup(*renamePopup);
}

void LobbyManager::CheckForceExitGame() {
    // A match the last run left without a result (window closed, process killed) is
    // charged as a loss; settling clears its mark, so it is charged once.
    PlayerData* p = AppContext::Of(engine()).profile.get();
    if (p && p->SettleAbandonedMatch()) engine().log().Write("abandoned match settled as a loss");
}

// Fills the status panel from the profile, then builds the channel buttons and rests the list.
// Without a profile the labels keep their empty texts, but the channels are still built.
void LobbyManager::LobbySetting() {
    if (const PlayerData* p = AppContext::Of(engine()).profile.get()) {
        // Until the placement matches are played the label shows their count instead of a rank.
        if (p->placement_matches < PlayerData::kPlacementMatches)
            SetText(txt_Rank, FormatText(Text(*this, TextId::RankUnranked), {p->placement_matches}));
        else
            SetText(txt_Rank, FormatText(Text(*this, TextId::Rank), {p->rank, p->max_rank}));
        if (img_Rank) img_Rank->SetSprite("tier_" + std::to_string(p->rank));
        SetText(txt_MatchRating, FormatText(Text(*this, TextId::MatchRecord), {p->matches, p->wins, p->losses}));
        SetText(txt_AccountLevel, std::to_string(p->level));
        // Read even at the highest level, where the text is replaced but the gauge is still
        // computed from it.
        const int need = p->ExperienceToNextLevel();
        if (p->level < PlayerData::kMaxLevel)
            SetText(txt_AccountEXP, std::to_string(p->exp) + " / " + std::to_string(need));
        else
            SetText(txt_AccountEXP, Text(*this, TextId::MaxLevelExp));
        // The test for need > 0 avoids a division by zero and leaves the gauge empty. With 150 of
        // 200 experience the fill is 0.75; anything beyond the goal is clamped to a full bar.
        if (accountExperienceGauge)
            accountExperienceGauge->fillAmount = need > 0 ? std::clamp(static_cast<float>(p->exp) / need, 0.f, 1.f) : 0.f;
        SetText(txt_Gold, Grouped(p->Gold()));
        SetText(txt_Gem, Grouped(p->Gems()));
    }
    // Hidden until GenerateMatch has drawn an opponent to show.
    if (txt_OpponentRank) txt_OpponentRank->node().SetActive(false);
    CreateStartButtons();
    CheckStartButtons();
}

// pageTitles and pageTitleTexts run in parallel: entry i of one belongs to entry i of the other,
// so whoever adds a title must add its text too. The tab captions follow the tab order shop, main,
// settings.
void LobbyManager::SetStrings() {
    for (std::size_t i = 0; i < pageTitles.size(); ++i) SetText(pageTitles[i], Text(*this, pageTitleTexts[i]));
    static constexpr std::array<TextId, 3> kTabTexts{TextId::ShopTab, TextId::MainTab, TextId::SettingsTab};
    for (std::size_t i = 0; i < Menu_Text.size(); ++i) SetText(Menu_Text[i], Text(*this, kTabTexts[i]));
}

void LobbyManager::CreateStartButtons() {
    // Builds the buttons once; a second call would otherwise add another set to the same grid.
    if (!Channel_grid || !StartButtons.empty()) return;
    for (int id = 0; id < kChannels; ++id) {
        const int depth = 20;
        Sprite& face = AddSprite(*Channel_grid, "Start", "panel", {0.f, 0.f}, {260.f, 500.f}, depth);
        Node& b = face.node();
        b.collider = BoxCollider{{0.f, 0.f}, {260.f, 500.f}};
        b.AddComponent<ButtonSound>();
        auto& buttons = b.AddComponent<LobbyButtons>();
        // The id must be set before SetChannelButton below, which picks the channel's texts,
        // emblem and entry rule by it.
        buttons.id = id;
        Node& tiers = b.AddChild("Chennel_Tier");
        tiers.localPosition = {0.f, 30.f};
        // Every button gets the emblems of all channels, hidden; SetChannelButton then shows the
        // one whose index equals the button's id. Emblem t uses sprite t + 1, so channel 0 shows
        // tier_1.
        for (int t = 0; t < kChannels; ++t) {
            Node& deco = AddSprite(tiers, "Tier_" + std::to_string(t), "tier_" + std::to_string(t + 1), {0.f, 0.f},
                                   {150.f, 150.f}, depth + 1)
                             .node();
            deco.SetActive(false);
            buttons.Chennel_Tier.push_back(&deco);
        }
        buttons.txt_Title = &AddLabel(b, "txt_Title", "", {0.f, 190.f}, 34, depth + 2);
        buttons.txt_Title->size = {250.f, 48.f};
        buttons.txt_Title->outline = true;
        buttons.txt_EnterGold = &AddLabel(b, "txt_EnterGold", "", {0.f, -110.f}, 34, depth + 2, kGold);
        buttons.txt_EnterGold->size = {250.f, 48.f};
        buttons.txt_EXP_Bonus = &AddLabel(b, "txt_EXP_Bonus", "", {0.f, -180.f}, 26, depth + 2, kBonusGreen);
        buttons.txt_EXP_Bonus->size = {250.f, 40.f};
        // Called only once the emblems and labels are attached, since it fills whichever of them
        // exist.
        buttons.SetChannelButton();
        auto& hover = b.AddComponent<HoverInfo>();
        hover.highlight = true;
        hover.text = [](const Node& n) {
            const AppContext* context = AppContext::Find(n.engine());
            const auto* channel = n.GetComponent<LobbyButtons>();
            // The id is checked before it indexes the table; a button without a valid channel
            // shows no tooltip.
            if (!context || !channel || channel->id < 0 || channel->id >= kChannels) return std::string();
            // The tooltip's placeholders take the channel's title, then values[1], then values[0],
            // so the order of the arguments must match the text.
            const auto& values = rules::kChannelValues[static_cast<std::size_t>(channel->id)];
            return FormatText(context->Tooltip(TooltipId::LobbyChannel),
                              {context->Text(ChannelTitle(channel->id)), values[1], values[0]});
        };
        StartButtons.push_back(&b);
    }
    // All buttons were added at the same position, so the grid lays them out after the last one
    // exists.
    if (auto* grid = Channel_grid->GetComponent<Grid>()) grid->Reposition();
}

// Centres the list on a channel, which may be a fraction during a drag. Channel 1 is at x = 0,
// channel 0 one cell to the right and channel 2 one cell to the left. The clip rectangle belongs
// to the moving node, so its centre shifts by the opposite amount and the visible window stays
// still: for channel 2, -kCellWidth and +kCellWidth cancel out. Nothing is clamped here; callers
// pass a channel within range.
void LobbyManager::ScrollTo(float channel) {
    if (!StartList_Scroll) return;
    StartList_Scroll->localPosition.x = kCellWidth * (1.f - channel);
    if (auto* panel = StartList_Scroll->GetComponent<Panel>()) panel->clipRect.center.x = kCellWidth * (channel - 1.f);
}

// Moves the list to the channel the rules choose for the gold in hand; if they name none, the list
// stays where it is.
void LobbyManager::CheckStartButtons() {
    if (const auto resting = rules::RestingChannel(Channels(), GoldOf(engine()), FreeGoldOffered(engine())))
        ScrollTo(static_cast<float>(*resting));
}

// Asks the same rule with the same values as the dimming in SetChannelButton. Keep the two alike,
// or a bright button could refuse the player.
bool LobbyManager::CheckGoldLevel(int channel) const {
    return rules::MayEnterChannel(Channels(), channel, GoldOf(engine()), FreeGoldOffered(engine()));
}

// Answers a tap on a channel. After the first accepted tap bSearchingGame blocks further ones,
// which would draw a second opponent. A closed channel shows a notice and leads to the shop
// instead.
void LobbyManager::GenerateMatch(int channel) {
    if (bSearchingGame) return;
    if (!CheckGoldLevel(channel)) {
        AppContext::Of(*this).ShowNotice(Text(*this, TextId::ChannelClosed));
        ShowPage(Page::Shop);
        SetMenuButton("btn_Shop");
        return;
    }
    // Set only after the gold check, so a refused tap leaves the lobby usable. From here on
    // dragging, wheel and arrow keys, and the quit question are off too.
    bSearchingGame = true;
    const PlayerData* p = AppContext::Of(engine()).profile.get();
    // Draws from the player's rating and the number of placement matches, both 0 without a
    // profile. The lobby hands in the engine's random source, so the rules need no engine of their
    // own.
    const rules::Opponent opponent = rules::DrawOpponent(
        p ? p->mmr : 0, p ? p->placement_matches : 0, [&](int low, int high) { return engine().random().Range(low, high); });
    // Left in the context, as is the channel in betLevel below, so that they outlast this method.
    AppContext::Of(engine()).opponentMmr = opponent.mmr;
    AppContext::Of(engine()).opponentRank = opponent.rank;
    if (txt_OpponentRank) {
        txt_OpponentRank->SetText(FormatText(Text(*this, TextId::OpponentRank), {opponent.rank}));
        txt_OpponentRank->node().SetActive(true);
    }
    Show(LoadingPanel, true);
    AppContext::Of(engine()).betLevel = channel;
    // Only a request: Update starts the sequence, after the panel has been shown and the context
    // filled.
    startgame = true;
}

// A plain function that passes on the sequence of PrepareRankedMatch, so the panel is shown at the
// call itself and not at the sequence's first step. Showing it again after GenerateMatch changes
// nothing.
Sequence LobbyManager::LoadMatch() {
    Show(LoadingPanel, true);
    return PrepareRankedMatch(engine());
}

// Changes only the look of the tab bar; the page itself is switched by ShowPage, and callers do
// both.
void LobbyManager::SetMenuButton(std::string_view name) {
    const std::optional<TabBarLayout> layout = MenuLayout(name);
    if (!layout) return;
    // One index serves the layout's arrays and the three tab arrays, which BuildLobbyScene fills
    // in the same order.
    for (std::size_t i = 0; i < MainButtons.size(); ++i) {
        const bool selected = static_cast<int>(i) == layout->selected;
        if (Node* tab = MainButtons[i]) {
            tab->localPosition.x = layout->x[i];
            if (auto* s = tab->GetComponent<Sprite>()) {
                s->SetSprite(selected ? "Menu_Panel_Select" : "Menu_Under");
                s->color = selected ? kSelectedTab : kTab;
            }
        }
        if (Menu_Text[i]) Menu_Text[i]->node().SetActive(selected);
        Node* icon = Menu_Image[i];
        if (!icon) continue;
        auto* tween = icon->GetComponent<TweenPosition>();
        // The selected icon rises from just below its height; the others stand still.
        icon->localPosition.y = selected ? kSelectedIconStart : layout->iconY[i];
        // The end points are set before the restart so that the tween begins from the new ones.
        // The icon's own x is used for both, which makes the movement purely vertical. On the
        // other tabs the tween is switched off, or it could move the icon away from the height
        // just set.
        if (tween) {
            tween->from = {icon->localPosition.x, kSelectedIconStart};
            tween->to = {icon->localPosition.x, layout->iconY[i]};
            if (selected) tween->ResetToBeginning();
            tween->SetEnabled(selected);
        }
    }
    // The shop page shows all its sections at once: the one a counter's button names
    // (the gold rows or the gems) is pointed out instead of scrolled to.
    if (layout->shopScroll && Shop) {
        // btn_Gold points to the gold title and btn_Cash to the gem title. These paths must match
        // the names the shop page gives its nodes; a title not found is passed over.
        Node* title = Shop->FindPath(name == "btn_Gold" ? "ShopList_Panel/txt_GoldTitle" : "ShopList_Panel/txt_GemTitle");
        if (auto* pop = title ? title->GetComponent<TweenScale>() : nullptr) {
            pop->ResetToBeginning();
            pop->SetEnabled(true);
        }
    }
}

// An upgrade is due while the hit point level is behind the account level: 4 against 5 lights both
// marks, 5 against 5 puts them out. Without a profile both are off.
void LobbyManager::CheckUpgradeAlarm() {
    const bool due = AppContext::Of(engine()).profile && AppContext::Of(engine()).profile->hit_point_level < AppContext::Of(engine()).profile->level;
    Show(Shop_Alarm, due);
    Show(Upgrade_Alarm, due);
}

bool LobbyManager::AnyPopupOpen() const {
    // The list holds weak references, so an entry may point to a destroyed node or one that is
    // hidden; neither counts as open.
    const auto& open = AppContext::Of(engine()).openPopups;
    return std::any_of(open.begin(), open.end(), [](const WeakRef<Node>& r) { return r && r->activeInHierarchy(); });
}

// Shows exactly one page and records it for the tab handlers. The look of the tab bar is left to
// SetMenuButton.
void LobbyManager::ShowPage(Page page) {
    page_ = page;
    Show(Main, page == Page::Main);
    Show(Shop, page == Page::Shop);
    Show(Setting, page == Page::Setting);
}

void LobbyManager::Update(float) {
    // The back key is handled before a requested match starts and before the list is moved.
    AppContext::Of(*this).HandleBackKey();
    if (startgame) {
        // Cleared before the sequence starts, so that one choice starts one match.
        startgame = false;
        StartSequence(LoadMatch());
    }

    // Dragging the channel list; on release it comes to rest on the nearest channel.
    Input& input = engine().input();
    // The drag counts only if the press began on the list or something in it; a pointer that
    // merely slides over the list from elsewhere does not move it.
    const bool dragging = input.PointerHeld() && input.Dragging() && StartList_Scroll && Main &&
                          Main->activeInHierarchy() && IsUnder(input.PressedObject(), StartList_Scroll);
    if (dragging && !bSearchingGame) {
        // In the list's own units: the scene may be drawn scaled (Engine::ReserveBottom).
        const Node* list = StartList_Scroll->parent();
        const float x = list ? list->WorldTransform().Inverse(input.PointerPosition()).x : input.PointerPosition().x;
        // The first frame of a drag only records the pointer, so the list does not jump. Later
        // frames add the distance since the last one: from channel 1, half a cell to the left
        // gives 1.5. The channel is clamped at both ends while dragX_ still follows the pointer,
        // so turning back at an end moves the list at once.
        if (dragX_) {
            const float channel = 1.f - (StartList_Scroll->localPosition.x + (x - *dragX_)) / kCellWidth;
            ScrollTo(std::clamp(channel, 0.f, static_cast<float>(kChannels - 1)));
        }
        dragX_ = x;
    } else if (dragX_) {
        // Reached on release, and also when the drag ends because the page was hidden or a match
        // was chosen. The position is rounded to a whole channel: 1.4 rests on 1 and 1.5 on 2.
        dragX_.reset();
        if (StartList_Scroll) ScrollTo(std::round(1.f - StartList_Scroll->localPosition.x / kCellWidth));
    }

    // The mouse wheel and the arrow keys move the list a channel at a time, while the
    // main page shows with nothing over it.
    float steps = input.WheelSteps();
    // Left and up go to the previous channel, right and down to the next. Keys and wheel add up,
    // so opposite inputs in one frame cancel out.
    for (ArrowKey key : input.ArrowKeys()) steps += key == ArrowKey::Left || key == ArrowKey::Up ? -1.f : 1.f;
    if (steps != 0.f && !dragX_ && !bSearchingGame && StartList_Scroll && Main && Main->activeInHierarchy() &&
        !AnyPopupOpen()) {
        // Steps count from the nearest whole channel. A wheel turn of less than half a step rounds
        // to nothing, and the clamp stops the list at the first and last channel instead of
        // wrapping round.
        const float resting = std::round(1.f - StartList_Scroll->localPosition.x / kCellWidth);
        ScrollTo(std::clamp(resting + std::round(steps), 0.f, static_cast<float>(kChannels - 1)));
    }

    // Recomputed every frame from the button's place on screen, after all the scrolling above, so
    // the sizes match the list's new position.
    for (Node* b : StartButtons) {
        const float s = ChannelButtonScale(b->WorldPosition().x);
        b->localScale = {s, s};
    }
}

// ---- LobbyButtons ---------------------------------------------------------------------------------

void LobbyButtons::OnClick() {
    // Climbs to the scene root and searches down from there, so a button works anywhere in the
    // tree without holding a reference to the manager.
    Node* root = &node();
    while (root->parent()) root = root->parent();
    LobbyManager* lobby = root->GetComponentInChildren<LobbyManager>();
    if (!lobby) return;
    const std::string& name = node().name;
    if (name == "Start") {
        lobby->GenerateMatch(id);
    } else if (name == "btn_Menu") {
        // A tap on the tab already showing does nothing; otherwise its icon would rise anew and
        // the list would leave the channel the player had scrolled to.
        if (lobby->page() == LobbyManager::Page::Main) return;
        lobby->ShowPage(LobbyManager::Page::Main);
        // The gold may have changed in the shop, so the list goes to the channel that now fits.
        lobby->CheckStartButtons();
        lobby->SetMenuButton(name);
        lobby->CheckUpgradeAlarm();
    } else if (name == "btn_Setting") {
        if (lobby->page() == LobbyManager::Page::Setting) return;
        lobby->ShowPage(LobbyManager::Page::Setting);
        lobby->SetMenuButton(name);
        lobby->CheckUpgradeAlarm();
    } else if (name == "btn_Shop" || name == "btn_Gold" || name == "btn_Cash") {
        if (lobby->page() == LobbyManager::Page::Shop) return;
        // Opening the shop puts out the mark on its tab. CheckUpgradeAlarm lights it again on
        // leaving for another page if the upgrade is still due.
        Show(lobby->Shop_Alarm, false);
        lobby->ShowPage(LobbyManager::Page::Shop);
        lobby->SetMenuButton(name);
    } else if (name == "AddMoney") {
        PlayerData* p = AppContext::Of(engine()).profile.get();
        if (!p) return;
        p->GainGold(kDeveloperGold);  // the lobby's labels and buttons follow
        // ProfileChanged refreshes the buttons but does not scroll, so the list is moved to the
        // resting channel here.
        lobby->CheckStartButtons();
    }
}

void LobbyButtons::SetChannelButton() {
    // Tabs and counter buttons carry this component too; only a channel button with a valid id
    // goes on to index the tables.
    if (node().name != "Start" || id < 0 || id >= LobbyManager::kChannels) return;
    const auto channel = static_cast<std::size_t>(id);
    for (std::size_t t = 0; t < Chennel_Tier.size(); ++t) Show(Chennel_Tier[t], t == channel);
    SetText(txt_EnterGold, rules::kChannelValueTexts[channel][1]);
    SetText(txt_Title, Text(*this, ChannelTitle(static_cast<int>(channel))));
    if (txt_EXP_Bonus) {
        // A channel without a bonus hides the label instead of showing an empty or zero bonus.
        const std::optional<int> bonus = rules::ChannelExpBonusPercent(id);
        txt_EXP_Bonus->node().SetActive(bonus.has_value());
        if (bonus) txt_EXP_Bonus->SetText(FormatText(Text(*this, TextId::ChannelExpBonus), {*bonus}));
    }
    // Runs again at each change of gold, so both states are written in full: 1 restores a button
    // that was dimmed to 0.5 before.
    const bool open = rules::MayEnterChannel(Channels(), id, GoldOf(engine()), FreeGoldOffered(engine()));
    // Dimmed as a whole: the dark face alone hardly changes on the dark background.
    const float alpha = open ? 1.f : 0.5f;
    if (auto* s = node().GetComponent<Sprite>()) s->color = Color{1.f, 1.f, 1.f, alpha};
    for (Node* tier : Chennel_Tier)
        if (auto* s = tier ? tier->GetComponent<Sprite>() : nullptr) s->SetAlpha(alpha);
    for (Label* l : {txt_Title, txt_EnterGold, txt_EXP_Bonus})
        if (l) l->SetAlpha(alpha);
}

// ---- the scene --------------------------------------------------------------------------------------

void BuildLobbyScene(Engine& engine, Node& root) {
    Node& camera = root.AddChild("Camera");
    AddSprite(camera, "Background", "white", {0.f, 0.f}, {720.f, 1280.f}, 0, Color::FromRgb24(0x0F3D2A));
    // Created before the rest because the parts below store their nodes in its fields, and the
    // shop and settings builders take it as an argument.
    auto& lobby = root.AddChild("LobbyManager").AddComponent<LobbyManager>();
    root.AddChild("lobby_bgm").AddComponent<LobbyMusic>();

    // Status: rank emblem and record, level and experience, gold and gems.
    Node& status = camera.AddChild("StatusPanel");
    status.localPosition = {0.f, 500.f};
    AddSprite(status, "Back", "panel", {0.f, 0.f}, {700.f, 250.f}, 2);
    lobby.img_Rank = &AddSprite(status, "img_Rank", "tier_1", {-270.f, 45.f}, {120.f, 120.f}, 3);
    lobby.txt_PlayerName = &AddLabel(status, "txt_PlayerName", "", {70.f, 92.f}, 30, 4, kGold);
    lobby.txt_PlayerName->size = {520.f, 38.f};
    lobby.txt_PlayerName->ellipsis = true;  // a long name shows its start rather than shrinking away
    lobby.txt_PlayerName->outline = true;
    lobby.txt_Rank = &AddLabel(status, "txt_Rank", "", {70.f, 54.f}, 24, 4);
    lobby.txt_Rank->size = {520.f, 34.f};
    lobby.txt_MatchRating = &AddLabel(status, "txt_MatchRating", "", {70.f, 20.f}, 22, 4);
    lobby.txt_MatchRating->size = {520.f, 30.f};
    AddSprite(status, "LevelBadge", "circle", {-190.f, -20.f}, {64.f, 64.f}, 3, Color::FromRgb24(0x2E7D5B));
    lobby.txt_AccountLevel = &AddLabel(status, "txt_AccountLevel", "", {-190.f, -20.f}, 30, 5);
    lobby.txt_AccountLevel->size = {64.f, 40.f};
    lobby.txt_AccountLevel->outline = true;
    AddSprite(status, "ExpBar", "bar_bg", {70.f, -20.f}, {420.f, 28.f}, 3);
    lobby.accountExperienceGauge = &AddSprite(status, "AccountEXP_Guage", "bar_fill", {70.f, -20.f}, {420.f, 28.f}, 4);
    lobby.txt_AccountEXP = &AddLabel(status, "txt_AccountEXP", "", {70.f, -20.f}, 20, 5);
    lobby.txt_AccountEXP->size = {420.f, 28.f};
    lobby.txt_AccountEXP->outline = true;
    AddSprite(status, "GoldIcon", "Coin", {-290.f, -80.f}, {44.f, 44.f}, 3);
    // An empty node at the same place as the coin; if the icon moves, this must move with it. The
    // gem's node below is paired the same way.
    lobby.img_Gold_Position = &status.AddChild("img_Gold_Position");
    lobby.img_Gold_Position->localPosition = {-290.f, -80.f};
    lobby.txt_Gold = &AddLabel(status, "txt_Gold", "", {-160.f, -80.f}, 28, 4, kGold);
    lobby.txt_Gold->size = {200.f, 40.f};
    lobby.txt_Gold->shrinkToFit = true;  // up to 10^15 gold, beside its icon
    AddSprite(status, "GemIcon", "Gem", {60.f, -80.f}, {44.f, 44.f}, 3);
    lobby.img_Gem_Position = &status.AddChild("img_Gem_Position");
    lobby.img_Gem_Position->localPosition = {60.f, -80.f};
    lobby.txt_Gem = &AddLabel(status, "txt_Gem", "", {190.f, -80.f}, 28, 4, Color::FromRgb24(0x8FD8FF));
    lobby.txt_Gem->size = {200.f, 40.f};
    lobby.txt_Gem->shrinkToFit = true;
    // Beside each counter a button to the shop's section where more is had.
    for (const auto& [name, x] : {std::pair{"btn_Gold", -30.f}, std::pair{"btn_Cash", 320.f}}) {
        // The name alone decides what the button does: OnClick opens the shop for both, and
        // SetMenuButton picks the title to point out.
        Node& more = AddButton(status, name, "btn_Green", "+", {x, -80.f}, {44.f, 44.f}, 5);
        more.GetComponentInChildren<Label>()->fontSize = 34;
        more.AddComponent<LobbyButtons>();
    }
    // These come after the sizes above are set, because AddTooltip copies each label's size as its
    // hover area.
    AddTooltip(*lobby.txt_Gold, TooltipId::LobbyGold);
    AddTooltip(*lobby.txt_Gem, TooltipId::LobbyGems);
    AddTooltip(*lobby.txt_Rank, TooltipId::LobbyRank);
    AddTooltip(*lobby.txt_MatchRating, TooltipId::LobbyRecord);
    AddTooltip(*lobby.txt_AccountLevel, TooltipId::LobbyLevel);
    AddTooltip(*lobby.txt_AccountEXP, TooltipId::LobbyExperience);
    // Free gold for testing, only in developer mode: players never get it.
    if (AppContext::Of(engine).developerMode)
        AddButton(status, "AddMoney", "btn_Green", "$", {315.f, -20.f}, {56.f, 44.f}, 5).AddComponent<LobbyButtons>();
    lobby.txt_OpponentRank = &AddLabel(camera, "txt_OpponentRank", "", {0.f, 335.f}, 30, 6, kGold);
    lobby.txt_OpponentRank->outline = true;

    // The pages.
    Node& pages = camera.AddChild("Main_Panel");
    Node& main = pages.AddChild("Main");
    lobby.Main = &main;
    Label& channelTitle = AddLabel(main, "txt_ChannelTitle", "", {0.f, 270.f}, 40, 6);
    channelTitle.outline = true;
    lobby.pageTitles.push_back(&channelTitle);
    lobby.pageTitleTexts.push_back(TextId::ChannelListTitle);
    Node& scroll = main.AddChild("StartList_Scroll");
    scroll.localPosition = {0.f, -60.f};
    auto& clip = scroll.AddComponent<Panel>();
    clip.clip = true;
    clip.clipRect = {{0.f, 0.f}, {720.f, 560.f}};
    // A backing the size of the list, so that a drag may start between the buttons too.
    Node& backing = scroll.AddChild("List_Back");
    // Twice as wide as all channels together and moving with the list, so it still lies under the
    // visible window when the first or last channel is centred.
    backing.collider = BoxCollider{{0.f, 0.f}, {LobbyManager::kCellWidth * LobbyManager::kChannels * 2.f, 540.f}};
    Node& grid = scroll.AddChild("Channel_grid");
    // Starts one cell to the left, which puts channel 1 in the middle while the list is
    // unscrolled; ScrollTo counts on this.
    grid.localPosition = {-LobbyManager::kCellWidth, 0.f};
    auto& g = grid.AddComponent<Grid>();
    g.cellWidth = LobbyManager::kCellWidth;
    lobby.StartList_Scroll = &scroll;
    lobby.Channel_grid = &grid;

    Node& shop = pages.AddChild("Shop");
    lobby.Shop = &shop;
    BuildShopPage(engine, camera, shop, lobby);
    // Built hidden, as are the settings; only the main page starts visible, matching the tab that
    // Start selects.
    shop.SetActive(false);
    Node& setting = pages.AddChild("Setting");
    lobby.Setting = &setting;
    BuildSettingsPage(camera, setting, lobby);
    setting.SetActive(false);

    // The tab bar: 0 shop, 1 main, 2 settings.
    Node& bar = camera.AddChild("MainButtons");
    bar.localPosition = {0.f, -580.f};
    AddSprite(bar, "Back", "white", {0.f, 0.f}, {720.f, 120.f}, 8, Color::FromRgb24(0x0A2A1D));
    // The order is shared with MenuLayout, with the captions in SetStrings and with the fixed
    // indices below; a new order must be made in all of them.
    static constexpr std::array<std::pair<const char*, const char*>, 3> kTabs{
        {{"btn_Shop", "Gem"}, {"btn_Menu", "Spade"}, {"btn_Setting", "Gear"}}};
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        // Three depths for each tab: 10 to 12, 13 to 15 and 16 to 18. The bar's back at 8 stays
        // below them and the alarm mark at 20 above.
        Node& tab = AddTab(bar, kTabs[i].first, kTabs[i].second, 10 + static_cast<int>(i) * 3);
        lobby.MainButtons[i] = &tab;
        // These paths repeat the names AddTab gives its children and are used without a check, so
        // both places must be renamed together.
        lobby.Menu_Text[i] = tab.FindPath("Pivot/Menu_Text")->GetComponent<Label>();
        lobby.Menu_Image[i] = tab.FindPath("Pivot/Menu_Image");
    }
    // The spade's own ink would vanish on the dark tab: light, like the gear beside it.
    lobby.Menu_Image[1]->GetComponent<Sprite>()->color = Color::FromRgb24(0xF2EFE6);
    lobby.Shop_Alarm =
        &AddSprite(*lobby.MainButtons[0], "Shop_Alarm", "circle", {50.f, 40.f}, {26.f, 26.f}, 20, Color::FromRgb24(0xE0463C))
             .node();

    // Shown from the channel choice until the match opens.
    Node& loading = camera.AddChild("LoadingPanel");
    Sprite& veil = AddSprite(loading, "Veil", "white", {0.f, 0.f}, {720.f, 1280.f}, 500, Color{0.f, 0.f, 0.f, 0.7f});
    // The collider covers the whole screen, so that while the panel shows, taps land on the veil
    // and not on the lobby beneath.
    veil.node().collider = BoxCollider{{0.f, 0.f}, {720.f, 1280.f}};
    AddLabel(loading, "txt_Loading", AppContext::Of(engine).Text(TextId::FindingOpponent), {0.f, 0.f}, 40, 501).outline = true;
    loading.SetActive(false);
    lobby.LoadingPanel = &loading;

    // Above everything of the lobby but the notices.
    lobby.quitPopup = &BuildQuitPopup(camera, QuitPopup::Kind::QuitGame, 89000);
    lobby.renamePopup = &BuildRenamePopup(camera, 90000);
    // Holds the lobby weakly, so a call after the lobby is gone does nothing. The name is shown
    // both in the status panel and on the settings page, so both are refreshed.
    lobby.renamePopup->onRenamed = [weak = WeakRef<LobbyManager>(&lobby)] {
        LobbyManager* l = weak.get();
        if (!l) return;
        l->ShowPlayerName();
        if (auto* settings = l->Setting ? l->Setting->GetComponent<Settings>() : nullptr) settings->ShowStatus();
    };
    AddHoverView(root);
}

}  // namespace hd
