// The application context's services: popups and the back key, the notice pool and the
// offline-time check.
#include <gtest/gtest.h>

#include <string>

#include "services/app_context.h"
#include "services/notice.h"
#include "platform/engine.h"
#include "platform/widgets.h"
#include "profile/player_data.h"

namespace hd {
namespace {

class AppContextTest : public ::testing::Test {
protected:
    AppContext context;
    Engine engine;
    int exitPopups = 0;

    void SetUp() override {
        context.Attach(engine);
        context.SetProfile(std::make_unique<PlayerData>());
        context.profile->tutorial_complete = true;
        context.openExitPopup = [this] { ++exitPopups; };
        RegisterNoticeTemplate(engine.templates());
        engine.sceneRoot().AddChild("Camera").localPosition = {0.f, -300.f};
    }

    Node& Popup(const char* name) {
        Node& n = engine.sceneRoot().AddChild(name);
        n.SetActive(false);
        context.OpenPopup(n);
        return n;
    }
    // One frame of the screen controller with the back key held or not.
    void Back(bool held) {
        engine.input().SetBackKey(held);
        Frame();
    }
    // The input of one frame delivered, then the screen controller's back-key step.
    void Frame() {
        engine.input().Dispatch({});
        context.HandleBackKey();
    }
    std::string NoticeText(std::size_t i) const {
        return context.noticePool[i]->GetComponentInChildren<Label>()->text();
    }
};

// ---- popups and the back key ----------------------------------------------------------------------

TEST_F(AppContextTest, PopupsOpenAndCloseInOrder) {
    // A is closed although B was opened after it: closing removes the given popup, not simply the
    // newest, and B moves to the front of the list.
    Node& a = Popup("A");
    Node& b = Popup("B");
    EXPECT_TRUE(a.activeSelf() && b.activeSelf());
    context.ClosePopup(a);
    EXPECT_FALSE(a.activeSelf());
    ASSERT_EQ(context.openPopups.size(), 1u);
    EXPECT_EQ(context.openPopups[0].get(), &b);
}

// The newest popup closes first. Without the hold rule, the second frame with the key down would
// close A as well.
TEST_F(AppContextTest, HoldingBackClosesOnePopupAtATime) {
    Node& a = Popup("A");
    Node& b = Popup("B");
    Back(true);
    Back(true);  // still held: nothing more
    EXPECT_FALSE(b.activeSelf());
    EXPECT_TRUE(a.activeSelf());
    Back(false);
    Back(true);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_TRUE(context.openPopups.empty());
}

TEST_F(AppContextTest, TapsShorterThanAFrameCountEachAndRepeatsDoNot) {
    context.mode = AppContext::Mode::Game;  // a press left over would open the exit popup
    Node& a = Popup("A");
    Node& b = Popup("B");
    Node& c = Popup("C");
    // Pressed and released between two frames: the next frame still sees the press.
    engine.input().SetBackKey(true);
    engine.input().SetBackKey(false);
    Frame();
    EXPECT_FALSE(c.activeSelf());
    EXPECT_TRUE(b.activeSelf());
    // Two taps before one frame close two popups; a key the system repeats counts once.
    for (int tap = 0; tap < 2; ++tap) {
        engine.input().SetBackKey(true);
        engine.input().SetBackKey(true);
        engine.input().SetBackKey(false);
    }
    Frame();
    EXPECT_FALSE(b.activeSelf());
    EXPECT_FALSE(a.activeSelf());
    EXPECT_TRUE(context.openPopups.empty());
    Frame();  // a press is delivered in one frame only
    EXPECT_EQ(exitPopups, 0);
}

// The release between the two presses makes the second a real press, so the hold rule cannot be
// what keeps the screen open.
TEST_F(AppContextTest, BackNeverClosesTheResultScreen) {
    Node& result = Popup("Result");
    Back(true);
    Back(false);
    Back(true);
    EXPECT_TRUE(result.activeSelf());
    EXPECT_EQ(context.openPopups.size(), 1u);
    EXPECT_EQ(exitPopups, 0);
}

TEST_F(AppContextTest, BackWithoutPopupsOpensTheScenesExitPopup) {
    Back(true);
    Back(true);
    EXPECT_EQ(exitPopups, 1);
    Back(false);
    context.openExitPopup = nullptr;  // a scene without one (the start-up screen)
    Back(true);
    EXPECT_EQ(exitPopups, 1);
}

// An advert showing takes the back key first, as its close button would, in any scene
// and during the tutorial too; without one the key goes on as before.
TEST_F(AppContextTest, BackClosesTheAdvertShowingFirst) {
    bool advert = true;
    int closed = 0;
    context.closeShowingAdvert = [&] {
        if (!advert) return false;
        advert = false;
        ++closed;
        return true;
    };
    Node& a = Popup("A");
    context.profile->tutorial_complete = false;
    Back(true);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(a.activeSelf());
    Back(false);
    context.profile->tutorial_complete = true;
    Back(true);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(a.activeSelf());
}

TEST_F(AppContextTest, BackIsIgnoredDuringTheTutorial) {
    context.profile->tutorial_complete = false;
    Node& a = Popup("A");
    Back(true);
    EXPECT_TRUE(a.activeSelf());
}

TEST_F(AppContextTest, BackSkipsPopupsDestroyedWithTheirScene) {
    Node& a = Popup("A");
    Node& gone = Popup("B");
    // Destruction takes effect at the flush, after which the reference must not be used. The list
    // still has an entry for the dead node, and a single press must both drop it and close A.
    gone.Destroy();
    engine.FlushDestroyed();
    Back(true);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_TRUE(context.openPopups.empty());
}

// ---- notices ---------------------------------------------------------------------------------------

TEST_F(AppContextTest, NewNoticesPushEarlierOnesUp) {
    for (const char* text : {"one", "two", "three"}) context.ShowNotice(text);
    ASSERT_EQ(context.noticePool.size(), 3u);
    const float third = context.noticePool[2]->WorldPosition().y;
    EXPECT_FLOAT_EQ(third, 0.f);  // the newest stands at the centre
    // Each new notice lifts the earlier ones by 80, so the first of three has risen twice, to 160.
    // The pool keeps creation order, with the newest last.
    EXPECT_FLOAT_EQ(context.noticePool[0]->WorldPosition().y - third, 160.f);
    EXPECT_FLOAT_EQ(context.noticePool[1]->WorldPosition().y - third, 80.f);
    EXPECT_EQ(NoticeText(0), "one");
    EXPECT_EQ(NoticeText(2), "three");
    EXPECT_EQ(context.noticePool[0]->parent(), engine.Find("Camera"));
    EXPECT_TRUE(context.noticePool[2]->activeSelf());
}

// No frames run here, so all thirty notices are still active when the next arrives. The oldest
// node is then taken over in its own slot, with new text and back at the centre, rather than a new
// one being created.
TEST_F(AppContextTest, PoolHoldsThirtyAndReusesTheOldest) {
    for (int i = 1; i <= 30; ++i) context.ShowNotice(std::to_string(i));
    Node* oldest = context.noticePool[0].get();
    context.ShowNotice("31");
    ASSERT_EQ(context.noticePool.size(), 30u);
    EXPECT_EQ(context.noticePool[0].get(), oldest);
    EXPECT_EQ(NoticeText(0), "31");
    EXPECT_TRUE(oldest->activeSelf());
    EXPECT_FLOAT_EQ(oldest->WorldPosition().y, 0.f);
}

TEST_F(AppContextTest, EndedNoticesAreReused) {
    context.ShowNotice("one");
    // 200 frames at 1/60 s are about 3.3 seconds.
    for (int i = 0; i < 200; ++i) engine.Frame(1.f / 60);  // the notice has faded and switched off
    ASSERT_FALSE(context.noticePool[0]->activeSelf());
    context.ShowNotice("two");
    EXPECT_EQ(context.noticePool.size(), 1u);
    EXPECT_EQ(NoticeText(0), "two");
    EXPECT_TRUE(context.noticePool[0]->activeSelf());
}

// ---- offline time -------------------------------------------------------------------------------------

TEST_F(AppContextTest, OfflineTimeCreditsTheFreeGemWait) {
    constexpr std::int64_t kMinute = 60 * PlayerData::kTicksPerSecond;
    const std::int64_t before = PlayerData::NowTicks();
    context.profile->offline_since = before - 10 * kMinute;
    context.profile->free_gems_wait = 30 * kMinute;
    context.CreditOfflineTime();
    EXPECT_GE(context.profile->offline_since, before);
    EXPECT_LE(context.profile->free_gems_wait, 20 * kMinute);
    EXPECT_GT(context.profile->free_gems_wait, 19 * kMinute);
    context.profile.reset();
    context.CreditOfflineTime();  // no profile yet: nothing to do
}

}  // namespace
}  // namespace hd
