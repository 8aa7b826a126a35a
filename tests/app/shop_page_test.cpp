// The lobby's shop page through the real application, headless: buying gold with gems,
// the free rows and their adverts, the free-gem wait, the hit-point upgrade and its
// badges, and the coin flights.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/application.h"
#include "app/coin_flight.h"
#include "app/lobby_scene.h"
#include "app/shop_page.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "rules/channel_tables.h"
#include "rules/lobby.h"
#include "services/app_context.h"
#include "services/text_id.h"

namespace hd {
namespace {

// Waits are stored in ticks, so a length in seconds is multiplied by this.
constexpr std::int64_t kOneSecond = PlayerData::kTicksPerSecond;

// Tests enter through OpenShop, act by tapping rows or granting rewards, and then compare the
// running profile, the lobby's labels and, through Saved, the record on disk.
class ShopPageTest : public SceneTest {
protected:
    // Row 0 is the free gold, asked for with an advert. The higher rows used in these tests are
    // paid for with gems.
    Node& GoldRow(int i) { return Find("Camera/Main_Panel/Shop/ShopList_Panel/ShopList_Gold_" + std::to_string(i)); }
    Node& GemRow() { return Find("Camera/Main_Panel/Shop/ShopList_Panel/ShopList_Cash_0"); }
    Node& UpgradeButtonNode() { return Find("Camera/Main_Panel/Shop/ShopList_Panel/Upgrade/btn_Upgrade"); }

    // The lobby on the shop page, for a player who has finished the tutorial and whom
    // `prepare` sets up.
    template <class Prepare>
    void OpenShop(Prepare&& prepare, Language language = Language::English) {
        AppConfig c = Config();
        c.language = language;
        ASSERT_TRUE(StartApp(c));
        profile().tutorial_complete = true;
        profile().name = "Tester";  // named: the lobby asks for no name
        prepare(profile());
        // Stores the prepared profile as well, so Saved has a matching record to read even when a
        // purchase is refused and nothing new is written.
        profile().Save();
        engine().LoadSceneNow(kLobbyScene);
        Frames(2);
        Tap(Find("Camera/MainButtons/btn_Shop"));
        ASSERT_EQ(lobby().page(), LobbyManager::Page::Shop);
    }
    // Waits until the store is idle, so that a write still under way is not missed. A record that
    // cannot be decoded fails the test and yields a default profile, since reading an empty result
    // would be undefined. It needs a running application and so must come before app.reset().
    PlayerData Saved() {
        engine().settings()->WaitIdle();
        const DecodedProfile d = PlayerData::Decode(engine().settings()->GetString(PlayerData::kStoreKey));
        EXPECT_TRUE(d.data);
        return d.data ? *d.data : PlayerData{};
    }
};

TEST_F(ShopPageTest, GoldRowsBoughtWithGems) {
    struct Case {
        const char* what;
        int row;
        std::int64_t gems;
        bool bought;
        std::int64_t goldAfter, gemsAfter;
    };
    // The player starts with 2,000 gold. Row 1 costs 60 gems and row 5 costs 1,000, so 1,500 gems
    // leave 500. Having exactly the price is enough, and one gem less changes neither balance.
    const Case cases[] = {
        {"exactly the price", 1, 60, true, 2'000 + 360'000, 0},
        {"one gem short", 1, 59, false, 2'000, 59},
        {"the dearest row", 5, 1'500, true, 2'000 + 8'000'000, 500},
        {"no gems", 3, 0, false, 2'000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        OpenShop([&](PlayerData& p) { p.gems = c.gems; });
        Tap(GoldRow(c.row));
        EXPECT_EQ(profile().Gold(), c.goldAfter);
        EXPECT_EQ(profile().Gems(), c.gemsAfter);
        // This is what the purchase adds, for row 1 362,000 - 2,000 = 360,000. In a refused case
        // it is zero and is not used.
        const std::int64_t amount = c.goldAfter - 2'000;
        if (c.bought) {
            EXPECT_TRUE(Noticed(FormatText(context().Text(TextId::GoldGranted), {static_cast<long long>(amount)})));
            EXPECT_TRUE(lobby().Particle_Gold->node().activeSelf());
            // The flight is told the full amount bought, although it never shows that many coins.
            EXPECT_EQ(lobby().Particle_Gold->amount, amount);
            EXPECT_EQ(lobby().Particle_Gold->pos, lobby().img_Gold_Position->WorldPosition());
        } else {
            EXPECT_TRUE(Noticed(context().Text(TextId::NotEnoughGems)));
            EXPECT_FALSE(lobby().Particle_Gold->node().activeSelf());
        }
        // The lobby's counters and the stored record follow.
        EXPECT_EQ(TextOf(Find("Camera/StatusPanel/txt_Gold")), FormatText("{0:N0}", {static_cast<long long>(c.goldAfter)}));
        EXPECT_EQ(TextOf(Find("Camera/StatusPanel/txt_Gem")), FormatText("{0:N0}", {static_cast<long long>(c.gemsAfter)}));
        const PlayerData saved = Saved();
        EXPECT_EQ(saved.Gold(), c.goldAfter);
        EXPECT_EQ(saved.Gems(), c.gemsAfter);
        app.reset();
    }
}

TEST_F(ShopPageTest, RowsShowTheirGoodsAndPrices) {
    // Gold in hand decides the size of the free gift, which is why this is set: with 99 the free
    // row offers 100.
    OpenShop([](PlayerData& p) { p.gold = 99; });
    struct Case {
        int row;
        const char *name, *amount, *goods;
        bool priced;
        const char* price;
    };
    const Case cases[] = {
        {0, "Free Gold", "100", "Shop_0", false, "Watch AD"},
        {1, "360,000 Gold", "360000", "Shop_1", true, "60"},
        {5, "8,000,000 Gold", "8000000", "Shop_5", true, "1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        Node& row = GoldRow(c.row);
        EXPECT_EQ(TextOf(*row.FindPath("txt_Name")), c.name);
        EXPECT_EQ(TextOf(*row.FindPath("txt_Amount")), c.amount);
        EXPECT_EQ(row.FindPath("img_Goods")->GetComponent<Sprite>()->spriteName(), c.goods);
        EXPECT_EQ(row.FindPath("btn_Buy/img_Currency")->activeSelf(), c.priced);
        EXPECT_EQ(row.FindPath("btn_Buy/txt_Price")->activeSelf(), c.priced);
        // The free row swaps the currency icon and the number for a caption in a label of its own,
        // so only one of the two price labels shows at a time.
        EXPECT_EQ(row.FindPath("btn_Buy/txt_Price_Currency")->activeSelf(), !c.priced);
        EXPECT_EQ(TextOf(*row.FindPath(c.priced ? "btn_Buy/txt_Price" : "btn_Buy/txt_Price_Currency")), c.price);
    }
    EXPECT_EQ(TextOf(*GemRow().FindPath("txt_Name")), "Free Gems");
    EXPECT_EQ(TextOf(*GemRow().FindPath("txt_Amount")), "50");
    EXPECT_EQ(GemRow().FindPath("img_Goods")->GetComponent<Sprite>()->spriteName(), "Cash_0");
    // The free gold follows the gold in hand.
    profile().GainGold(10'000);
    EXPECT_EQ(TextOf(*GoldRow(0).FindPath("txt_Amount")), "30000");
}

TEST_F(ShopPageTest, FreeRowsAskForAnAdvertAndTheGemsWaitTheirHalfHour) {
    // The half second on top leaves room for the frames that pass while the page opens. With
    // exactly two seconds the label could already have dropped to one, because it shows whole
    // seconds only.
    OpenShop([](PlayerData& p) { p.free_gems_wait = 2 * kOneSecond + kOneSecond / 2; });
    // No advert client: the player is told, nothing changes.
    Tap(GoldRow(0));
    EXPECT_TRUE(Noticed(context().Text(TextId::NoAdvertAvailable)));
    EXPECT_EQ(profile().Gold(), 2'000);

    std::vector<AppContext::AdvertReward> asked;
    // Records the request and grants nothing, which makes it visible whether a row pays out by
    // itself.
    context().showRewardedAdvert = [&](AppContext::AdvertReward r) { asked.push_back(r); };
    Tap(GoldRow(0));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], AppContext::AdvertReward::FreeGold);
    // The gems' wait runs: their row counts down and does nothing however often pressed.
    Node& price = *GemRow().FindPath("btn_Buy/txt_Price_Currency");
    EXPECT_EQ(TextOf(price), "00m 02s");
    for (int i = 0; i < 5; ++i) Tap(GemRow());
    EXPECT_EQ(asked.size(), 1u);
    // Has to outlast what is left of the two and a half seconds, or the row would still refuse the
    // next tap.
    Frames(150);  // the wait ends
    EXPECT_EQ(TextOf(price), "Watch AD");
    Tap(GemRow());
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], AppContext::AdvertReward::FreeGems);
    EXPECT_EQ(profile().Gems(), 0);  // the advert grants, not the row
}

TEST_F(ShopPageTest, AdvertRewardsGrantByTheMomentAndFly) {
    OpenShop([](PlayerData& p) {
        p.gold = 0;  // out of gold and gems
        p.gems = 0;
    });
    // Having an advert hook counts as free gold being on offer. That switches off the rule that
    // keeps the lowest channel open for a player with nothing, so channel 0 is closed until the
    // gift arrives.
    context().showRewardedAdvert = [](AppContext::AdvertReward) {};
    // With free gold on offer the windows alone decide: no channel is open...
    EXPECT_FALSE(lobby().CheckGoldLevel(0));
    // ...and the free gold opens the lowest.
    ASSERT_TRUE(GrantAdvertReward(engine(), AppContext::AdvertReward::FreeGold));
    EXPECT_EQ(profile().Gold(), 100);
    EXPECT_TRUE(lobby().CheckGoldLevel(0));
    EXPECT_TRUE(Noticed(FormatText(context().Text(TextId::GoldGranted), {100})));
    EXPECT_TRUE(lobby().Particle_Gold->node().activeSelf());

    ASSERT_TRUE(GrantAdvertReward(engine(), AppContext::AdvertReward::FreeGems));
    EXPECT_EQ(profile().Gems(), 50);
    // No frame runs between the grant and these checks, so the wait is still at its full length,
    // both in the profile and in the stored record.
    EXPECT_EQ(profile().free_gems_wait, PlayerData::kFreeGemWaitTicks);
    EXPECT_TRUE(lobby().Particle_Gem->node().activeSelf());
    EXPECT_EQ(lobby().Particle_Gem->pos, lobby().img_Gem_Position->WorldPosition());
    const PlayerData saved = Saved();
    EXPECT_EQ(saved.Gems(), 50);
    EXPECT_EQ(saved.free_gems_wait, PlayerData::kFreeGemWaitTicks);
    // A second one waits.
    EXPECT_FALSE(GrantAdvertReward(engine(), AppContext::AdvertReward::FreeGems));
    EXPECT_EQ(profile().Gems(), 50);
}

TEST_F(ShopPageTest, OutOfGoldWithoutAdvertsTheLowestChannelStaysOpen) {
    OpenShop([](PlayerData& p) {
        p.gold = 0;
        p.gems = 0;
    });
    // Without an advert hook a player with no gold could not get any, so channel 0 opens
    // regardless of the gold in hand. The exception covers that channel alone.
    EXPECT_TRUE(lobby().CheckGoldLevel(0));
    for (int ch = 1; ch < rules::kChannelCount; ++ch) EXPECT_FALSE(lobby().CheckGoldLevel(ch)) << ch;
}

TEST_F(ShopPageTest, UpgradeUpToTheAccountLevel) {
    // The upgrade level may rise as far as the account level and no further. The first step costs
    // 20 of the 50 gems, leaving 30, and raises the hit points from 50 to 60. After it both levels
    // are 1, and the next step has to wait.
    OpenShop([](PlayerData& p) { p.gems = 50; });  // level 1, upgrade level 0
    Node& button = UpgradeButtonNode();
    Node& section = *button.parent();
    // Asks whether the node is really visible: a node whose parent is hidden counts as hidden,
    // even if its own flag is on.
    auto shows = [&](const char* path) { return section.FindPath(path)->activeInHierarchy(); };
    // Green while it may be bought, grey while it waits for a level.
    auto look = [&] { return button.GetComponent<Sprite>()->spriteName(); };
    EXPECT_EQ(look(), "btn_Green");
    EXPECT_EQ(TextOf(*section.FindPath("txt_Title")), "Max HP Lv.0");
    EXPECT_EQ(TextOf(*section.FindPath("txt_StatPrev")), "50");
    EXPECT_EQ(TextOf(*section.FindPath("txt_StatNext")), "60");
    EXPECT_EQ(TextOf(*section.FindPath("btn_Upgrade/Price/txt_price")), "20");
    EXPECT_TRUE(shows("btn_Upgrade/Price"));
    EXPECT_FALSE(shows("btn_Upgrade/txt_Require"));
    EXPECT_TRUE(lobby().Upgrade_Alarm->activeSelf());

    Tap(button);
    EXPECT_EQ(profile().hit_point_level, 1);
    EXPECT_EQ(profile().Gems(), 30);
    EXPECT_EQ(Saved().hit_point_level, 1);
    EXPECT_EQ(TextOf(*section.FindPath("txt_StatPrev")), "60");
    EXPECT_FALSE(shows("btn_Upgrade/Price"));
    EXPECT_TRUE(shows("btn_Upgrade/txt_Require"));
    EXPECT_EQ(TextOf(*section.FindPath("btn_Upgrade/txt_Require")), "Requires account Lv.2");
    EXPECT_EQ(look(), "btn_Gray");
    EXPECT_FALSE(lobby().Upgrade_Alarm->activeSelf());
    EXPECT_FALSE(lobby().Shop_Alarm->activeSelf());

    // A second one waits for level 2, however rich the player.
    profile().GainGems(1'000);
    Tap(button);
    EXPECT_EQ(profile().hit_point_level, 1);
    EXPECT_EQ(profile().Gems(), 1'030);
    EXPECT_TRUE(Noticed("Requires account Lv.2"));

    // The next level brings the price back (the level's gems reach the lobby).
    profile().level = 2;
    profile().GainGems(30);
    EXPECT_TRUE(shows("btn_Upgrade/Price"));
    EXPECT_EQ(TextOf(*section.FindPath("btn_Upgrade/Price/txt_price")), "45");
    EXPECT_EQ(look(), "btn_Green");
    EXPECT_TRUE(lobby().Upgrade_Alarm->activeSelf());
    Tap(button);
    EXPECT_EQ(profile().hit_point_level, 2);
    EXPECT_EQ(profile().Gems(), 1'060 - 45);
}

TEST_F(ShopPageTest, UpgradeWithTooFewGemsChangesNothing) {
    // The account level is above the upgrade level, so the step is allowed and only the missing
    // gem stands in the way.
    OpenShop([](PlayerData& p) {
        p.level = 3;
        p.hit_point_level = 2;
        p.gems = 69;  // the price is 70
    });
    Tap(UpgradeButtonNode());
    EXPECT_EQ(profile().hit_point_level, 2);
    EXPECT_EQ(profile().Gems(), 69);
    EXPECT_TRUE(Noticed(context().Text(TextId::NotEnoughGems)));
}

TEST_F(ShopPageTest, CoinFlightShowsAtMostFiftyCoinsAndEndsWhenAllHaveArrived) {
    OpenShop([](PlayerData&) {});
    ParticleMove& flight = *lobby().Particle_Gold;
    // Starts the flight without any purchase. Of the 80 asked for, 50 coins appear, each a child
    // node of the flight.
    FlyCoins(engine(), Goods::Gold, {0.f, -200.f}, 80);
    EXPECT_EQ(flight.Alive_Particle(), 50);
    EXPECT_EQ(flight.node().children().size(), 50u);
    Frames(20);  // the burst
    // The coins first scatter and are drawn to their target later, so after 20 frames none may
    // have arrived.
    EXPECT_FALSE(flight.attracting());
    EXPECT_EQ(flight.Alive_Particle(), 50);
    int frames = 0;
    // The limit of 600 frames turns a flight that never ends into a failed check instead of an
    // endless loop.
    while (flight.node().activeSelf() && frames < 600) {
        Frames(1);
        ++frames;
    }
    EXPECT_FALSE(flight.node().activeSelf());
    EXPECT_EQ(flight.Alive_Particle(), 0);
    // One more frame lets the nodes of the arrived coins leave the tree before they are counted.
    Frames(1);
    EXPECT_TRUE(flight.node().children().empty());
    // A small flight shows as many coins as its amount.
    FlyCoins(engine(), Goods::Gold, {0.f, 0.f}, 7);
    EXPECT_EQ(flight.Alive_Particle(), 7);
}

TEST_F(ShopPageTest, KoreanTexts) {
    OpenShop([](PlayerData&) {}, Language::Korean);
    EXPECT_EQ(TextOf(*GoldRow(0).FindPath("txt_Name")), context().texts.shop[0].text);
    // Makes sure the table holds a translation, since the comparison above would pass with the
    // English name too.
    EXPECT_NE(context().texts.shop[0].text, "Free Gold");
    EXPECT_EQ(TextOf(*GoldRow(0).FindPath("btn_Buy/txt_Price_Currency")), context().Text(TextId::WatchAdvert));
    // A new profile has upgrade level 0, which fills the number in the title.
    EXPECT_EQ(TextOf(*UpgradeButtonNode().parent()->FindPath("txt_Title")),
              FormatText(context().Text(TextId::HpUpgradeTitle), {0}));
}

}  // namespace
}  // namespace hd
