// Naming through the real application, headless: the lobby asks for a name while the
// stored one is incomplete and cannot be left then; a name is taken cleaned, saved and
// shown literally (its colour markup escaped) in the lobby, the popup, the match and the
// result screen; and a new installation goes from the tutorial through naming to the lobby.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/application.h"
#include "app/lobby_scene.h"
#include "app/match_start.h"
#include "app/rename_popup.h"
#include "match_ui/game_engine.h"
#include "match_ui/tutorials.h"
#include "match_ui/bot_player.h"
#include "match_ui/game_scene.h"
#include "platform/engine.h"
#include "platform/markup.h"
#include "platform/settings_store.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "rules/player_name.h"
#include "services/app_context.h"
#include "services/name_registry.h"
#include "services/text_id.h"

namespace hd {
namespace {

const Color kWhite{1.f, 1.f, 1.f, 1.f};

class RenamePopupTest : public SceneTest {
protected:
    void Start(Language language = Language::English) {
        AppConfig c = Config();
        c.language = language;
        ASSERT_TRUE(StartApp(c));
    }
    // The lobby of a player past the tutorial whose stored name is `name`.
    void OpenLobby(const std::string& name) {
        Start();
        context().profile->tutorial_complete = true;
        context().profile->name = name;
        engine().LoadSceneNow(kLobbyScene);
        Frames(2);
        ASSERT_EQ(engine().sceneName(), kLobbyScene);
    }
    RenamePopup& popup() { return *lobby().renamePopup; }
    bool PopupShown() { return popup().node().activeInHierarchy(); }
    void TypeAndEnter(const std::string& text) {
        engine().input().TypeText(text);
        engine().input().PressEditKey(EditKey::Enter);
        Frames(1);
    }
    bool NoticeShown(TextId id) { return Noticed(context().Text(id)); }
    std::string StoredName() {
        const DecodedProfile saved = StoredProfile();
        return saved.data ? saved.data->name : "<no profile>";
    }
};

// `text` draws `shown` in one colour throughout: no markup of the name took effect.
void ExpectShownLiterally(const std::string& text, const std::string& shown, Color colour = kWhite) {
    const std::vector<TextRun> runs = ParseMarkup(text, colour);
    std::string drawn;
    for (const TextRun& r : runs) {
        drawn += r.text;
        EXPECT_EQ(r.color, colour) << "run \"" << r.text << "\" of \"" << text << "\"";
    }
    EXPECT_EQ(drawn, shown) << text;
}

TEST_F(RenamePopupTest, TheLobbyAsksForANameUntilTheStoredOneIsComplete) {
    struct Case {
        const char* stored;
        bool asked;  // the lobby opens the popup, which then cannot be left without a name
    };
    const Case cases[] = {
        {"", true},  {"A", true},        {"  \xea\xb0\x80 ", true}, {"\t\x01Z\n", true},
        {"AB", false}, {"\xea\xb9\x80\xec\xb2\xa0", false}, {"[ff0000]", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("stored \"") + c.stored + "\"");
        Fresh();
        OpenLobby(c.stored);
        ASSERT_EQ(PopupShown(), c.asked);
        if (c.asked) {
            EXPECT_FALSE(popup().RenamePopup_Close->activeSelf());
            EXPECT_TRUE(popup().txt_writename->focused());
            BackKey();
            EXPECT_TRUE(PopupShown()) << "the back key closed a popup that asks for a first name";
            popup().Close();
            EXPECT_TRUE(PopupShown());
        } else {
            // Opened over a complete name (as the settings page does), it may be left.
            OpenRenamePopup(popup());
            Frames(1);
            ASSERT_TRUE(PopupShown());
            EXPECT_TRUE(popup().RenamePopup_Close->activeSelf());
            EXPECT_EQ(popup().txt_writename->value(), c.stored);
            BackKey();
            EXPECT_FALSE(PopupShown());
            OpenRenamePopup(popup());
            Frames(1);
            Tap(*popup().RenamePopup_Close);
            EXPECT_FALSE(PopupShown());
            EXPECT_EQ(context().profile->name, c.stored);
        }
        app.reset();
    }
}

TEST_F(RenamePopupTest, ConfirmTakesTheCleanedNameSavesItAndShowsIt) {
    OpenLobby("");
    ASSERT_TRUE(PopupShown());
    // Too short, blanks and controls not counted: notice 89, the popup stays.
    Tap(*popup().btn_Confirm);
    EXPECT_TRUE(NoticeShown(TextId::NameTooShort));
    EXPECT_TRUE(PopupShown());
    Tap(popup().txt_writename->node());
    TypeAndEnter("  a\t ");
    EXPECT_TRUE(PopupShown());
    EXPECT_EQ(context().profile->name, "");

    // A long paste stops at the limit; what txt_Name shows is what will be taken.
    popup().txt_writename->SetValue("");
    engine().input().TypeText(std::string(40, 'x'));
    Frames(1);
    EXPECT_EQ(popup().txt_writename->value(), std::string(rules::kMaxPlayerNameLength, 'x'));
    // ...and the player is told that the rest was cut.
    EXPECT_TRUE(Noticed(FormatText(context().Text(TextId::NameCut), {static_cast<long long>(rules::kMaxPlayerNameLength)})));
    popup().txt_writename->SetValue("");
    engine().input().TypeText("  [ff0000]Kim\xe2\x80\xae  ");
    Frames(1);
    ExpectShownLiterally(popup().txt_Name->text(), "[ff0000]Kim", popup().txt_Name->color);

    Tap(*popup().btn_Confirm);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(context().profile->name, "[ff0000]Kim");
    ExpectShownLiterally(lobby().txt_PlayerName->text(), "[ff0000]Kim", lobby().txt_PlayerName->color);
    EXPECT_EQ(StoredName(), "[ff0000]Kim");

    // The next lobby asks nothing and shows the name.
    Start();
    context().profile->tutorial_complete = true;
    engine().LoadSceneNow(kLobbyScene);
    Frames(2);
    EXPECT_FALSE(PopupShown());
    ExpectShownLiterally(lobby().txt_PlayerName->text(), "[ff0000]Kim", lobby().txt_PlayerName->color);
}

// The settings page's entry opens the popup over a complete name: it may be closed
// unchanged, or a new name taken, which the lobby and the status popup show at once.
TEST_F(RenamePopupTest, TheSettingsPageRenamesAPlayerWhoHasAName) {
    OpenLobby("Kim");
    ASSERT_FALSE(PopupShown());
    Tap(*engine().sceneRoot().FindPath("Camera/MainButtons/btn_Setting"));
    Node* rename = engine().sceneRoot().FindPath("Camera/Main_Panel/Setting/btn_Rename");
    ASSERT_NE(rename, nullptr);
    EXPECT_EQ(rename->FindPath("txt_Settings_Rename")->GetComponent<Label>()->text(), context().Text(TextId::RenameTitle));
    Tap(*rename);
    ASSERT_TRUE(PopupShown());
    EXPECT_TRUE(popup().RenamePopup_Close->activeSelf());
    Tap(*popup().RenamePopup_Close);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(context().profile->name, "Kim");

    Tap(*rename);
    ASSERT_TRUE(popup().txt_writename->focused());
    engine().input().PressEditKey(EditKey::Backspace);
    engine().input().PressEditKey(EditKey::Backspace);
    TypeAndEnter("[-]m");
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(context().profile->name, "K[-]m");
    ExpectShownLiterally(lobby().txt_PlayerName->text(), "K[-]m", lobby().txt_PlayerName->color);
    const Label* status = engine().sceneRoot().FindPath("Camera/Status/txt_AccountName")->GetComponent<Label>();
    ExpectShownLiterally(status->text(), "K[-]m", status->color);
    EXPECT_EQ(StoredName(), "K[-]m");
}

// The opponents never go by a name this profile had: neither the ones given up nor the
// current one, though the shared list holds them all; nor after a restart.
TEST_F(RenamePopupTest, OpponentsNeverGoByTheProfilesOwnNames) {
    OpenLobby("[b]x[/b]");
    ASSERT_NE(context().cloud, nullptr);
    auto settle = [&] {
        context().cloud->WaitForWorker();
        Frames(2);
    };
    context().cloud->Transact(names::kNamesPath, [](std::optional<nlohmann::json>& node) {
        node = nlohmann::json{{"Names", {"Lee", "[b]x[/b]", " Park "}}};
        return true;
    });
    settle();
    auto rename = [&](const std::string& name) {
        OpenRenamePopup(popup());
        popup().txt_writename->SetValue("");
        TypeAndEnter(name);
        settle();
        ASSERT_EQ(context().profile->name, name);
    };
    rename("Mina");
    EXPECT_EQ(context().texts.opponentNames, (std::vector<std::string>{"Lee", "Park"}));
    rename("Jun");
    EXPECT_EQ(context().texts.opponentNames, (std::vector<std::string>{"Lee", "Park"}));

    // The next start registers the name again and still leaves out the old ones.
    Start();
    FinishStartUp(*app);
    settle();
    EXPECT_EQ(context().texts.opponentNames, (std::vector<std::string>{"Lee", "Park"}));
    // With only the player's own names listed, the opponent takes the fixed name.
    context().texts.opponentNames.clear();
    context().profile->tutorial_complete = true;
    StartMatch(engine(), 0);
    Frames(3);
    ASSERT_NE(GameEngine::Running(engine()), nullptr);
    EXPECT_EQ(GameEngine::Running(engine())->opponentName, context().Text(TextId::FallbackOpponentName));
}

TEST_F(RenamePopupTest, NamesShowLiterallyInTheLobbyTheMatchAndTheResult) {
    const std::string names[] = {"[00ff00]Green", "Evil[-]Close", "[[]x", "a[00FF00]b[-]c", "\xea\xb9\x80[-]"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        Fresh();
        OpenLobby("");
        engine().input().TypeText(name);
        Frames(1);
        ExpectShownLiterally(popup().txt_Name->text(), name, popup().txt_Name->color);
        Tap(*popup().btn_Confirm);
        ASSERT_EQ(context().profile->name, name);
        ExpectShownLiterally(lobby().txt_PlayerName->text(), name, lobby().txt_PlayerName->color);

        StartMatch(engine(), 0);
        Frames(3);
        GameEngine* ge = GameEngine::Running(engine());
        ASSERT_NE(ge, nullptr);
        ExpectShownLiterally(ge->txt_playername->text(), name, ge->txt_playername->color);
        ge->state->HP_Opponent = 0;
        ge->EndGame(true);
        Frames(3);
        Node* summary = engine().sceneRoot().Find("txt_ResultSummary");
        ASSERT_NE(summary, nullptr);
        // The summary's first line names the winner in the colour of a win.
        const std::string text = summary->GetComponent<Label>()->text();
        const std::string firstLine = StripMarkup(text).substr(0, StripMarkup(text).find('\n'));
        EXPECT_NE(firstLine.find(name), std::string::npos) << text;
        for (const TextRun& r : ParseMarkup(text, kWhite)) {
            if (r.text.find(name) != std::string::npos) {
                EXPECT_EQ(r.color, Color::FromRgb24(0xFFD24A)) << text;
            }
        }
        app.reset();
    }
}

// The way a new player takes: the tutorial match played to its end, the lobby asking
// for a name, typed in Korean and confirmed with Enter, the lobby and the next match
// showing it, and the next start going to the lobby without asking again.
TEST_F(RenamePopupTest, NewInstallationGoesThroughTheTutorialAndNamingToTheLobby) {
    Start(Language::Korean);
    int frames = 0;
    constexpr int kFrameBound = 60 * 60 * 10;  // ten minutes of game time
    // The start-up screen leads into the tutorial match.
    while (engine().sceneName() != kGameScene && frames < 600) {
        Frames(1);
        if (app->context().cloud) app->context().cloud->WaitForWorker();  // the start-up's cloud check
        frames += 1;
    }
    Frames(1);  // the match's first frame
    ASSERT_EQ(engine().sceneName(), kGameScene);
    ASSERT_NE(RunningTutorial(GameEngine::Running(engine())), nullptr);
    engine().sceneRoot().AddChild("Bot").AddComponent<BotPlayer>();
    while (GameEngine::Running(engine()) && !GameEngine::Running(engine())->outcome && frames < kFrameBound) {
        Frames(1);
        ++frames;
    }
    ASSERT_TRUE(GameEngine::Running(engine()) && GameEngine::Running(engine())->outcome) << "the match did not end";
    EXPECT_TRUE(context().profile->tutorial_complete);
    Frames(2);
    Node* exit = engine().sceneRoot().Find("btn_ResultExit");
    ASSERT_NE(exit, nullptr);
    Tap(*exit);
    Frames(2);
    ASSERT_EQ(engine().sceneName(), kLobbyScene);

    ASSERT_TRUE(PopupShown());
    EXPECT_FALSE(popup().RenamePopup_Close->activeSelf());
    EXPECT_EQ(popup().txt_Title->text(), context().Text(TextId::RenameTitle));
    Tap(popup().txt_writename->node());
    const std::string name = "\xea\xb9\x80\xec\xb2\xa0\xec\x88\x98";  // 김철수
    engine().input().SetComposition("\xea\xb9\x80");
    Frames(1);
    TypeAndEnter(name);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(context().profile->name, name);
    EXPECT_EQ(lobby().txt_PlayerName->text(), name);

    // The channel's match opens after the statistics read and the preparation's pause.
    Tap(*lobby().StartButtons[0]);
    for (int i = 0; i < 600 && engine().sceneName() != kGameScene; ++i) {
        if (context().cloud) context().cloud->WaitForWorker();
        Frames(1);
    }
    ASSERT_EQ(engine().sceneName(), kGameScene);
    Frames(2);
    ASSERT_NE(GameEngine::Running(engine()), nullptr);
    EXPECT_EQ(GameEngine::Running(engine())->txt_playername->text(), name);
    EXPECT_EQ(StoredName(), name);

    Start(Language::Korean);
    for (int i = 0; i < 200 && engine().sceneName() != kLobbyScene; ++i) {
        Frames(1);
        if (app->context().cloud) app->context().cloud->WaitForWorker();  // the start-up's cloud check
    }
    ASSERT_EQ(engine().sceneName(), kLobbyScene);
    Frames(2);
    EXPECT_FALSE(PopupShown());
    EXPECT_EQ(lobby().txt_PlayerName->text(), name);
}

}  // namespace
}  // namespace hd
