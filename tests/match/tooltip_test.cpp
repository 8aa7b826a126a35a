// Tooltips of the match screen through the real scene, in both languages: every HUD
// number and every button explains itself when the mouse rests on it, inside the
// screen; buttons name their keys and prices; cards tell their price, sell value and
// the cards a combined one holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "match_fixture.h"
#include "match_ui/match_shortcuts.h"
#include "match_ui/match_tooltips.h"
#include "platform/hover.h"

namespace hd {
namespace {

class TooltipTest : public MatchFixture, public ::testing::WithParamInterface<Language> {
protected:
    void SetUp() override {
        MatchFixture::SetUp();
        if (HasFatalFailure()) return;
        if (GetParam() != Language::English) {
            context.language = GetParam();
            context.ReadTexts();
            engine.LoadSceneNow(kGameScene);
            Frames(1);
        }
    }
    HoverView& View() { return *engine.sceneRoot().FindPath("HoverView")->GetComponent<HoverView>(); }
    // Rests the mouse on `p` until a tooltip would show; what it shows.
    std::string HoverAt(Vec2 p) {
        engine.input().MouseAt(p);
        Run(HoverView::kShowAfterSeconds + 0.1f);
        return View().shownText();
    }
    std::string Hover(const Node& n) { return HoverAt(n.WorldPosition()); }
    // The tooltip that shows lies on the screen.
    void ExpectOnScreen() {
        const HoverView& v = View();
        ASSERT_TRUE(v.tip->activeSelf());
        const Rect box = WorldBox(v.tipBack->node(), Rect{{0.f, 0.f}, v.tipBack->size});
        EXPECT_GE(box.Left(), -Engine::kCanvasWidth / 2);
        EXPECT_LE(box.Right(), Engine::kCanvasWidth / 2);
        EXPECT_GE(box.Bottom(), -Engine::kCanvasHeight / 2);
        EXPECT_LE(box.Top(), Engine::kCanvasHeight / 2);
    }
    std::string Tip(TooltipId id) { return context.Tooltip(id); }
    void ShowPanel(const char* button) { ASSERT_TRUE(PressButton(button)); }
};

// The HUD's numbers and what their tooltips say.
struct HudCase {
    const char* path;  // below the camera
    TooltipId says;
};
const HudCase kHudNumbers[] = {
    {"PlayerBar/txt_HP_Mine", TooltipId::HitPoints},
    {"EnemyBar/txt_HP_Enemy", TooltipId::OpponentHitPoints},
    {"PlayerBar/txt_MyDamage", TooltipId::Damage},
    {"EnemyBar/txt_EnemyDamage", TooltipId::OpponentDamage},
    {"PlayerBar/txt_gold", TooltipId::Gold},
    {"PlayerBar/txt_level", TooltipId::Level},
    {"PlayerBar/txt_exp", TooltipId::Experience},
    {"StageStrip/Income/txt_baseincome", TooltipId::BaseIncome},
    {"StageStrip/Income/txt_basegold", TooltipId::BaseIncome},
    {"StageStrip/Income/txt_Interest", TooltipId::Interest},
    {"StageStrip/Income/txt_Interestgold", TooltipId::Interest},
    {"StageStrip/Income/txt_winratebonus", TooltipId::Streak},
    {"StageStrip/Income/txt_streakgold", TooltipId::Streak},
    {"StageStrip/txt_stage", TooltipId::Stage},
    {"StageStrip/txt_timer", TooltipId::Timer},
    {"StageStrip/txt_Player_1_BattleStatus", TooltipId::StageWins},
    {"StageStrip/txt_Player_2_BattleStatus", TooltipId::StageWins},
    {"txt_gem", TooltipId::Gems},
    {"UnderPanel/CombinePanel/CombineSide/txt_MergePrice", TooltipId::MergePrice},
};

TEST_P(TooltipTest, EveryHudNumberExplainsItself) {
    Node& camera = *engine.sceneRoot().FindPath("Camera");
    ShowPanel("Close");  // the merge grid with its price
    for (const HudCase& c : kHudNumbers) {
        SCOPED_TRACE(c.path);
        Node* n = camera.FindPath(c.path);
        ASSERT_NE(n, nullptr);
        // Some show only in a phase; their place explains itself all the same.
        n->SetActive(true);
        EXPECT_FALSE(Tip(c.says).empty());
        EXPECT_EQ(Hover(*n), Tip(c.says));
        ExpectOnScreen();
        EXPECT_FALSE(View().highlight->node().activeSelf()) << "a number takes no click";
    }
    // The builder's list is this list.
    EXPECT_EQ(HudTooltips().size(), std::size(kHudNumbers));
}

TEST_P(TooltipTest, EveryMatchButtonHasATooltipNamingItsKey) {
    // Every button of the match, shown or hidden, below the camera.
    std::vector<Node*> buttons;
    auto collect = [&](auto& self, Node& n) -> void {
        if (n.GetComponent<Buttons>()) buttons.push_back(&n);
        for (const auto& c : n.children()) self(self, *c);
    };
    collect(collect, *engine.sceneRoot().FindPath("Camera"));
    ASSERT_GE(buttons.size(), 14u);
    for (Node* b : buttons) {
        SCOPED_TRACE(b->name);
        const HoverInfo* info = b->GetComponent<HoverInfo>();
        ASSERT_NE(info, nullptr);
        const std::string text = info->Text();
        EXPECT_FALSE(text.empty()) << "a button without a tooltip";
        EXPECT_TRUE(info->Highlighted());
        if (const char key = ShortcutKeyOf(b->name)) {
            EXPECT_NE(text.find(KeyLine(context, key)), std::string::npos) << text;
        }
    }
    // Shown ones show it when hovered, on the screen, highlighted.
    for (const char* name : {"Close", "Refresh", "GainExp", "Sell", "Skip", "JokerCreator", "CombineArrow", "btn_Pause",
                             "btn_Book", "btn_BattleSpeed"}) {
        SCOPED_TRACE(name);
        Node* b = FindActive(name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(Hover(*b), b->GetComponent<HoverInfo>()->Text());
        ExpectOnScreen();
        EXPECT_TRUE(View().highlight->node().activeSelf());
    }
}

TEST_P(TooltipTest, ButtonsTellTheirPricesAndTheBackKey) {
    EXPECT_EQ(Hover(*FindActive("Refresh")).find(FormatText(Tip(TooltipId::ButtonRefresh), {2})), 0u);
    EXPECT_EQ(Hover(*FindActive("GainExp")).find(FormatText(Tip(TooltipId::ButtonBuyExp), {5, 4})), 0u);
    EXPECT_EQ(Hover(*FindActive("JokerCreator")).find(FormatText(Tip(TooltipId::ButtonJoker), {6})), 0u);
    EXPECT_NE(Hover(*FindActive("btn_Pause")).find(KeyLine(context, '\x1b')), std::string::npos);
    ASSERT_TRUE(PressButton("btn_BattleSpeed"));
    EXPECT_EQ(Hover(*FindActive("btn_BattleSpeed")).find(FormatText(Tip(TooltipId::ButtonBattleSpeed), {2})), 0u);
}

TEST_P(TooltipTest, CardsTellWhatTheyAreAndCost) {
    // A store offer (the store is open as the match starts): its price and its key.
    ASSERT_NE(FindActive("Close"), nullptr);
    Card& offer = *ge().PurchaseCards[2]->GetComponentInChildren<Card>();
    offer.number = 12;
    offer.suit = Suit::Heart;
    offer.price = 3;
    std::string text = Hover(offer.node());
    EXPECT_NE(text.find(FormatText(Tip(TooltipId::StoreCard), {Tip(TooltipId::SuitHearts) + "Q", 3})), std::string::npos) << text;
    EXPECT_NE(text.find(KeyLine(context, '3')), std::string::npos) << text;
    EXPECT_TRUE(View().highlight->node().activeSelf());

    // An owned card: its sell value, which is the number in its middle.
    ShowPanel("Close");
    Card* seven = Buy(7, 3);
    seven->value = 4;
    text = Hover(seven->node());
    EXPECT_EQ(text, FormatText(Tip(TooltipId::OwnedCard), {Tip(TooltipId::SuitSpades) + "7", 4, 7}));

    // A combined card: its hand, badge and the cards it holds.
    Card* pair = Buy(9, 0);
    pair->isHand = true;
    pair->hand = {2, 9};
    pair->hand_material = {{Suit::Diamond, 9}, {Suit::Club, 9}};
    pair->value = 6;
    text = Hover(pair->node());
    const std::string held = Tip(TooltipId::SuitDiamonds) + "9 " + Tip(TooltipId::SuitClubs) + "9";
    const std::string hand = FormatText(Tip(TooltipId::CombinedHand), {context.HandNameText(2), "1P", held});
    EXPECT_EQ(text, FormatText(Tip(TooltipId::OwnedCard), {hand, 6, 9}));
    ExpectOnScreen();
}

TEST_P(TooltipTest, APopupHidesTheHudBelowItsVeil) {
    Node& gold = *engine.sceneRoot().FindPath("Camera/PlayerBar/txt_gold");
    ASSERT_FALSE(Hover(gold).empty());
    ASSERT_TRUE(PressButton("btn_Pause"));
    Frames(2);
    // The veil takes the clicks of what lies below it, and its tooltips with them.
    EXPECT_EQ(Hover(gold), "");
    EXPECT_FALSE(View().tip->activeSelf());
    EXPECT_FALSE(View().highlight->node().activeSelf());
    // The popup's own buttons are what a click acts on now.
    Hover(*FindActive("btn_ExitNO"));
    EXPECT_TRUE(View().highlight->node().activeSelf());
}

TEST_P(TooltipTest, TheLobbyExplainsItsStatusAndChannels) {
    engine.LoadSceneNow(kLobbyScene);
    Frames(3);
    struct LobbyCase {
        const char* path;
        TooltipId says;
    };
    for (const LobbyCase& c : {LobbyCase{"Camera/StatusPanel/txt_Gold", TooltipId::LobbyGold},
                               LobbyCase{"Camera/StatusPanel/txt_Gem", TooltipId::LobbyGems},
                               LobbyCase{"Camera/StatusPanel/txt_Rank", TooltipId::LobbyRank},
                               LobbyCase{"Camera/StatusPanel/txt_MatchRating", TooltipId::LobbyRecord},
                               LobbyCase{"Camera/StatusPanel/txt_AccountLevel", TooltipId::LobbyLevel},
                               LobbyCase{"Camera/StatusPanel/txt_AccountEXP", TooltipId::LobbyExperience}}) {
        SCOPED_TRACE(c.path);
        Node* n = engine.sceneRoot().FindPath(c.path);
        ASSERT_NE(n, nullptr);
        EXPECT_FALSE(Tip(c.says).empty());
        EXPECT_EQ(Hover(*n), Tip(c.says));
        ExpectOnScreen();
    }
    // The channel the list rests on: its title, the gold it needs and its stake.
    Node* channel = nullptr;
    for (Node* b : engine.sceneRoot().FindPath("LobbyManager")->GetComponent<LobbyManager>()->StartButtons)
        if (b->GetComponent<LobbyButtons>()->id == 0) channel = b;
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(Hover(*channel), FormatText(Tip(TooltipId::LobbyChannel), {context.Text(ChannelTitle(0)), 100, 1}));
    EXPECT_TRUE(View().highlight->node().activeSelf());
    ExpectOnScreen();
}

INSTANTIATE_TEST_SUITE_P(Languages, TooltipTest, ::testing::Values(Language::English, Language::Korean),
                         [](const ::testing::TestParamInfo<Language>& info) {
                             return std::string(info.param == Language::English ? "English" : "Korean");
                         });

}  // namespace
}  // namespace hd
