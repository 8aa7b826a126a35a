// The lobby through the real application, headless: reached from the start-up screen, its
// status labels, the channel list by gold, choosing an open or a closed channel, the tab
// bar, dragging the list, and the way back from a finished match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/application.h"
#include "app/match_preparation.h"
#include "app/lobby_scene.h"
#include "app/preload_scene.h"
#include "match_ui/game_engine.h"
#include "match/match_outcome.h"
#include "match_ui/bot_player.h"
#include "match_ui/game_scene.h"
#include "platform/engine.h"
#include "platform/settings_store.h"
#include "platform/text_format.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "rules/lobby.h"
#include "rules/result_figures.h"
#include "services/app_context.h"
#include "services/text_id.h"

namespace hd {
namespace {

class LobbySceneTest : public SceneTest {
protected:
    // OpenLobby copies this into the configuration before the application starts, so a test has to
    // set it before that call; a later change has no effect on the running application.
    bool developerMode = false;  // the application's --dev

    // Starts the application, lets `prepare` change the profile of a named player who has
    // finished the tutorial, then lets the start-up screen open the lobby.
    template <class Prepare>
    void OpenLobby(Prepare&& prepare, Language language = Language::English) {
        AppConfig c = Config();
        c.language = language;
        c.developerMode = developerMode;
        ASSERT_TRUE(StartApp(c));
        ASSERT_EQ(engine().sceneName(), kPreloadScene);
        app->context().profile->tutorial_complete = true;
        app->context().profile->name = "Tester";
        prepare(*app->context().profile);
        FinishStartUp(*app);
        ASSERT_EQ(engine().sceneName(), kLobbyScene);
    }
    void OpenLobby() {
        OpenLobby([](PlayerData&) {});
    }
};

TEST_F(LobbySceneTest, StatusLabelsShowTheProfile) {
    struct Case {
        const char* what;
        int placement, rank, maxRank, level, exp, wins, losses;
        std::int64_t gold, gems;
        const char *rankText, *record, *levelText, *expText, *emblem;
        float fill;
    };
    const Case cases[] = {
        {"new profile", 0, 1, 1, 1, 0, 0, 0, 2'000, 0, "Rank : Unranked ( placements - 0 / 5 )",
         "Matches : 0 ( W 0 / L 0 )", "1", "0 / 30", "tier_1", 0.f},
        {"ranked", 5, 4, 6, 3, 27, 7, 3, 1'234'567, 45, "Rank : 4 ( highest : 6 )", "Matches : 10 ( W 7 / L 3 )",
         "3", "27 / 108", "tier_4", 0.25f},
        {"highest level", 5, 9, 9, 15, 0, 1, 0, 0, 1'000, "Rank : 9 ( highest : 9 )", "Matches : 1 ( W 1 / L 0 )",
         "15", "MAX", "tier_9", 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        OpenLobby([&](PlayerData& p) {
            p.placement_matches = c.placement;
            p.rank = c.rank;
            p.max_rank = c.maxRank;
            p.level = c.level;
            p.exp = c.exp;
            p.wins = c.wins;
            p.losses = c.losses;
            p.matches = c.wins + c.losses;
            p.gold = c.gold;
            p.gems = c.gems;
        });
        EXPECT_EQ(TextOf("Camera/StatusPanel/txt_Rank"), c.rankText);
        EXPECT_EQ(TextOf("Camera/StatusPanel/txt_MatchRating"), c.record);
        EXPECT_EQ(TextOf("Camera/StatusPanel/txt_AccountLevel"), c.levelText);
        EXPECT_EQ(TextOf("Camera/StatusPanel/txt_AccountEXP"), c.expText);
        EXPECT_EQ(TextOf("Camera/StatusPanel/txt_Gold"), FormatText("{0:N0}", {static_cast<long long>(c.gold)}));
        EXPECT_EQ(TextOf("Camera/StatusPanel/txt_Gem"), FormatText("{0:N0}", {static_cast<long long>(c.gems)}));
        EXPECT_EQ(Find("Camera/StatusPanel/img_Rank").GetComponent<Sprite>()->spriteName(), c.emblem);
        EXPECT_NEAR(Find("Camera/StatusPanel/AccountEXP_Guage").GetComponent<Sprite>()->fillAmount, c.fill, 1e-4f);
        EXPECT_FALSE(Find("Camera/txt_OpponentRank").activeSelf());
        EXPECT_FALSE(Find("Camera/LoadingPanel").activeSelf());
        app.reset();
    }
}

TEST_F(LobbySceneTest, ChannelListRestsOnTheRichestOpenChannel) {
    struct Case {
        std::int64_t gold;
        std::vector<int> open;
        int resting;
    };
    const Case cases[] = {
        {2'000, {0}, 0},
        {12'000, {1, 2, 3}, 3},
        {6'000'000, {9, 10, 11}, 11},
        {50, {0}, 0},  // below every window: channel 0 all the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gold " + std::to_string(c.gold));
        Fresh();
        OpenLobby([&](PlayerData& p) { p.gold = c.gold; });
        LobbyManager& l = lobby();
        ASSERT_EQ(l.StartButtons.size(), 12u);
        for (int ch = 0; ch < 12; ++ch) {
            const bool open = std::find(c.open.begin(), c.open.end(), ch) != c.open.end();
            EXPECT_FLOAT_EQ(l.StartButtons[static_cast<std::size_t>(ch)]->GetComponent<Sprite>()->color.a,
                            open ? 1.f : 0.5f)
                << "channel " << ch;
        }
        const float listX = LobbyManager::kCellWidth * (1.f - static_cast<float>(c.resting));
        EXPECT_FLOAT_EQ(l.StartList_Scroll->localPosition.x, listX);
        EXPECT_FLOAT_EQ(l.StartList_Scroll->GetComponent<Panel>()->clipRect.center.x, -listX);
        // The resting channel stands at the centre at full size; its neighbours shrink.
        const Node& centre = *l.StartButtons[static_cast<std::size_t>(c.resting)];
        EXPECT_NEAR(centre.WorldPosition().x, 0.f, 1e-3f);
        EXPECT_NEAR(centre.localScale.x, 1.f, 1e-5f);
        const Node& next = *l.StartButtons[static_cast<std::size_t>(c.resting == 11 ? 10 : c.resting + 1)];
        EXPECT_NEAR(next.localScale.x, 1.f - 300.f / 640.f * 0.05f, 1e-4f);
        app.reset();
    }
}

TEST_F(LobbySceneTest, ChannelButtonsShowTitleEntryGoldAndBonus) {
    OpenLobby();
    LobbyManager& l = lobby();
    struct Case {
        int channel;
        const char *title, *entry;
        const char* bonus;  // null: no bonus label
    };
    const Case cases[] = {
        {0, "Beginner", "100+", nullptr},
        {3, "Normal-III", "10000+", nullptr},
        {4, "Middle-I", "30000+", "EXP +10%"},
        {11, "GOD", "5000000+", "EXP +80%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("channel " + std::to_string(c.channel));
        const Node& b = *l.StartButtons[static_cast<std::size_t>(c.channel)];
        EXPECT_EQ(b.FindPath("txt_Title")->GetComponent<Label>()->text(), c.title);
        EXPECT_EQ(b.FindPath("txt_EnterGold")->GetComponent<Label>()->text(), c.entry);
        // The bonus label node is present on channels without a bonus too, only inactive. The test
        // therefore checks its active flag and compares the text only where a bonus is expected.
        const Node* bonus = b.FindPath("txt_EXP_Bonus");
        EXPECT_EQ(bonus->activeSelf(), c.bonus != nullptr);
        if (c.bonus) {
            EXPECT_EQ(bonus->GetComponent<Label>()->text(), c.bonus);
        }
        // A card carries twelve tier emblems, and exactly the one whose number equals the channel
        // may be active. Looping over the whole set also catches a second emblem left on.
        for (int t = 0; t < 12; ++t)
            EXPECT_EQ(b.FindPath("Chennel_Tier/Tier_" + std::to_string(t))->activeSelf(), t == c.channel);
    }
}

TEST_F(LobbySceneTest, TappingAnOpenChannelOpensItsMatch) {
    struct Case {
        std::int64_t gold;
        int mmr, channel;
    };
    // Out of gold, the lowest channel still opens: losing never locks the lobby.
    for (const Case& c : {Case{12'000, 400, 3}, Case{0, 0, 0}}) {
        SCOPED_TRACE("gold " + std::to_string(c.gold));
        Fresh();
        OpenLobby([&](PlayerData& p) {
            p.gold = c.gold;
            p.mmr = c.mmr;
            p.placement_matches = 5;
        });
        Tap(*lobby().StartButtons[static_cast<std::size_t>(c.channel)]);  // at the centre of the list
        UntilMatchOpens();
        ASSERT_EQ(engine().sceneName(), kGameScene);
        const AppContext& context = AppContext::Of(engine());
        EXPECT_EQ(context.betLevel, c.channel);
        const rules::RatingWindow w = rules::OpponentRatingWindow(c.mmr);
        EXPECT_GE(context.opponentMmr, w.low);
        EXPECT_LT(context.opponentMmr, w.high);
        EXPECT_EQ(context.opponentRank, context.opponentMmr / 80 + 1);
        app.reset();
    }
}

TEST_F(LobbySceneTest, ASecondChoiceWhileTheMatchIsPreparedIsIgnored) {
    OpenLobby([](PlayerData& p) { p.gold = 12'000; });
    LobbyManager& l = lobby();
    l.GenerateMatch(3);
    l.GenerateMatch(2);
    EXPECT_EQ(app->context().betLevel, 3);
    UntilMatchOpens();
    ASSERT_EQ(engine().sceneName(), kGameScene);
    EXPECT_EQ(app->context().betLevel, 3);
}

TEST_F(LobbySceneTest, OpponentRankShownWhileTheMatchIsPrepared) {
    OpenLobby([](PlayerData& p) { p.placement_matches = 2; });
    LobbyManager& l = lobby();
    // No frame runs between this call and the checks, so the opponent's rank and the loading panel
    // have to appear within GenerateMatch itself. Both are hidden when the lobby opens, which
    // StatusLabelsShowTheProfile checks.
    l.GenerateMatch(0);
    EXPECT_TRUE(Find("Camera/txt_OpponentRank").activeSelf());
    EXPECT_EQ(TextOf("Camera/txt_OpponentRank"), "Opponent Rank : 1");  // placement: rank 1
    EXPECT_TRUE(Find("Camera/LoadingPanel").activeSelf());
}

TEST_F(LobbySceneTest, AClosedChannelNoticesAndOpensTheShopPage) {
    OpenLobby();  // 2,000 gold: only channel 0
    LobbyManager& l = lobby();
    Tap(*l.StartButtons[1]);
    Frames(3);
    EXPECT_EQ(engine().sceneName(), kLobbyScene);
    EXPECT_FALSE(l.bSearchingGame);
    EXPECT_EQ(l.page(), LobbyManager::Page::Shop);
    EXPECT_FALSE(Find("Camera/Main_Panel/Main").activeSelf());
    EXPECT_TRUE(Find("Camera/Main_Panel/Shop").activeSelf());
    bool noticed = false;
    // The pool can hold empty entries and notices that are not showing, so both are skipped. Only
    // an active notice whose label equals the closed-channel text counts, and it may sit anywhere
    // in the pool.
    for (const auto& ref : AppContext::Of(engine()).noticePool)
        if (const Node* n = ref.get(); n && n->activeSelf())
            if (auto* label = n->GetComponentInChildren<Label>(); label && label->text() == AppContext::Of(engine()).Text(TextId::ChannelClosed)) noticed = true;
    EXPECT_TRUE(noticed);
    EXPECT_EQ(l.MainButtons[0]->GetComponent<Sprite>()->spriteName(), "Menu_Panel_Select");
}

TEST_F(LobbySceneTest, TabBarFollowsThePage) {
    OpenLobby();
    LobbyManager& l = lobby();
    struct Case {
        const char* button;
        LobbyManager::Page page;
        int selected;
        float iconY[3];  // after the selected icon has risen
    };
    const Case cases[] = {
        {"btn_Shop", LobbyManager::Page::Shop, 0, {100.f, 80.f, 80.f}},
        {"btn_Setting", LobbyManager::Page::Setting, 2, {80.f, 80.f, 100.f}},
        {"btn_Menu", LobbyManager::Page::Main, 1, {80.f, 100.f, 80.f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        Tap(Find(std::string("Camera/MainButtons/") + c.button));
        Frames(30);
        EXPECT_EQ(l.page(), c.page);
        for (std::size_t i = 0; i < 3; ++i) {
            const Node& tab = *l.MainButtons[i];
            const bool selected = static_cast<int>(i) == c.selected;
            EXPECT_EQ(tab.GetComponent<Sprite>()->spriteName(), selected ? "Menu_Panel_Select" : "Menu_Under") << i;
            EXPECT_EQ(l.Menu_Text[i]->node().activeSelf(), selected) << i;
            EXPECT_NEAR(l.Menu_Image[i]->localPosition.y, c.iconY[i], 1e-3f) << i;
        }
    }
    EXPECT_EQ(l.Menu_Text[1]->text(), "Main");
    // Back on the main page the list rests on the richest open channel again.
    EXPECT_FLOAT_EQ(l.StartList_Scroll->localPosition.x, LobbyManager::kCellWidth);
}

// The tabs keep their places whichever page shows: a tap where a tab was always reaches
// that tab, across its whole width, and the three fill the bar without overlapping.
TEST_F(LobbySceneTest, TabsKeepTheirPlacesSoATapLandsWhereItDidBefore) {
    OpenLobby();
    LobbyManager& l = lobby();
    const LobbyManager::Page pageOf[3] = {LobbyManager::Page::Shop, LobbyManager::Page::Main, LobbyManager::Page::Setting};
    std::vector<Vec2> places;
    for (Node* tab : l.MainButtons) places.push_back(tab->WorldPosition());
    const float halfWidth = LobbyManager::kTabWidth * 0.5f * l.MainButtons[0]->WorldTransform().scale.x;
    for (int from = 0; from < 3; ++from) {
        for (int to = 0; to < 3; ++to) {
            for (float offset : {-0.9f, 0.f, 0.9f}) {
                SCOPED_TRACE(testing::Message() << "from tab " << from << " to tab " << to << " at " << offset);
                Tap(places[static_cast<std::size_t>(from)]);
                Frames(2);
                ASSERT_EQ(l.page(), pageOf[from]);
                Tap(places[static_cast<std::size_t>(to)] + Vec2{offset * halfWidth, 0.f});
                Frames(2);
                EXPECT_EQ(l.page(), pageOf[to]);
            }
        }
    }
}

// The gold and gem counters' buttons open the shop and point out their section; on the
// shop page already they do nothing.
TEST_F(LobbySceneTest, TheCountersButtonsOpenTheShopAtTheirSection) {
    OpenLobby();
    LobbyManager& l = lobby();
    for (const auto& [button, title] : {std::pair{"btn_Gold", "txt_GoldTitle"}, std::pair{"btn_Cash", "txt_GemTitle"}}) {
        SCOPED_TRACE(button);
        Tap(Find("Camera/MainButtons/btn_Menu"));
        Frames(2);
        ASSERT_EQ(l.page(), LobbyManager::Page::Main);
        Node& section = Find(std::string("Camera/Main_Panel/Shop/ShopList_Panel/") + title);
        Tap(Find(std::string("Camera/StatusPanel/") + button));
        Frames(1);
        EXPECT_EQ(l.page(), LobbyManager::Page::Shop);
        EXPECT_EQ(l.MainButtons[0]->GetComponent<Sprite>()->spriteName(), "Menu_Panel_Select");
        EXPECT_GT(section.localScale.x, 1.1f);  // the section's title pops...
        Frames(40);
        EXPECT_FLOAT_EQ(section.localScale.x, 1.f);  // ...and settles
        Tap(Find(std::string("Camera/StatusPanel/") + button));
        Frames(1);
        EXPECT_FLOAT_EQ(section.localScale.x, 1.f);
    }
}

// The mouse wheel and the arrow keys move the channel list a channel at a time, within
// its ends, and only while the main page shows with nothing over it.
TEST_F(LobbySceneTest, TheWheelAndTheArrowKeysScrollTheChannels) {
    OpenLobby();  // rests on channel 0
    LobbyManager& l = lobby();
    Input& in = engine().input();
    auto centred = [&] {
        for (int c = 0; c < LobbyManager::kChannels; ++c)
            if (std::abs(l.StartButtons[static_cast<std::size_t>(c)]->WorldPosition().x) < 1e-3f) return c;
        return -1;
    };
    ASSERT_EQ(centred(), 0);
    in.TurnWheel(1.f);
    Frames(1);
    EXPECT_EQ(centred(), 1);
    in.TurnWheel(3.f);
    Frames(1);
    EXPECT_EQ(centred(), 4);
    in.PressArrowKey(ArrowKey::Left);
    in.PressArrowKey(ArrowKey::Left);
    Frames(1);
    EXPECT_EQ(centred(), 2);
    in.PressArrowKey(ArrowKey::Down);
    Frames(1);
    EXPECT_EQ(centred(), 3);
    in.TurnWheel(-10.f);
    Frames(1);
    EXPECT_EQ(centred(), 0);
    in.TurnWheel(40.f);
    Frames(1);
    EXPECT_EQ(centred(), 11);
    EXPECT_FALSE(l.bSearchingGame);
    // The shop page: the list stays.
    Tap(Find("Camera/MainButtons/btn_Shop"));
    Frames(2);
    const float x = l.StartList_Scroll->localPosition.x;
    in.TurnWheel(-1.f);
    in.PressArrowKey(ArrowKey::Right);
    Frames(1);
    EXPECT_FLOAT_EQ(l.StartList_Scroll->localPosition.x, x);
}

TEST_F(LobbySceneTest, DraggingTheListMovesItWithoutChoosingAChannel) {
    OpenLobby();  // rests on channel 0
    LobbyManager& l = lobby();
    Input& in = engine().input();
    const Vec2 start = l.StartButtons[0]->WorldPosition();
    in.PointerDown(start);
    Frames(1);
    // Ten moves of 34 units add up to 340, with a frame after each so that the list sees a steady
    // drag and not one jump. The press starts on channel 0's button, so this also checks that a
    // drag let go after starting on a button does not count as a tap on it.
    for (int i = 1; i <= 10; ++i) {
        in.PointerMove(start - Vec2{34.f * static_cast<float>(i), 0.f});
        Frames(1);
    }
    in.PointerUp(start - Vec2{340.f, 0.f});
    Frames(2);
    // Let go a little past one cell: the list comes to rest on channel 1.
    EXPECT_FLOAT_EQ(l.StartList_Scroll->localPosition.x, 0.f);
    EXPECT_NEAR(l.StartButtons[1]->WorldPosition().x, 0.f, 1e-3f);
    EXPECT_FALSE(l.bSearchingGame);
    EXPECT_EQ(l.page(), LobbyManager::Page::Main);  // no closed-channel jump to the shop
    // A drag far past the end stops at the last channel.
    in.PointerDown({0.f, -60.f});
    Frames(1);
    // Forty moves of 100 units pull the list 4,000 to the left. From channel 1 the last channel is
    // ten cells away, about 3,000 at a spacing of 300, so the drag clearly overshoots and the list
    // has to stop it.
    for (int i = 1; i <= 40; ++i) {
        in.PointerMove({-100.f * static_cast<float>(i), -60.f});
        Frames(1);
    }
    in.PointerUp({-4000.f, -60.f});
    Frames(2);
    EXPECT_NEAR(l.StartButtons[11]->WorldPosition().x, 0.f, 1e-3f);
}

TEST_F(LobbySceneTest, AFinishedMatchLeadsBackToTheLobbyPaidAndSaved) {
    OpenLobby();
    Tap(*lobby().StartButtons[0]);
    UntilMatchOpens();
    ASSERT_EQ(engine().sceneName(), kGameScene);
    ASSERT_NE(GameEngine::Running(engine()), nullptr);
    GameEngine::Running(engine())->ExitGame();  // given up: a loss
    Frames(3);
    const std::int64_t gold = app->context().profile->Gold();
    EXPECT_LT(gold, 2'000);
    EXPECT_EQ(app->context().profile->losses, 1);
    Node* exit = engine().sceneRoot().Find("btn_ResultExit");
    ASSERT_NE(exit, nullptr);
    Tap(*exit);
    Frames(2);
    ASSERT_EQ(engine().sceneName(), kLobbyScene);
    EXPECT_EQ(TextOf("Camera/StatusPanel/txt_Gold"), FormatText("{0:N0}", {static_cast<long long>(gold)}));
    EXPECT_EQ(TextOf("Camera/StatusPanel/txt_MatchRating"), "Matches : 1 ( W 0 / L 1 )");
    const DecodedProfile saved = StoredProfile();
    ASSERT_TRUE(saved.data);
    EXPECT_EQ(saved.data->Gold(), gold);
    EXPECT_EQ(saved.data->losses, 1);
    EXPECT_FALSE(saved.data->match_in_progress);
}

// A match chosen in the lobby and played to its end by the built-in bot: the result screen
// says who won the match and shows the figures of the payout the profile received, and
// its exit returns to a lobby that shows the paid balance, with the profile saved.
TEST_F(LobbySceneTest, APlayedMatchShowsItsFiguresAndReturnsToTheLobbyPaidAndSaved) {
    OpenLobby();
    const std::int64_t goldBefore = app->context().profile->Gold();
    Tap(*lobby().StartButtons[0]);
    UntilMatchOpens();
    ASSERT_EQ(engine().sceneName(), kGameScene);
    engine().sceneRoot().AddChild("Bot").AddComponent<BotPlayer>();
    for (int i = 0; i < 60 * 60 * 10 && !(GameEngine::Running(engine()) && GameEngine::Running(engine())->outcome); ++i)
        engine().Frame(Engine::kMaxFrameTime);
    GameEngine* ge = GameEngine::Running(engine());
    ASSERT_TRUE(ge && ge->outcome && ge->settlement) << "the match did not end";
    Frames(2);
    const bool won = ge->outcome->won;
    const Settlement settled = *ge->settlement;
    const PlayerData& p = *app->context().profile;
    EXPECT_EQ(p.Gold(), goldBefore + (won ? settled.gold : -settled.gold));
    EXPECT_EQ(p.matches, 1);
    EXPECT_EQ(p.wins + p.losses, 1);

    const std::string result = "Camera/Result/";
    ASSERT_TRUE(Find("Camera/Result").activeInHierarchy());
    const std::string winner = won ? ge->PlayerName() : ge->opponentName;
    EXPECT_NE(TextOf(result + "txt_ResultSummary").find(winner + " wins the match!"), std::string::npos)
        << TextOf(result + "txt_ResultSummary");
    EXPECT_EQ(TextOf(result + "txt_GetGold"), FormatN0(won ? settled.gold : -settled.gold));
    EXPECT_EQ(TextOf(result + "txt_RemainHP"),
              FormatDecimals(won ? static_cast<float>(ge->state->HP) : -static_cast<float>(ge->state->HP_Opponent), 1));
    EXPECT_EQ(TextOf(result + "txt_BetGold"), std::to_string(rules::LevelBonusPercent(p.level, won)) + "%");
    EXPECT_EQ(TextOf(result + "txt_RemainGold"),
              FormatDecimals(rules::CardFactor(settled.cardScore, settled.cardAttack, 1), 3));
    EXPECT_EQ(TextOf(result + "txt_UseGold"), FormatDecimals(static_cast<float>(ge->state->total_earned), 1));

    // To the lobby: the level-up popup (if any) closed first, as a player would.
    if (Node* levelUp = engine().sceneRoot().Find("Levelup_Panel"); levelUp && levelUp->activeInHierarchy())
        Tap(*levelUp->FindPath("btn_PopupClose"));
    Node* exit = engine().sceneRoot().Find("btn_ResultExit");
    ASSERT_NE(exit, nullptr);
    Tap(*exit);
    Frames(2);
    ASSERT_EQ(engine().sceneName(), kLobbyScene);
    const std::int64_t gold = app->context().profile->Gold();
    EXPECT_EQ(TextOf("Camera/StatusPanel/txt_Gold"), FormatText("{0:N0}", {static_cast<long long>(gold)}));
    EXPECT_EQ(TextOf("Camera/StatusPanel/txt_MatchRating"),
              won ? "Matches : 1 ( W 1 / L 0 )" : "Matches : 1 ( W 0 / L 1 )");
    const DecodedProfile saved = StoredProfile();
    ASSERT_TRUE(saved.data);
    EXPECT_EQ(saved.data->Gold(), gold);
    EXPECT_EQ(saved.data->matches, 1);
    EXPECT_FALSE(saved.data->match_in_progress);
}

TEST_F(LobbySceneTest, FreeGoldButtonOnlyInDeveloperMode) {
    for (bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "--dev" : "player");
        Fresh();
        developerMode = developer;
        OpenLobby([](PlayerData& p) { p.gold = 2'000; });
        Node* button = engine().sceneRoot().FindPath("Camera/StatusPanel/AddMoney");
        ASSERT_EQ(button != nullptr, developer);
        if (button) {
            Tap(*button);
            EXPECT_EQ(app->context().profile->Gold(), 12'000);
            EXPECT_EQ(TextOf("Camera/StatusPanel/txt_Gold"), "12,000");
            // The list moves to the richest channel the new balance opens.
            EXPECT_FLOAT_EQ(lobby().StartList_Scroll->localPosition.x, LobbyManager::kCellWidth * (1.f - 3.f));
        }
        app.reset();
    }
}

// Balance changes while the lobby shows: the channel buttons, the gold and gem labels
// and the upgrade badges follow at once, without a frame in between.
TEST_F(LobbySceneTest, BalanceChangesShowAtOnce) {
    struct Step {
        const char* what;
        void (*change)(PlayerData&);
        const char *gold, *gems;
        std::vector<int> open;
        bool alarm;  // shop and upgrade badges
    };
    const Step steps[] = {
        {"gain across channel 1's entry gold", [](PlayerData& p) { p.GainGold(10'000); }, "12,000", "0", {1, 2, 3}, false},
        {"spend back below it", [](PlayerData& p) { p.SpendGold(10'000); }, "2,000", "0", {0}, false},
        {"spend more than there is", [](PlayerData& p) { p.SpendGold(5'000); }, "0", "0", {0}, false},
        {"gain gems", [](PlayerData& p) { p.GainGems(1'234); }, "0", "1,234", {0}, false},
        {"spend gems", [](PlayerData& p) { p.SpendGems(234); }, "0", "1,000", {0}, false},
        {"gold of the top channels", [](PlayerData& p) { p.GainGold(6'000'000); }, "6,000,000", "1,000", {9, 10, 11}, false},
        // A level-up pays gems; the new level is above the hit-point upgrade.
        {"level-up", [](PlayerData& p) { p.GainExperience(p.ExperienceToNextLevel()); }, "6,000,000", "1,030", {9, 10, 11}, true},
    };
    OpenLobby([](PlayerData& p) {
        p.gold = 2'000;
        p.hit_point_level = p.level;  // no upgrade due
    });
    LobbyManager& l = lobby();
    ASSERT_EQ(l.StartButtons.size(), 12u);
    EXPECT_FALSE(l.Shop_Alarm->activeSelf());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*app->context().profile);
        EXPECT_EQ(TextOf("Camera/StatusPanel/txt_Gold"), step.gold);
        EXPECT_EQ(TextOf("Camera/StatusPanel/txt_Gem"), step.gems);
        for (int ch = 0; ch < 12; ++ch) {
            const bool open = std::find(step.open.begin(), step.open.end(), ch) != step.open.end();
            EXPECT_FLOAT_EQ(l.StartButtons[static_cast<std::size_t>(ch)]->GetComponent<Sprite>()->color.a,
                            open ? 1.f : 0.5f)
                << "channel " << ch;
        }
        EXPECT_EQ(l.Shop_Alarm->activeSelf(), step.alarm);
        EXPECT_EQ(l.Upgrade_Alarm->activeSelf(), step.alarm);
    }
}

// A channel the gold does not reach is dimmed as a whole (its face, tier emblem, title and
// entry gold), so it is told from an open one at a glance; gold that reaches it lights it.
TEST_F(LobbySceneTest, AClosedChannelIsDimmedAsAWhole) {
    OpenLobby([](PlayerData& p) { p.gold = 2'000; });
    LobbyManager& l = lobby();
    ASSERT_EQ(l.StartButtons.size(), 12u);
    // The brightest alpha of what the channel's card draws (itself and its shown children).
    const auto brightest = [](const Node& card) {
        float a = 0.f;
        const auto visit = [&](const Node& n, auto& self) -> void {
            if (!n.activeSelf()) return;
            if (const auto* w = n.GetComponent<Widget>()) a = std::max(a, w->alpha());
            for (const auto& child : n.children()) self(*child, self);
        };
        visit(card, visit);
        return a;
    };
    struct Step {
        const char* what;
        std::int64_t gain;
        bool channelOneOpen;
    };
    const Step steps[] = {{"2,000 gold", 0, false}, {"12,000 gold", 10'000, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        app->context().profile->GainGold(step.gain);
        EXPECT_FLOAT_EQ(brightest(*l.StartButtons[1]), step.channelOneOpen ? 1.f : 0.5f);
        EXPECT_FLOAT_EQ(brightest(*l.StartButtons[5]), 0.5f);  // beyond any of these
    }
}

// Once the lobby is gone (a match opened from it, or before any lobby) balance changes
// reach no screen and still save.
TEST_F(LobbySceneTest, BalanceChangesWithoutALobby) {
    AppConfig c = Config();
    app = std::make_unique<Application>(c);
    ASSERT_TRUE(app->Start()) << app->error();
    PlayerData& before = *app->context().profile;
    before.GainGold(500);
    before.SpendGems(1);
    EXPECT_EQ(before.Gold(), 2'500);
    app.reset();

    Fresh();
    OpenLobby([](PlayerData& p) { p.gold = 12'000; });
    Tap(*lobby().StartButtons[3]);
    UntilMatchOpens();
    ASSERT_EQ(engine().sceneName(), kGameScene);
    PlayerData& p = *app->context().profile;
    p.GainGold(1'000);
    p.SpendGold(3'000);
    p.GainGems(5);
    p.SpendGems(2);
    EXPECT_EQ(p.Gold(), 10'000);
    EXPECT_EQ(p.Gems(), 3);
    const DecodedProfile saved = PlayerData::Decode(engine().settings()->GetString(PlayerData::kStoreKey));
    ASSERT_TRUE(saved.data);
    EXPECT_EQ(saved.data->Gold(), 10'000);
    Frames(2);
}

TEST_F(LobbySceneTest, KoreanTexts) {
    OpenLobby([](PlayerData&) {}, Language::Korean);
    LobbyManager& l = lobby();
    // The expected text is spelled as UTF-8 bytes, so the comparison does not depend on the
    // encoding the compiler assumes for the source.
    EXPECT_EQ(l.Menu_Text[1]->text(), "\xEB\xA9\x94\xEC\x9D\xB8");  // 메인
    EXPECT_EQ(l.StartButtons[0]->FindPath("txt_Title")->GetComponent<Label>()->text(), AppContext::Of(engine()).Text(TextId::ChannelTitle0));
    // Comparing a label with the text table alone would also pass if the table still returned
    // English, so this line makes sure that the Korean title really differs.
    EXPECT_NE(AppContext::Of(engine()).Text(TextId::ChannelTitle0), "Beginner");
    EXPECT_EQ(TextOf("Camera/Main_Panel/Main/txt_ChannelTitle"), AppContext::Of(engine()).Text(TextId::ChannelListTitle));
}

}  // namespace
}  // namespace hd
