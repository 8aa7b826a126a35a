/*
 * Checks when adverts are shown and rewards paid, with fake advert and banner clients in place of
 * the real ones. A test calls ShowReward or ShowInter, then plays the advert's display states
 * through the listener registered with the fake, and reads what was shown, requested and granted.
 * Match-exit adverts are paced by a skip count drawn from the random source, so tests queue the
 * draw before the call that uses it.
 */
#include "services/ads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"

namespace hd {
namespace {

// Records what the game asked of it; the test plays the display states.
struct FakeAdverts : AdvertClient {
    DisplayListener listener;
    bool rewardedReady = true;
    bool interstitialReady = true;
    std::vector<std::string> shown;
    int rewardedRequests = 0;
    int interstitialRequests = 0;

    void Start(const std::string&, int) override {}
    void SetDisplayListener(DisplayListener l) override { listener = std::move(l); }
    // Tests compare these counts with a value taken just beforehand, so requests made during
    // start-up do not matter.
    void Request(AdvertKind kind) override { ++(kind == AdvertKind::Rewarded ? rewardedRequests : interstitialRequests); }
    bool IsReady(AdvertKind kind) const override { return kind == AdvertKind::Rewarded ? rewardedReady : interstitialReady; }
    void Show(AdvertKind kind, const std::string& tag) override {
        shown.push_back((kind == AdvertKind::Rewarded ? "rewarded:" : "interstitial:") + tag);
    }
    // Calls the listener directly, so a grant is already recorded when this returns. It works only
    // once a listener has been set.
    void Report(std::string_view state) { listener(state, "tag"); }
};

struct FakeBanner : BannerClient {
    std::function<void(const std::string&)> failed;
    int shows = 0;
    void Initialize(const std::string&) override {}
    void Create(const std::string&) override {}
    void SetLoadFailedListener(std::function<void(const std::string&)> l) override { failed = std::move(l); }
    void Load() override {}
    void Show() override { ++shows; }
};

// The clients, log, random source and recorders are declared before ads, which is built from them
// and whose callbacks write to them; members are destroyed in reverse, so ads goes first.
struct AdsTest : ::testing::Test {
    FakeAdverts adverts;
    FakeBanner banner;
    Log log;
    Random random;
    std::vector<AppContext::AdvertReward> granted;
    int noAdvertNotices = 0;
    Ads ads{adverts, &banner, log, random,
            {[this](AppContext::AdvertReward r) { granted.push_back(r); }, [this] { ++noAdvertNotices; }}};
    void SetUp() override { ads.Start(ServiceConfig{}); }
};

// The reward needs both states in order: watching to the end makes it due, and the close pays it.
// Neither is enough alone.
TEST_F(AdsTest, RewardOnlyWhenTheAdvertRanToItsEndBeforeClosing) {
    struct Case {
        const char* name;
        std::vector<std::string_view> states;
        bool granted;
    } cases[] = {
        {"watched then closed", {kAdvertWatchedToEnd, kAdvertClosed}, true},
        {"closed early", {kAdvertNotWatchedToEnd, kAdvertClosed}, false},
        {"closed without a state", {kAdvertClosed}, false},
        {"watched, not yet closed", {kAdvertWatchedToEnd}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        granted.clear();
        // A case that ends without a close can leave its reward due, which would leak into the
        // next case. Closing here pays it out, and the second clear discards that grant.
        if (ads.rewardDue()) adverts.Report(kAdvertClosed);  // settle the previous case
        granted.clear();
        ads.ShowReward(AppContext::AdvertReward::FreeGems);
        ASSERT_EQ(adverts.shown.back(), "rewarded:free_gems");
        for (std::string_view s : c.states) adverts.Report(s);
        EXPECT_EQ(granted.size(), c.granted ? 1u : 0u);
        if (c.granted) {
            EXPECT_EQ(granted[0], AppContext::AdvertReward::FreeGems);
        }
    }
}

// The first close uses up the due reward, so a repeated close finds nothing to pay.
TEST_F(AdsTest, ASecondCloseDoesNotPayTwice) {
    ads.ShowReward(AppContext::AdvertReward::FreeGold);
    adverts.Report(kAdvertWatchedToEnd);
    adverts.Report(kAdvertClosed);
    adverts.Report(kAdvertClosed);
    ASSERT_EQ(granted.size(), 1u);
    EXPECT_EQ(granted[0], AppContext::AdvertReward::FreeGold);
}

TEST_F(AdsTest, NoRewardedAdvertReadyTellsThePlayerAndRequestsOne) {
    adverts.rewardedReady = false;
    const int before = adverts.rewardedRequests;
    ads.ShowReward(AppContext::AdvertReward::FreeGold);
    EXPECT_TRUE(adverts.shown.empty());
    EXPECT_EQ(noAdvertNotices, 1);
    EXPECT_EQ(adverts.rewardedRequests, before + 1);
}

// Exit by exit: the first is skipped, the second shows and draws 2, the third and fourth use up
// those skips, and the fifth shows again and draws 0.
TEST_F(AdsTest, FirstMatchExitShowsNoInterstitialThenPacedByTheDrawnSkips) {
    random.PushInt(2);  // after the first shown one: skip two exits
    ads.ShowInter();
    EXPECT_TRUE(adverts.shown.empty()) << "the first exit after start-up shows none";
    ads.ShowInter();
    ASSERT_EQ(adverts.shown.size(), 1u);
    EXPECT_EQ(adverts.shown[0], "interstitial:exit");
    ads.ShowInter();
    ads.ShowInter();
    EXPECT_EQ(adverts.shown.size(), 1u) << "two exits skipped";
    random.PushInt(0);
    ads.ShowInter();
    EXPECT_EQ(adverts.shown.size(), 2u);
}

// The skip is added on closing even when the advert was not watched to its end. The count is 2
// here: the one skip from start-up plus one for this advert, so the third exit is the first to
// show.
TEST_F(AdsTest, EachClosedRewardedAdvertSkipsOneMoreExit) {
    ads.ShowReward(AppContext::AdvertReward::FreeGold);
    adverts.Report(kAdvertNotWatchedToEnd);
    adverts.Report(kAdvertClosed);
    EXPECT_EQ(ads.showInterval(), 2);
    adverts.shown.clear();
    ads.ShowInter();
    ads.ShowInter();
    EXPECT_TRUE(adverts.shown.empty());
    random.PushInt(0);
    ads.ShowInter();
    EXPECT_EQ(adverts.shown.size(), 1u);
}

// The first exit uses up the start-up skip, so the second is the one that wants an advert. Finding
// none ready it requests one, and still draws the next skip count, here 1.
TEST_F(AdsTest, InterstitialNotReadyIsRequestedInstead) {
    adverts.interstitialReady = false;
    ads.ShowInter();
    const int before = adverts.interstitialRequests;
    random.PushInt(1);
    ads.ShowInter();
    EXPECT_TRUE(adverts.shown.empty());
    EXPECT_EQ(adverts.interstitialRequests, before + 1);
    EXPECT_EQ(ads.showInterval(), 1);
}

TEST_F(AdsTest, BannerShownAgainAfterALoadFailure) {
    const int before = banner.shows;
    // Stops the test if no listener was registered, since calling an empty std::function throws.
    ASSERT_TRUE(banner.failed);
    banner.failed("no fill");
    EXPECT_EQ(banner.shows, before + 1);
}

}  // namespace
}  // namespace hd
