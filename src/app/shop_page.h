// The lobby's shop page: the gold rows (the free row, earned by watching a rewarded
// advert, and five rows bought with gems), the free-gem row with its 30-minute wait, and
// the hit-point upgrade; and the rewards of the shop's adverts, with the coin flights
// toward the gold and gem counters.
#pragma once

#include <cstdint>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/node.h"
#include "platform/widgets.h"
#include "services/app_context.h"

namespace hd {

class LobbyManager;
class ParticleMove;

// One row of the shop (the whole row is its buy button).
class ShopList : public Behaviour {
public:
    enum class GoodsType { money = 0, cash = 1 };  // a gold row, a gem row

    GoodsType type = GoodsType::money;
    int index = 0;             // 0 to 5 for gold rows, 0 for the free-gem row
    std::int64_t amount = 0;   // what the row grants, fixed by SetGoods
    int Money_Price = 0;       // gems (gold rows 1 to 5)
    Sprite* img_Goods = nullptr;
    Node* img_Currency = nullptr;  // the gem beside a price
    Label* txt_Name = nullptr;
    Label* txt_Amount = nullptr;
    Label* txt_Price = nullptr;
    Label* txt_Price_Currency = nullptr;  // shown on free rows instead of a price

    void Start() override { SetGoods(); }
    void Update(float dt) override;  // the free-gem row's wait
    void OnClick() override { Buy(); }

    void SetGoods();
    void Buy();
    bool freeRow() const { return type == GoodsType::cash || index == 0; }
};

// The upgrade section: the next hit-point upgrade, its price in gems, or the account
// level it waits for.
class UpgradeButton : public Behaviour {
public:
    UpgradeButton() { SetWantsUpdate(false); }
    Label* txt_Title = nullptr;
    Label* txt_StatPrev = nullptr;
    Label* txt_StatNext = nullptr;
    Label* txt_price = nullptr;
    Label* txt_Require = nullptr;
    Node* price_Group = nullptr;  // the price and its gem

    void Start() override { SetButton(); }
    void OnClick() override { Upgrade(); }
    void SetButton();
    void Upgrade();
    int price() const { return price_; }

private:
    int price_ = 0;
};

// Grants the reward of a rewarded advert that ran to its end: the free gold by the
// gold in hand at this moment, or the free gems, which start their 30-minute wait. The
// profile is saved, the player is told, and in the lobby the coins fly to the counter.
// Free gems while their wait runs are refused (false).
bool GrantAdvertReward(Engine& engine, AppContext::AdvertReward reward);

// Starts the lobby's flight of `amount` coins (or gems) from world position `from` to
// the gold (or gem) counter; nothing outside the lobby.
enum class Goods { Gold, Gems };
void FlyCoins(Engine& engine, Goods goods, Vec2 from, std::int64_t amount);

// Builds the rows into the lobby's shop page `shop` and the coin flights under
// `camera`, and hands the lobby its references (badges, flights, upgrade button).
void BuildShopPage(Engine& engine, Node& camera, Node& shop, LobbyManager& lobby);

}  // namespace hd
