// The lobby's settings page through the real application, headless: the status figures
// and their formats, the sound and suit colours switches across a restart, the contact
// mail's escaping, the store, social and leaderboard buttons, and links that cannot be
// opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/application.h"
#include "app/match_start.h"
#include "app/lobby_scene.h"
#include "app/settings_page.h"
#include "match_ui/suit_inks.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/markup.h"
#include "platform/settings_store.h"
#include "platform/url_opener.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "services/text_id.h"

namespace hd {
namespace {

// Play time is stored in ticks, so a number of seconds times this constant gives the value for the
// profile.
constexpr std::int64_t kSecond = PlayerData::kTicksPerSecond;

// Each test enters through OpenSettings, which starts the application, prepares the profile and
// taps its way to the settings page. Calling app.reset() and then OpenSettings again plays a
// restart: the application is built anew, and what it kept on disk in the fixture's directory must
// bring the old choices back.
class SettingsPageTest : public SceneTest {
protected:
    // Links add up over a whole test. OpenSettings does not empty the list, so a test that opens
    // the page several times clears it itself.
    std::vector<std::string> opened;  // links handed to the desktop
    // The handler reads this flag when a link is opened, not when it is installed, so a test may
    // set it before or after OpenSettings.
    bool linksOpen = true;            // what the desktop's handler reports

    Node& Button(const char* name) { return Find(std::string("Camera/Main_Panel/Setting/") + name); }
    std::string Figure(const char* name) { return TextOf(std::string("Camera/Status/") + name); }

    // The lobby on the settings page for a player whom `prepare` sets up.
    template <class Prepare>
    void OpenSettings(Prepare&& prepare, Language language = Language::English) {
        AppConfig c = Config();
        c.language = language;
        ASSERT_TRUE(StartApp(c));
        // Replaces the handler after each start, so that no test hands a link to a real browser or
        // mail program. The list and the flag belong to the fixture and outlive the application.
        context().openUrl = [this](const std::string& url) {
            opened.push_back(url);
            return linksOpen;
        };
        profile().tutorial_complete = true;
        profile().name = "Tester";  // named: the lobby asks for no name
        // Runs after the defaults above, so a test can overrule them, as those that set their own
        // name do. It also runs before the lobby is loaded, so the scene is built from the
        // finished profile.
        prepare(profile());
        engine().LoadSceneNow(kLobbyScene);
        Frames(2);
        Tap(Find("Camera/MainButtons/btn_Setting"));
        ASSERT_EQ(lobby().page(), LobbyManager::Page::Setting);
    }
    void OpenSettings() {
        OpenSettings([](PlayerData&) {});
    }
};

TEST_F(SettingsPageTest, StatusFiguresAndTheirFormats) {
    struct Case {
        const char* what;
        int wins, losses;
        std::int64_t playSeconds;
        const char *winRate, *playTime;
    };
    // The win rate is cut to a whole percentage: two of three is 66.67 and shows 66%. With no
    // match played it is 0%, without a division by zero. Play time starts at the largest unit that
    // is not zero and then shows every smaller one with two digits, while days are not padded. For
    // example, 86,400 + 7,200 + 180 + 4 seconds give "1d 02h 03m 04s".
    const Case cases[] = {
        {"no match played", 0, 0, 0, "0% ( W 0 / L 0 )", "00s"},
        {"seven of ten", 7, 3, 5, "70% ( W 7 / L 3 )", "05s"},
        {"two of three", 2, 1, 45, "66% ( W 2 / L 1 )", "45s"},
        {"a minute", 1, 2, 60, "33% ( W 1 / L 2 )", "01m 00s"},
        {"under an hour", 0, 4, 3'599, "0% ( W 0 / L 4 )", "59m 59s"},
        {"an hour", 4, 0, 3'600, "100% ( W 4 / L 0 )", "01h 00m 00s"},
        {"a day", 1, 1, 86'400, "50% ( W 1 / L 1 )", "1d 00h 00m 00s"},
        {"a day and more", 1, 1, 86'400 + 2 * 3'600 + 3 * 60 + 4, "50% ( W 1 / L 1 )", "1d 02h 03m 04s"},
        {"many days", 1, 1, 123LL * 86'400 + 59, "50% ( W 1 / L 1 )", "123d 00h 00m 59s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        OpenSettings([&](PlayerData& p) {
            p.wins = c.wins;
            p.losses = c.losses;
            // The profile holds the match count beside wins and losses, so the three are kept in
            // agreement: 7 wins and 3 losses make 10 matches.
            p.matches = c.wins + c.losses;
            p.play_ticks = c.playSeconds * kSecond + kSecond / 2;  // the part below a second is dropped
            p.level = 5;
            p.best_payout = 987'654'321'012LL;
            p.highest_stage = 17;
            p.highest_hand_rank = 7;
            p.name = "[FF0000]Ace";
        });
        Tap(Button("btn_Status"));
        Node& status = Find("Camera/Status");
        EXPECT_TRUE(status.activeSelf());
        EXPECT_EQ(Figure("txt_Winrate"), c.winRate);
        EXPECT_EQ(Figure("txt_PlayTime"), c.playTime);
        EXPECT_EQ(Figure("txt_AccountLevel"), "Lv.5");
        // The amount is written as plain digits without grouping. It is also too large for 32
        // bits, so a narrowing on the way to the label would show here.
        EXPECT_EQ(Figure("txt_HighGold"), "987654321012");
        EXPECT_EQ(Figure("txt_HighStage"), "Stage 17");
        EXPECT_EQ(Figure("txt_HighCard"), "7");
        EXPECT_EQ(Figure("txt_AccountName"), EscapeMarkup("[FF0000]Ace"));  // shown as typed, never as colour
        EXPECT_EQ(Figure("txt_WinrateTitle"), context().Text(TextId::StatusWinRate));
        Tap(Find("Camera/Status/btn_StatusClose"));
        // The popup is hidden rather than destroyed, which is why the reference taken before
        // closing can still be asked. It must not be used after the reset below.
        EXPECT_FALSE(status.activeSelf());
        app.reset();
    }
}

TEST_F(SettingsPageTest, StatusPopupClosesWithTheBackKeyAndShowsTheFiguresOfTheMoment) {
    OpenSettings();
    Tap(Button("btn_Status"));
    ASSERT_TRUE(Find("Camera/Status").activeSelf());
    // The key is held for one frame and released for another, so the popup sees a single press and
    // the input is at rest again before the next tap.
    engine().input().SetBackKey(true);
    Frames(1);
    engine().input().SetBackKey(false);
    Frames(1);
    EXPECT_FALSE(Find("Camera/Status").activeSelf());
    // Changed while the popup is closed. The first opening showed a profile without matches, so
    // the second must read the profile again to reach 1 of 1, or 100%.
    profile().wins = 1;
    profile().matches = 1;
    Tap(Button("btn_Status"));
    EXPECT_EQ(Figure("txt_Winrate"), "100% ( W 1 / L 0 )");
}

TEST_F(SettingsPageTest, SoundSwitchStaysOffAfterARestart) {
    OpenSettings();
    // Looks the icon up on each call, because a restart destroys the scene and a reference kept
    // from before would dangle.
    auto icon = [&] { return Find("Camera/Main_Panel/Setting/btn_Sound/img_SoundIcon").GetComponent<Sprite>()->spriteName(); };
    EXPECT_FALSE(context().soundOff);
    EXPECT_EQ(icon(), "Sound");
    Tap(Button("btn_Sound"));
    EXPECT_TRUE(context().soundOff);
    EXPECT_EQ(icon(), "Sound_Off");
    app.reset();  // the window closed

    OpenSettings();
    EXPECT_TRUE(context().soundOff);
    EXPECT_EQ(icon(), "Sound_Off");
    Tap(Button("btn_Sound"));
    EXPECT_FALSE(context().soundOff);
    EXPECT_EQ(icon(), "Sound");
    app.reset();
    // Opened only after the application has closed, so the test reads what outlived it on disk.
    SettingsStore store(dir / "settings.sqlite3");
    // The fallback 7 is neither on nor off. If the key were missing, the result would be 7 and the
    // test would fail instead of passing by a lucky default.
    EXPECT_EQ(store.GetInt("SoundOff", 7), 0);
}

// The lobby's music plays while the lobby shows with the sound on, follows the sound
// switch at once, stays off after a restart with the sound off, and stops for a match.
TEST_F(SettingsPageTest, TheLobbyMusicFollowsTheSoundSwitch) {
    OpenSettings();
    // The silent audio device keeps the name of the running loop, empty when none runs. Casting to
    // a reference throws if the engine uses another device, so the test cannot go on with a wrong
    // one.
    auto music = [&] { return dynamic_cast<SilentAudio&>(engine().audio()).loop; };
    // The lobby must have a music at all, or the comparisons below would say nothing about playing
    // and stopping.
    ASSERT_FALSE(context().lobbyMusic.file.empty());
    EXPECT_EQ(music(), context().lobbyMusic.name);
    Tap(Button("btn_Sound"));
    EXPECT_EQ(music(), "");
    app.reset();

    OpenSettings();
    EXPECT_EQ(music(), "");
    Tap(Button("btn_Sound"));
    EXPECT_EQ(music(), context().lobbyMusic.name);
    // The sound is on at this point, so the silence checked afterwards comes from leaving the
    // lobby and not from the switch.
    StartMatch(engine(), 0);
    Frames(2);
    EXPECT_EQ(music(), "");
}

// The card colours switch: standard, four suits, colour-blind safe and round again, its
// caption and preview redrawn at once, the choice kept across a restart.
TEST_F(SettingsPageTest, SuitColoursSwitchIsKeptAcrossARestart) {
    auto caption = [&] {
        return Find("Camera/Main_Panel/Setting/btn_Suits/txt_Settings_Suits").GetComponent<Label>()->text();
    };
    auto mark = [&](const char* suit) {
        return Find(std::string("Camera/Main_Panel/Setting/btn_Suits/img_SuitPreview/") + suit).GetComponent<Sprite>()->color;
    };
    // The order must match kAllSuits, since expectLook uses one index for the mark and for the ink
    // it should have.
    const char* const kMarks[] = {"Dia", "Heart", "Clover", "Spade"};
    // Checks the choice in the context, the caption and the four preview marks together. The
    // standard look expects the default colour on each mark, the other two an ink per suit.
    // FourColourInk takes only the suit, so it depends on the current choice and the first check
    // has to hold for the colours to mean anything.
    auto expectLook = [&](SuitColours colours, TextId text) {
        EXPECT_EQ(context().suitColours, colours);
        EXPECT_EQ(caption(), context().Text(text));
        for (int suit = 0; suit < 4; ++suit)
            EXPECT_EQ(mark(kMarks[suit]), colours == SuitColours::Two ? Color{} : FourColourInk(kAllSuits[static_cast<std::size_t>(suit)])) << kMarks[suit];
    };
    OpenSettings();
    expectLook(SuitColours::Two, TextId::SuitColoursTwo);
    Tap(Button("btn_Suits"));
    expectLook(SuitColours::Four, TextId::SuitColoursFour);
    app.reset();  // the window closed

    OpenSettings();
    expectLook(SuitColours::Four, TextId::SuitColoursFour);
    Tap(Button("btn_Suits"));
    expectLook(SuitColours::ColourBlindSafe, TextId::SuitColoursColourBlindSafe);
    app.reset();

    OpenSettings();
    expectLook(SuitColours::ColourBlindSafe, TextId::SuitColoursColourBlindSafe);
    Tap(Button("btn_Suits"));
    expectLook(SuitColours::Two, TextId::SuitColoursTwo);
    app.reset();
    SettingsStore store(dir / "settings.sqlite3");
    EXPECT_EQ(store.GetInt(std::string(kFourColourSuitsKey), 7), 0);
    // Here the fallback is the expected result: getting 7 back shows that the key was never
    // written, although the application was closed three times.
    EXPECT_EQ(store.GetInt("SoundOff", 7), 7) << "the sound switch untouched";
}

// The stored choice reads as the two-value switch stored it, and the new value besides.
TEST_F(SettingsPageTest, StoredCardColoursReadAsTheTwoValueSwitchStoredThem) {
    // Only 0 and 2 have a meaning of their own. The other values tried, 7 and -1 among them, read
    // as four suits, as a plain on/off switch takes anything but zero as on.
    const std::pair<int, SuitColours> cases[] = {
        {0, SuitColours::Two}, {1, SuitColours::Four}, {2, SuitColours::ColourBlindSafe},
        {7, SuitColours::Four}, {-1, SuitColours::Four},
    };
    for (const auto& [stored, colours] : cases) {
        SCOPED_TRACE(stored);
        // The cases share one file, and each SetInt replaces the value of the case before.
        SettingsStore store(dir / "colours.sqlite3");
        store.SetInt(std::string(kFourColourSuitsKey), stored);
        EXPECT_EQ(StoredSuitColours(&store), colours);
    }
    SettingsStore empty(dir / "none.sqlite3");
    // A store without the key and no store at all both give the standard colours, so callers may
    // pass null.
    EXPECT_EQ(StoredSuitColours(&empty), SuitColours::Two);
    EXPECT_EQ(StoredSuitColours(nullptr), SuitColours::Two);
    // Written back as read, so a build with the two-value switch sees four suits in both.
    for (const SuitColours colours : {SuitColours::Two, SuitColours::Four, SuitColours::ColourBlindSafe}) {
        SettingsStore store(dir / "colours.sqlite3");
        StoreSuitColours(&store, colours);
        EXPECT_EQ(StoredSuitColours(&store), colours);
    }
}

TEST_F(SettingsPageTest, EscapeURLWritesBlanksAsPercentTwenty) {
    // Escaping works on bytes, not characters: the two Korean letters are six bytes in UTF-8 and
    // become six escapes, with hex digits in upper case. Letters, digits and the marks - _ . *
    // pass unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"a b", "a%20b"},
        {"a+b", "a%2Bb"},  // a plus of the text stays a plus
        {"x\ny", "x%0Ay"},
        {"[Hand Duel] ?&=#%", "%5BHand%20Duel%5D%20%3F%26%3D%23%25"},
        {"\xEB\xAC\xB8\xEC\x9D\x98", "%EB%AC%B8%EC%9D%98"},  // 문의
        {"Az09-_.*", "Az09-_.*"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(EscapeURL(text), escaped) << text;
}

TEST_F(SettingsPageTest, ContactMailLinkEscapesEveryPart) {
    for (Language language : {Language::English, Language::Korean}) {
        SCOPED_TRACE(language == Language::English ? "en" : "kr");
        Fresh();
        opened.clear();
        // The name holds blanks and an ampersand. Unescaped, the ampersand would end the body
        // field of the link and cut the mail short.
        OpenSettings([](PlayerData& p) { p.name = "Big Slick & Co"; }, language);
        Tap(Button("btn_Contact"));
        ASSERT_EQ(opened.size(), 1u);
        const std::string& link = opened[0];
        const std::string prefix = "mailto:" + context().services.supportMail + "?subject=";
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix.
        ASSERT_EQ(link.rfind(prefix, 0), 0u) << link;
        // In a mailto link a plus stands for itself, so a blank written that way would reach the
        // mail as a plus.
        EXPECT_EQ(link.find('+'), std::string::npos) << link;
        EXPECT_EQ(link.find(' '), std::string::npos) << link;
        EXPECT_TRUE(IsOpenableUrl(link)) << link;
        EXPECT_NE(link.find("?subject=" + EscapeURL(context().Text(TextId::ContactMailSubject)) + "&body="), std::string::npos);
        // Unescaped, this is the line "username : Big Slick & Co" followed by "Device Model : ".
        // The same labels are expected in both languages, and the model after them is left
        // unchecked because it depends on the machine.
        EXPECT_NE(link.find("&body=username%20%3A%20Big%20Slick%20%26%20Co%0ADevice%20Model%20%3A%20"), std::string::npos)
            << link;
        EXPECT_NE(link.find("%0A--------------------------%0A" + EscapeURL(context().Text(TextId::ContactMailBody))),
                  std::string::npos);
        app.reset();
    }
}

TEST_F(SettingsPageTest, StoreSocialAndLeaderboardButtons) {
    OpenSettings();
    Tap(Button("btn_Rating"));
    Tap(Button("btn_Facebook"));
    EXPECT_EQ(opened, (std::vector<std::string>{context().services.storePage, context().services.socialPage}));
    // Without game services the leaderboard says so.
    Tap(Button("btn_Leaderboard"));
    EXPECT_TRUE(Noticed(context().Text(TextId::LeaderboardUnavailable)));
    int shown = 0;
    // The button looks for the hook when pressed, so one set while the page is already open takes
    // effect at the next tap.
    context().showLeaderBoard = [&] { ++shown; };
    Tap(Button("btn_Leaderboard"));
    EXPECT_EQ(shown, 1);
}

TEST_F(SettingsPageTest, ALinkThatCannotBeOpenedChangesNothingElse) {
    linksOpen = false;
    OpenSettings();
    // Comparing the whole encoded record catches a change in any stored field, not just in those a
    // test would think of naming.
    const std::string before = profile().Encode();
    for (const char* b : {"btn_Contact", "btn_Rating", "btn_Facebook"}) Tap(Button(b));
    EXPECT_EQ(opened.size(), 3u);
    EXPECT_EQ(profile().Encode(), before);
    EXPECT_EQ(lobby().page(), LobbyManager::Page::Setting);
    EXPECT_TRUE(context().openPopups.empty());
    // A refused link is written to the log but does not count as an error.
    EXPECT_EQ(engine().log().errors(), 0u);
    EXPECT_TRUE(engine().log().Contains("link could not be opened: " + context().services.storePage));
    // Without a desktop handler at all (headless runs) the link is only logged.
    context().openUrl = nullptr;
    Tap(Button("btn_Rating"));
    EXPECT_TRUE(engine().log().Contains("link not opened"));
}

TEST_F(SettingsPageTest, KoreanCaptionsAndFormats) {
    // 61 seconds are one minute and one second, so both places of the minutes format are filled.
    OpenSettings([](PlayerData& p) { p.play_ticks = 61 * kSecond; }, Language::Korean);
    const auto* caption = Find("Camera/Main_Panel/Setting/btn_Sound/txt_Settings_Sound").GetComponent<Label>();
    EXPECT_EQ(caption->text(), context().Text(TextId::SoundButton));
    // Comparing with the text table alone would also pass if the table held English, so the
    // caption must differ from the English one as well.
    EXPECT_NE(caption->text(), "Sound");
    Tap(Button("btn_Status"));
    EXPECT_EQ(Figure("txt_PlayTime"), FormatText(context().Text(TextId::TimeMinutesSeconds), {1, 1}));
    EXPECT_NE(Figure("txt_PlayTime"), "01m 01s");
}

}  // namespace
}  // namespace hd
