// The house adverts in the real application, headless: the screens sit above the bottom
// banner, the shop's free rows pay only through a rewarded advert watched to its end, a
// player out of gold is led to the free gold, and the interstitial waits for the second
// match exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/application.h"
#include "app/house_adverts.h"
#include "app/lobby_scene.h"
#include "match_ui/game_engine.h"
#include "platform/adverts.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "rules/channel_tables.h"
#include "rules/shop.h"
#include "services/app_context.h"
#include "services/text_id.h"

namespace hd {
namespace {

constexpr float kBannerTop = -Engine::kCanvasHeight / 2.f + kBannerHeight;

class HouseAdvertsTest : public SceneTest {
protected:
    HouseAdverts& adverts() { return *engine().persistentRoot().GetComponentInChildren<HouseAdverts>(); }
    Node& FreeGoldRow() { return Find("Camera/Main_Panel/Shop/ShopList_Panel/ShopList_Gold_0"); }
    Node& FreeGemRow() { return Find("Camera/Main_Panel/Shop/ShopList_Panel/ShopList_Cash_0"); }
    std::string TextOfNamed(std::string_view name) {
        const Node* n = engine().Find(name);
        return n ? TextOf(*n) : "";
    }
    // Game time in steps of a tenth of a second.
    void Seconds(float s) {
        for (int i = 0; i < static_cast<int>(std::lround(s * 10.f)); ++i) engine().Frame(0.1f);
    }
    void CloseAdvert() {
        Node* close = engine().Find("btn_AdvertClose");
        ASSERT_NE(close, nullptr);
        Tap(*close);
    }

    // The lobby of a player past the tutorial, with the house adverts as a window run has them.
    template <class Prepare>
    void OpenLobby(Prepare&& prepare) {
        AppConfig c = Config();
        c.houseServices = true;
        ASSERT_TRUE(StartApp(c));
        profile().tutorial_complete = true;
        profile().name = "Tester";
        prepare(profile());
        profile().Save();
        engine().LoadSceneNow(kLobbyScene);
        Frames(2);
    }
    void OpenShop() {
        Tap(Find("Camera/MainButtons/btn_Shop"));
        ASSERT_EQ(lobby().page(), LobbyManager::Page::Shop);
    }

    // The canvas rectangles of the objects of the scene that take taps now.
    static void HitRects(const Node& n, std::vector<std::pair<std::string, Rect>>& out) {
        if (!n.activeSelf() || n.pendingDestroy()) return;
        if (n.collider && n.collider->enabled) {
            const Transform2D world = n.WorldTransform();
            const Vec2 a = world.Apply(n.collider->center - n.collider->size * 0.5f);
            const Vec2 b = world.Apply(n.collider->center + n.collider->size * 0.5f);
            out.push_back({n.name, Rect{(a + b) * 0.5f, {std::fabs(b.x - a.x), std::fabs(b.y - a.y)}}});
        }
        for (const auto& c : n.children()) HitRects(*c, out);
    }
    // Names the objects of the scene that take taps on the banner's strip.
    std::vector<std::string> UnderTheBanner() {
        std::vector<std::pair<std::string, Rect>> rects;
        HitRects(engine().sceneRoot(), rects);
        std::vector<std::string> under;
        for (const auto& [name, r] : rects)
            if (r.Bottom() < kBannerTop - 0.5f) under.push_back(name);
        EXPECT_FALSE(rects.empty());
        return under;
    }
};

TEST_F(HouseAdvertsTest, EveryScreenSitsAboveTheBanner) {
    OpenLobby([](PlayerData& p) { p.gold = 5'000; });
    const Node* banner = engine().Find("HouseBanner");
    ASSERT_NE(banner, nullptr);
    EXPECT_FLOAT_EQ(banner->WorldPosition().y - kBannerHeight / 2.f, -Engine::kCanvasHeight / 2.f);

    // The lobby's pages with the tab bar, the status popup, the leaderboard.
    struct Step {
        const char* what;
        const char* tap;  // path under the scene, or null
    };
    const Step steps[] = {
        {"main page", nullptr},
        {"shop page", "Camera/MainButtons/btn_Shop"},
        {"settings page", "Camera/MainButtons/btn_Setting"},
        {"status popup", "Camera/Main_Panel/Setting/btn_Status"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.tap) Tap(Find(s.tap));
        EXPECT_EQ(UnderTheBanner(), std::vector<std::string>{});
    }

    // A match, after a scene change: the sell area and the buttons stay above it too.
    engine().LoadSceneNow(kLobbyScene);
    Frames(2);
    Tap(*lobby().StartButtons[0]);
    UntilMatchOpens();
    ASSERT_NE(GameEngine::Running(engine()), nullptr);
    Frames(2);
    SCOPED_TRACE("match");
    EXPECT_EQ(UnderTheBanner(), std::vector<std::string>{});
    EXPECT_NE(engine().Find("HouseBanner"), nullptr);
}

TEST_F(HouseAdvertsTest, TheChannelListFollowsTheFingerInTheSceneAboveTheBanner) {
    OpenLobby([](PlayerData& p) { p.gold = 500; });  // rests on channel 0
    ASSERT_LT(engine().sceneRoot().localScale.x, 1.f);  // the scene is drawn smaller
    Input& in = engine().input();
    const Node& button = *lobby().StartButtons[0];
    const Vec2 start = button.WorldPosition();
    in.PointerDown(start);
    Frames(1);
    float dragged = 0.f;  // where the button was once the drag had begun
    for (int i = 1; i <= 5; ++i) {
        in.PointerMove(start - Vec2{20.f * static_cast<float>(i), 0.f});
        Frames(1);
        if (i == 1) dragged = button.WorldPosition().x;
    }
    EXPECT_NEAR(button.WorldPosition().x, dragged - 80.f, 0.5f);
    in.PointerUp(start - Vec2{100.f, 0.f});
    Frames(1);
}

TEST_F(HouseAdvertsTest, FreeGoldPaysOnlyForAnAdvertWatchedToItsEnd) {
    struct Case {
        const char* what;
        std::int64_t gold;
        float watched;  // seconds before the close button
        std::int64_t paid;
    };
    const Case cases[] = {
        {"out of gold, watched", 0, HouseAdverts::kRewardedSeconds + 0.5f, 100},
        {"rich, watched", 12'000, HouseAdverts::kRewardedSeconds + 0.5f, 30'000},
        {"closed a second early", 12'000, HouseAdverts::kRewardedSeconds - 1.f, 0},
        {"closed at once", 0, 0.f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        OpenLobby([&](PlayerData& p) { p.gold = c.gold; });
        OpenShop();
        Tap(FreeGoldRow());
        ASSERT_TRUE(adverts().showing());
        EXPECT_EQ(TextOfNamed("txt_AdvertCountdown"),
                  FormatText(context().Text(TextId::HouseAdvertCountdown), {HouseAdverts::kRewardedSeconds}));
        Seconds(c.watched);
        EXPECT_EQ(profile().Gold(), c.gold);  // nothing before the close
        CloseAdvert();
        EXPECT_FALSE(adverts().showing());
        EXPECT_EQ(profile().Gold(), c.gold + c.paid);
        if (c.paid > 0) {
            EXPECT_TRUE(Noticed(FormatText(context().Text(TextId::GoldGranted), {static_cast<long long>(c.paid)})));
        }
        // The next advert starts its countdown anew and pays once more.
        Tap(FreeGoldRow());
        ASSERT_TRUE(adverts().showing());
        Seconds(HouseAdverts::kRewardedSeconds + 0.5f);
        CloseAdvert();
        const std::int64_t before = c.gold + c.paid;
        EXPECT_EQ(profile().Gold(), before + rules::FreeGold(rules::kChannelValues, before));
    }
}

// The back key closes an advert as its close button would (an early close pays nothing,
// one at the end pays), and does nothing else: no popup opens under it.
TEST_F(HouseAdvertsTest, TheBackKeyClosesAnAdvertAsItsCloseButtonWould) {
    OpenLobby([](PlayerData& p) { p.gold = 12'000; });
    OpenShop();
    Tap(FreeGoldRow());
    ASSERT_TRUE(adverts().showing());
    BackKey();
    EXPECT_FALSE(adverts().showing());
    EXPECT_EQ(profile().Gold(), 12'000);
    EXPECT_TRUE(context().openPopups.empty());
    Tap(FreeGoldRow());
    ASSERT_TRUE(adverts().showing());
    Seconds(HouseAdverts::kRewardedSeconds + 0.5f);
    BackKey();
    EXPECT_FALSE(adverts().showing());
    EXPECT_EQ(profile().Gold(), 42'000);
    EXPECT_TRUE(context().openPopups.empty());
}

TEST_F(HouseAdvertsTest, FreeGemsOnceInHalfAnHour) {
    OpenLobby([](PlayerData& p) { p.gems = 0; });
    OpenShop();
    Tap(FreeGemRow());
    ASSERT_TRUE(adverts().showing());
    Seconds(HouseAdverts::kRewardedSeconds + 0.5f);
    EXPECT_EQ(TextOfNamed("txt_AdvertCountdown"), context().Text(TextId::HouseAdvertRewardReady));
    CloseAdvert();
    EXPECT_EQ(profile().Gems(), 50);
    EXPECT_GT(profile().free_gems_wait, PlayerData::kFreeGemWaitTicks - PlayerData::kTicksPerSecond);
    // The row counts the half hour down and shows no advert meanwhile.
    Frames(2);
    EXPECT_EQ(TextOf(*FreeGemRow().FindPath("btn_Buy/txt_Price_Currency")), "29m 59s");
    Tap(FreeGemRow());
    EXPECT_FALSE(adverts().showing());
    EXPECT_EQ(profile().Gems(), 50);
}

TEST_F(HouseAdvertsTest, PlayerOutOfGoldIsLedToTheFreeGold) {
    OpenLobby([](PlayerData& p) {
        p.gold = 0;
        p.gems = 0;
    });
    // With adverts no channel is open below 100 gold; pressing one leads to the shop.
    EXPECT_FALSE(lobby().CheckGoldLevel(0));
    Tap(*lobby().StartButtons[0]);
    EXPECT_EQ(lobby().page(), LobbyManager::Page::Shop);
    EXPECT_TRUE(Noticed(context().Text(TextId::ChannelClosed)));
    Tap(FreeGoldRow());
    Seconds(HouseAdverts::kRewardedSeconds + 0.5f);
    CloseAdvert();
    EXPECT_EQ(profile().Gold(), 100);
    EXPECT_TRUE(lobby().CheckGoldLevel(0));
    Tap(Find("Camera/MainButtons/btn_Menu"));
    Tap(*lobby().StartButtons[0]);
    UntilMatchOpens();
    EXPECT_NE(GameEngine::Running(engine()), nullptr);
}

TEST_F(HouseAdvertsTest, TheFirstMatchExitShowsNoInterstitialTheNextOneDoes) {
    OpenLobby([](PlayerData& p) { p.gold = 5'000; });
    for (const bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "second exit" : "first exit");
        Tap(*lobby().StartButtons[0]);
        UntilMatchOpens();
        ASSERT_NE(GameEngine::Running(engine()), nullptr);
        GameEngine::Running(engine())->ExitGame();  // given up
        Frames(3);
        Node* exit = engine().sceneRoot().Find("btn_ResultExit");
        ASSERT_NE(exit, nullptr);
        Tap(*exit);
        Frames(2);
        ASSERT_EQ(engine().sceneName(), kLobbyScene);
        EXPECT_EQ(adverts().showing(), shown);
    }
    // An interstitial pays nothing and closes at once.
    const std::int64_t gold = profile().Gold();
    CloseAdvert();
    EXPECT_FALSE(adverts().showing());
    EXPECT_EQ(profile().Gold(), gold);
}

}  // namespace
}  // namespace hd
