/*
 * Builds the shop page and carries out what its rows and upgrade button sell. BuildShopPage
 * creates the widgets once and leaves pointers to them in LobbyManager, which the flights and
 * advert rewards later look up through the scene tree. SetGoods and SetButton then fill the
 * widgets from the profile and the rules tables, and a press changes the profile. A free row
 * grants nothing itself: it asks the context for an advert, and the reward is paid by
 * GrantAdvertReward. Purchases and rewards change the profile first and start the coin flight
 * last, so the flight is only display and may be skipped.
 */
#include "app/shop_page.h"

#include <array>
#include <string>

#include "app/coin_flight.h"
#include "app/lobby_scene.h"
#include "match_ui/ui_builders.h"
#include "platform/tween.h"
#include "profile/player_data.h"
#include "rules/channel_tables.h"
#include "rules/shop.h"
#include "services/sound_manager.h"
#include "services/text_id.h"

namespace hd {

namespace {

// Gold amounts take kShopGold, gem amounts kGemGreen; the green also marks the hit points the next
// upgrade would give.
const Color kShopGold = Color::FromRgb24(0xFFD24A);
const Color kGemGreen = Color::FromRgb24(0x7CE07A);
const Color kRowBack = Color::FromRgb24(0x28423A);

// Three gold rows with gaps of 15 span 3 * 210 + 2 * 15 = 660, which fits the 690 wide back panel.
constexpr float kRowWidth = 210.f;
constexpr float kRowHeight = 220.f;
// Two wide sections centred at -170 and 170 reach from -330 to 330, the same 660 as the gold rows
// above them, with a gap of 20 between them.
constexpr float kWideRowWidth = 320.f;

const std::string& TextOf(const Behaviour& b, TextId id) { return AppContext::Of(b).Text(id); }

// An index past the end of the shop texts gives an empty string, so a short text table leaves a
// blank name instead of reading out of range.
std::string ShopText(const Behaviour& b, std::size_t index) {
    const auto& shop = AppContext::Of(b).texts.shop;
    return index < shop.size() ? shop[index].text : std::string();
}

// Null when the current scene holds no LobbyManager, so callers must check it. The tree is
// searched on each call and no pointer is kept across a scene change.
LobbyManager* LobbyOf(Engine& e) { return e.sceneRoot().GetComponentInChildren<LobbyManager>(); }

// The table is worked out on the first call and kept for the rest of the run, so the returned
// reference stays valid.
const std::array<rules::ShopData, rules::kGoldRows>& GoldRows() {
    static const auto rows = rules::GoldShopRows(rules::kChannelValues);
    return rows;
}

// A row: backing (the button), goods picture, name, amount and the price line (a gem
// and the price, or the free rows' caption).
ShopList& AddRow(Node& parent, const std::string& name, Vec2 at, float width, ShopList::GoodsType type, int index) {
    // Base depth of the row. The backing lies at 20, the picture and button at 21, the texts and
    // the gem at 22, and the price line at 23, so each layer covers the one below.
    constexpr int d = 20;
    Sprite& back = AddSprite(parent, name, "panel", at, {width, kRowHeight}, d, kRowBack);
    Node& row = back.node();
    // The collider sits on the row's own node and covers its full size; btn_Buy below is a picture
    // without a collider of its own.
    row.collider = BoxCollider{{0.f, 0.f}, {width, kRowHeight}};
    row.AddComponent<ButtonSound>();
    auto& list = row.AddComponent<ShopList>();
    list.type = type;
    list.index = index;
    // The picture and the texts start empty because they depend on type and index; SetGoods fills
    // them.
    list.img_Goods = &AddSprite(row, "img_Goods", "", {0.f, 50.f}, {96.f, 96.f}, d + 1);
    list.txt_Name = &AddLabel(row, "txt_Name", "", {0.f, -14.f}, 22, d + 2);
    list.txt_Name->size = {width - 12.f, 30.f};
    list.txt_Name->shrinkToFit = true;
    list.txt_Amount = &AddLabel(row, "txt_Amount", "", {0.f, -44.f}, 26, d + 2);
    list.txt_Amount->size = {width - 12.f, 32.f};
    list.txt_Amount->outline = true;
    list.txt_Amount->shrinkToFit = true;
    Node& button = AddSprite(row, "btn_Buy", "btn_Blue", {0.f, -84.f}, {width - 30.f, 44.f}, d + 1).node();
    list.img_Currency = &AddSprite(button, "img_Currency", "Gem", {-36.f, 0.f}, {32.f, 32.f}, d + 2).node();
    list.txt_Price = &AddLabel(button, "txt_Price", "", {14.f, 0.f}, 24, d + 3);
    list.txt_Price->size = {width - 90.f, 36.f};
    list.txt_Price->outline = true;
    // The caption lies over the price and its gem on the same button, so only one of the two may
    // be visible; SetGoods switches them by freeRow().
    list.txt_Price_Currency = &AddLabel(button, "txt_Price_Currency", "", {0.f, 0.f}, 22, d + 3);
    list.txt_Price_Currency->size = {width - 40.f, 36.f};
    list.txt_Price_Currency->outline = true;
    list.txt_Price_Currency->shrinkToFit = true;
    return list;
}

// Without arguments the text is shown as it stands and does not pass through FormatText.
void ShowShopNotice(Engine& e, TextId id, std::initializer_list<FormatArg> args = {}) {
    AppContext& c = AppContext::Of(e);
    c.ShowNotice(args.size() ? FormatText(c.Text(id), args) : c.Text(id));
}

}  // namespace

// ---- ShopList ------------------------------------------------------------------------------------

void ShopList::SetGoods() {
    const PlayerData* p = AppContext::Of(engine()).profile.get();
    const bool gold = type == GoodsType::money;
    // Index 0 is the free gold row, so it takes the other branch although it has an entry in the
    // table's index range.
    if (gold && index > 0 && index < rules::kGoldRows) {
        amount = GoldRows()[static_cast<std::size_t>(index)].Amount;
        Money_Price = GoldRows()[static_cast<std::size_t>(index)].price;
        SetText(txt_Name, FormatText(ShopText(*this, 1), {static_cast<long long>(amount)}));
        SetText(txt_Price, std::to_string(Money_Price));
    } else {
        // For free gold this is the figure for the gold in hand now. GrantAdvertReward works it
        // out again when it pays, so the two can differ if the gold has changed since.
        amount = gold ? rules::FreeGold(rules::kChannelValues, p ? p->Gold() : 0) : rules::kFreeGems;
        Money_Price = 0;
        SetText(txt_Name, ShopText(*this, gold ? 0 : 3));
        SetText(txt_Price_Currency, TextOf(*this, TextId::WatchAdvert));
    }
    Show(img_Currency, !freeRow());
    if (txt_Price) Show(&txt_Price->node(), !freeRow());
    if (txt_Price_Currency) Show(&txt_Price_Currency->node(), freeRow());
    SetText(txt_Amount, std::to_string(amount));
    if (txt_Amount) txt_Amount->color = gold ? kShopGold : kGemGreen;
    // The sprite name is built from kind and index: gold row 2 shows "Shop_2", the free-gem row
    // "Cash_0".
    if (img_Goods) img_Goods->SetSprite((gold ? "Shop_" : "Cash_") + std::to_string(index));
    // Only the free-gem row changes every frame (its wait).
    SetWantsUpdate(type == GoodsType::cash);
    // Sets the free-gem caption at once, so a running wait shows without a frame of the advert
    // text. Gold rows return from it immediately.
    Update(0.f);
}

void ShopList::Update(float) {
    if (type != GoodsType::cash) return;
    const PlayerData* p = AppContext::Of(engine()).profile.get();
    // No profile counts as no wait, and the row then shows the advert caption.
    const auto left = rules::WaitLeft(p ? p->free_gems_wait : 0);
    if (left)
        SetText(txt_Price_Currency,
                FormatText(TextOf(*this, TextId::TimeMinutesSeconds), {static_cast<long long>(left->minutes), left->seconds}));
    else
        SetText(txt_Price_Currency, TextOf(*this, TextId::WatchAdvert));
}

// Uses the amount and price stored by SetGoods, which must have run before; Start sees to that.
void ShopList::Buy() {
    AppContext& c = AppContext::Of(engine());
    PlayerData* p = c.profile.get();
    if (!p) return;
    if (freeRow()) {
        const auto reward = type == GoodsType::cash ? AppContext::AdvertReward::FreeGems : AppContext::AdvertReward::FreeGold;
        // The free gems wait their 30 minutes, however often the row is pressed.
        if (reward == AppContext::AdvertReward::FreeGems && p->free_gems_wait > 0) return;
        // The callback may be unset, in which case the player gets a notice. Nothing is credited
        // on this path, and the wait does not start here either.
        if (c.showRewardedAdvert)
            c.showRewardedAdvert(reward);
        else
            ShowShopNotice(engine(), TextId::NoAdvertAvailable);
        return;
    }
    // Holding exactly the price is enough: with a price of 50, 50 gems buy the row and 49 do not.
    if (p->Gems() < Money_Price) {
        ShowShopNotice(engine(), TextId::NotEnoughGems);
        return;
    }
    p->SpendGems(Money_Price);  // each saves; the lobby's labels follow
    p->GainGold(amount);
    ShowShopNotice(engine(), TextId::GoldGranted, {static_cast<long long>(amount)});
    FlyCoins(engine(), Goods::Gold, node().WorldPosition(), amount);
}

// ---- UpgradeButton ---------------------------------------------------------------------------------

void UpgradeButton::SetButton() {
    // Without a profile the section shows the first upgrade, from hit-point level 0 at account
    // level 1.
    const PlayerData* p = AppContext::Of(engine()).profile.get();
    const int h = p ? p->hit_point_level : 0;
    const int level = p ? p->level : 1;
    price_ = rules::UpgradePrice(h);
    SetText(txt_StatPrev, std::to_string(rules::StartingHitPoints(h)));
    SetText(txt_StatNext, std::to_string(rules::StartingHitPoints(h + 1)));
    SetText(txt_price, std::to_string(price_));
    // The text names the account level after the current one: at level 4 it asks for level 5. It
    // is filled even while hidden.
    SetText(txt_Require, FormatText(TextOf(*this, TextId::HpUpgradeRequirement), {level + 1}));
    SetText(txt_Title, FormatText(TextOf(*this, TextId::HpUpgradeTitle), {h}));
    const bool allowed = rules::UpgradeDue(h, level);
    // The price group and the requirement share the button's centre, so exactly one is shown.
    Show(price_Group, allowed);
    if (txt_Require) Show(&txt_Require->node(), !allowed);
    // Grey while it waits for a level: a press then only says what it waits for.
    if (auto* look = node().GetComponent<Sprite>()) look->SetSprite(allowed ? "btn_Green" : "btn_Gray");
}

void UpgradeButton::Upgrade() {
    AppContext& c = AppContext::Of(engine());
    PlayerData* p = c.profile.get();
    if (!p) return;
    // Decided afresh from the profile at the press, not from price_ or the button's colour, which
    // only reflect the last SetButton.
    switch (rules::CheckUpgrade(p->hit_point_level, p->level, p->Gems())) {
        case rules::UpgradeRefusal::NeedsNextLevel:
            ShowShopNotice(engine(), TextId::HpUpgradeRequirement, {p->level + 1});
            return;
        case rules::UpgradeRefusal::NotEnoughGems:
            ShowShopNotice(engine(), TextId::NotEnoughGems);
            return;
        case rules::UpgradeRefusal::None:
            break;
    }
    // Taken before the level goes up, since UpgradePrice expects the level being upgraded from;
    // after the increment it would give the following upgrade's price.
    const int cost = rules::UpgradePrice(p->hit_point_level);
    ++p->hit_point_level;
    p->SpendGems(cost);  // saves with the new level; the lobby's badges follow
    if (LobbyManager* lobby = LobbyOf(engine())) lobby->CheckUpgradeAlarm();
    c.PlaySound(SoundId::PowerUp);
    // Moves the button on to the next upgrade: new figures, new price, and grey if that one needs
    // a higher account level.
    SetButton();
}

// ---- rewards and flights ----------------------------------------------------------------------------

bool GrantAdvertReward(Engine& engine, AppContext::AdvertReward reward) {
    AppContext& c = AppContext::Of(engine);
    PlayerData* p = c.profile.get();
    if (!p) return false;
    LobbyManager* lobby = LobbyOf(engine);
    if (reward == AppContext::AdvertReward::FreeGems) {
        // Tested here as well as in Buy, because this function can be called without a press on
        // the row, and time passes between the press and the end of the advert.
        if (p->free_gems_wait > 0) return false;
        p->free_gems_wait = rules::kFreeGemWaitTicks;
        p->GainGems(rules::kFreeGems);  // saves, with the wait
        ShowShopNotice(engine, TextId::FreeGemsGranted, {static_cast<long long>(rules::kFreeGems)});
        if (lobby && lobby->freeGemRow)
            FlyCoins(engine, Goods::Gems, lobby->freeGemRow->node().WorldPosition(), rules::kFreeGems);
        return true;
    }
    // Must be read before GainGold, as the amount depends on the gold held.
    const std::int64_t gold = rules::FreeGold(rules::kChannelValues, p->Gold());
    p->GainGold(gold);
    ShowShopNotice(engine, TextId::GoldGranted, {static_cast<long long>(gold)});
    if (lobby && lobby->freeGoldRow) FlyCoins(engine, Goods::Gold, lobby->freeGoldRow->node().WorldPosition(), gold);
    return true;
}

// Display only: the callers have already credited the amount. It returns quietly if the lobby, the
// flight or the counter is missing.
void FlyCoins(Engine& engine, Goods goods, Vec2 from, std::int64_t amount) {
    LobbyManager* lobby = LobbyOf(engine);
    if (!lobby) return;
    ParticleMove* flight = goods == Goods::Gold ? lobby->Particle_Gold : lobby->Particle_Gem;
    Node* target = goods == Goods::Gold ? lobby->img_Gold_Position : lobby->img_Gem_Position;
    if (!flight || !target) return;
    // Off, set up, on again: a flight still running starts over.
    flight->node().SetActive(false);
    // Start and target are both world positions, because the flight hangs under the camera while
    // rows and counters sit elsewhere in the tree.
    flight->node().SetWorldPosition(from);
    flight->pos = target->WorldPosition();
    flight->amount = amount;
    flight->node().SetActive(true);
}

// ---- the page ------------------------------------------------------------------------------------------

void BuildShopPage(Engine& engine, Node& camera, Node& shop, LobbyManager& lobby) {
    (void)engine;
    AddSprite(shop, "Back", "panel", {0.f, -70.f}, {690.f, 860.f}, 2);
    Node& list = shop.AddChild("ShopList_Panel");
    list.AddChild("List_Blank");
    // Makes a title label with no text yet. Label and text id are pushed together, so entry i of
    // pageTitles belongs to entry i of pageTitleTexts; adding to one list alone would shift the
    // captions.
    auto title = [&](const char* name, TextId text, Vec2 at) {
        Label& l = AddLabel(list, name, "", at, 32, 6);
        l.outline = true;
        l.size = {320.f, 44.f};
        l.shrinkToFit = true;
        // Pops when a counter's button in the lobby's header opens the shop at it.
        auto& pop = l.node().AddComponent<TweenScale>();
        pop.from = {1.4f, 1.4f};
        pop.duration = 0.45f;
        pop.SetEnabled(false);
        lobby.pageTitles.push_back(&l);
        lobby.pageTitleTexts.push_back(text);
    };
    title("txt_GoldTitle", TextId::GoldSection, {0.f, 325.f});
    title("txt_GemTitle", TextId::GemsSection, {-170.f, -190.f});
    title("txt_UpgradeTitle", TextId::UpgradeSection, {170.f, -190.f});

    // Gold: three rows of two.
    for (int i = 0; i < rules::kGoldRows; ++i) {
        // Columns lie at x -225, 0 and 225, and the index wraps after three: row 4 gives 4 % 3 =
        // 1, the middle column, and y -40 as it is not below 3.
        const Vec2 at{(static_cast<float>(i % 3) - 1.f) * (kRowWidth + 15.f), i < 3 ? 190.f : -40.f};
        ShopList& row = AddRow(list, "ShopList_Gold_" + std::to_string(i), at, kRowWidth, ShopList::GoodsType::money, i);
        lobby.shopRows.push_back(&row);
        // GrantAdvertReward starts the free gold's flight from this row.
        if (i == 0) lobby.freeGoldRow = &row;
    }
    // Gems: the free row.
    ShopList& gems = AddRow(list, "ShopList_Cash_0", {-170.f, -335.f}, kWideRowWidth, ShopList::GoodsType::cash, 0);
    // Pushed after the gold rows, so it is the last entry of shopRows.
    lobby.shopRows.push_back(&gems);
    lobby.freeGemRow = &gems;

    // The hit-point upgrade.
    constexpr int d = 20;
    Node& section = AddSprite(list, "Upgrade", "panel", {170.f, -335.f}, {kWideRowWidth, kRowHeight}, d, kRowBack).node();
    Node& button = AddSprite(section, "btn_Upgrade", "btn_Green", {0.f, -60.f}, {kWideRowWidth - 40.f, 60.f}, d + 1).node();
    // Here only the button takes presses, not the whole section as in a shop row.
    button.collider = BoxCollider{{0.f, 0.f}, {kWideRowWidth - 40.f, 60.f}};
    button.AddComponent<ButtonSound>();
    auto& upgrade = button.AddComponent<UpgradeButton>();
    upgrade.txt_Title = &AddLabel(section, "txt_Title", "", {0.f, 78.f}, 26, d + 2);
    upgrade.txt_Title->size = {kWideRowWidth - 20.f, 34.f};
    upgrade.txt_Title->outline = true;
    AddSprite(section, "img_HP", "Heart_HP", {0.f, 22.f}, {56.f, 52.f}, d + 1);
    upgrade.txt_StatPrev = &AddLabel(section, "txt_StatPrev", "", {-95.f, 22.f}, 30, d + 2);
    upgrade.txt_StatPrev->size = {90.f, 40.f};
    upgrade.txt_StatNext = &AddLabel(section, "txt_StatNext", "", {95.f, 22.f}, 30, d + 2, kGemGreen);
    upgrade.txt_StatNext->size = {90.f, 40.f};
    upgrade.txt_StatNext->outline = true;
    AddSprite(section, "img_Arrow", "arrow", {50.f, 22.f}, {28.f, 28.f}, d + 1).node().localRotation = 90.f;
    // Groups gem and price under one node, so SetButton can hide both with one call.
    Node& priceGroup = button.AddChild("Price");
    upgrade.price_Group = &priceGroup;
    AddSprite(priceGroup, "img_Currency", "Gem", {-40.f, 0.f}, {36.f, 36.f}, d + 2);
    upgrade.txt_price = &AddLabel(priceGroup, "txt_price", "", {20.f, 0.f}, 28, d + 3);
    upgrade.txt_price->size = {120.f, 40.f};
    upgrade.txt_price->outline = true;
    upgrade.txt_Require = &AddLabel(button, "txt_Require", "", {0.f, 0.f}, 22, d + 3);
    upgrade.txt_Require->size = {kWideRowWidth - 56.f, 40.f};
    upgrade.txt_Require->outline = true;
    upgrade.txt_Require->shrinkToFit = true;
    lobby.upgradeButton = &upgrade;
    // The badge is centred 14 inside the section's top right corner, at 320 / 2 - 14 = 146 and 220
    // / 2 - 14 = 96, and at depth 24 lies above everything else in the section.
    lobby.Upgrade_Alarm =
        &AddSprite(section, "Upgrade_Alarm", "circle", {kWideRowWidth / 2.f - 14.f, kRowHeight / 2.f - 14.f}, {30.f, 30.f},
                   d + 4, Color::FromRgb24(0xE0463C))
             .node();

    // The coin flights, over the pages.
    for (Goods goods : {Goods::Gold, Goods::Gems}) {
        // One flight per currency, so gold and gems can fly at the same time. Each node stays
        // inactive until FlyCoins has given it a start, a target and an amount.
        Node& n = camera.AddChild(goods == Goods::Gold ? "Particle_Gold" : "Particle_Gem");
        n.SetActive(false);
        auto& flight = n.AddComponent<ParticleMove>();
        flight.sprite = goods == Goods::Gold ? "Coin" : "Gem";
        (goods == Goods::Gold ? lobby.Particle_Gold : lobby.Particle_Gem) = &flight;
    }
}

}  // namespace hd
