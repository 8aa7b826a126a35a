// The match's popups drawn headless in both languages: the joker editor with a choice
// made, the combination list and the level-up popup, each checked where it matters.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/application.h"
#include "app/match_start.h"
#include "frontend/frontend.h"
#include "match_ui/game_engine.h"
#include "match_ui/joker_creator.h"
#include "match_ui/ui_manager.h"
#include "match_ui/combine_list_popup.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "../support/scene_driver.h"
#include "screenshot_picture.h"
#include "services/text_id.h"

namespace hd {
namespace {

using test::Picture;
using test::Red;
using test::Rgb;

// All three limits must hold, so white fails on its blue part: (255, 255, 255) is no gold, while
// (230, 180, 60) is. The card faces and light letters therefore never count as a marker or a coin.
bool PopupGold(Rgb c) { return c.r > 200 && c.g > 150 && c.b < 110; }
// Green is left free, so cyan passes as well as pure blue; white fails because its red is not
// below 140.
bool Blue(Rgb c) { return c.b > 170 && c.r < 140; }

// Presses and releases at one point, then runs a single frame, so the caller's next line sees the
// state after that frame. Nothing here checks that a button lies at the point; callers check the
// outcome instead.
void ClickAt(Engine& e, Vec2 p) {
    e.input().PointerDown(p);
    e.input().PointerUp(p);
    e.Frame(1.f / 60.f);
}

// Looks among the active nodes only, so a hidden button fails by name. The assertion leaves just
// this function, not the caller; ShootPopup picks the failure up once `open` has returned.
void Press(Engine& e, const std::string& name) {
    Node* n = test::FindActive(e, name);
    ASSERT_NE(n, nullptr) << name;
    ClickAt(e, n->WorldPosition());
}

// A match past the tutorial on a fresh profile, its preparation under way.
void OpenPopupMatch(Engine& e) {
    // The profile is filled in before StartMatch, so the match begins with the tutorial done and
    // the gems already there.
    AppContext& context = AppContext::Of(e);
    context.profile->tutorial_complete = true;
    context.profile->GainGems(60);
    StartMatch(e, 0);
    // The match needs frames after StartMatch before callers use GameEngine::Running, which the
    // next line checks.
    for (int i = 0; i < 3; ++i) e.Frame(1.f / 60.f);
    ASSERT_NE(GameEngine::Running(e), nullptr);
}

// Runs the application headless in each language: `open` sets the screen up, `check`
// looks at the picture of its last frame.
void ShootPopup(const char* name, const std::function<void(Engine&)>& open,
           const std::function<void(Engine&, const Picture&)>& check) {
    // The process id keeps test processes running side by side out of each other's directory.
    // Tests within one process share the path, so it is emptied first.
    auto dir = std::filesystem::temp_directory_path() / ("hd_popup_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    // HANDDUEL_SHOT_DIR keeps the pictures for a look by eye.
    const char* keep = std::getenv("HANDDUEL_SHOT_DIR");
    for (Language language : {Language::English, Language::Korean}) {
        SCOPED_TRACE(language == Language::English ? "English" : "Korean");
        // With the variable set, the pictures land outside `dir` and outlive the clean-up at the
        // end. The name gains the language, as in joker_editor_en.png.
        const auto png = (keep ? std::filesystem::path(keep) : dir) /
                         (std::string(name) + (language == Language::English ? "_en.png" : "_kr.png"));
        AppConfig config;
        // Each language has its own data directory, so nothing the English run stores reaches the
        // Korean one. LevelUpPopup relies on this: it expects exactly level 2 in both runs.
        config.dataDir = dir / (language == Language::English ? "data_en" : "data_kr");
        config.language = language;
        config.resourceRoot = HANDDUEL_ASSET_DIR;
        config.seed = 1;
        // The application lives to the end of the loop body, because `check` compares the picture
        // with the nodes of the running engine.
        Application app(config);
        ASSERT_TRUE(app.Start()) << app.error();
        open(app.engine());
        // An assertion that fails inside `open` returns from that function only, so the failure
        // has to be asked for here before anything is drawn.
        if (::testing::Test::HasFatalFailure()) return;
        frontend::HeadlessOptions options;
        options.seconds = 0.5f;
        options.screenshot = png;
        std::string error;
        ASSERT_EQ(frontend::RunHeadless(app.engine(), options, &error), 0) << error;
        Picture picture(png);
        ASSERT_TRUE(picture.ok()) << png;
        check(app.engine(), picture);
    }
    std::filesystem::remove_all(dir);
}

TEST(MatchPopupsScreenshot, JokerEditorWithAChoiceMade) {
    ShootPopup(
        "joker_editor",
        [](Engine& e) {
            OpenPopupMatch(e);
            // Pressed only if something with that button is open, since Press would fail on a
            // missing node.
            if (test::FindActive(e, "Close")) Press(e, "Close");
            Press(e, "JokerCreator");
            // After the JokerCreator press the first draw slot is expected to hold the card whose
            // click opens the editor.
            Card* joker = GameEngine::Running(e)->state->grid_draw[0]->card.get();
            ASSERT_NE(joker, nullptr);
            ClickAt(e, joker->node().WorldPosition());
            Node& popup = *UIManager::Running(e)->Joker_Popup;
            ASSERT_TRUE(popup.activeSelf());
            // The buttons are looked up below the popup, so nodes elsewhere with the same name
            // cannot be hit. 12 is the queen.
            for (const char* b : {"Heart", "12"}) ClickAt(e, popup.FindPath(b)->WorldPosition());
        },
        [](Engine& e, const Picture& p) {
            const JokerCreator& editor = *UIManager::Running(e)->Joker_Popup->GetComponent<JokerCreator>();
            EXPECT_EQ(editor.txt_Title->text(), AppContext::Of(e).Text(TextId::JokerEditorTitle));
            // The preview: a red queen mark in both corners and a red heart in the middle.
            for (const Sprite* s : editor.Card_Number)
                EXPECT_TRUE(p.Any(s->node().WorldPosition(), {12.f, 14.f}, Red)) << "red number mark";
            EXPECT_TRUE(p.Any(editor.Card_Shape->node().WorldPosition(), {6.f, 6.f}, Red)) << "heart";
            // The gold markers frame the chosen buttons.
            for (const Node* marker : {editor.Shape_Select, editor.Number_Select}) {
                const Vec2 at = marker->WorldPosition();
                const float halfWidth = marker->GetComponent<Sprite>()->size.x * 0.5f;
                // The point lies 3 units inside the marker's left edge: a marker 140 wide is
                // probed at -70 + 3 = -67 from its centre.
                EXPECT_TRUE(p.Any(at + Vec2{-halfWidth + 3.f, 0.f}, {3.f, 3.f}, PopupGold)) << marker->name;
            }
            // An unchosen button has no frame.
            const Vec2 spade = UIManager::Running(e)->Joker_Popup->FindPath("Spade")->WorldPosition();
            EXPECT_FALSE(p.Any(spade + Vec2{-67.f, 0.f}, {3.f, 3.f}, PopupGold));
        });
}

// The editor's notice (no suit chosen) is drawn over the editor, where the player looks.
TEST(MatchPopupsScreenshot, JokerEditorNotice) {
    ShootPopup(
        "joker_editor_notice",
        [](Engine& e) {
            OpenPopupMatch(e);
            if (test::FindActive(e, "Close")) Press(e, "Close");
            Press(e, "JokerCreator");
            Card* joker = GameEngine::Running(e)->state->grid_draw[0]->card.get();
            ASSERT_NE(joker, nullptr);
            ClickAt(e, joker->node().WorldPosition());
            Node& popup = *UIManager::Running(e)->Joker_Popup;
            // A number is chosen but no suit, so confirming must leave the editor open and raise
            // the notice.
            for (const char* b : {"7", "btn_JokerConfirm"}) ClickAt(e, popup.FindPath(b)->WorldPosition());
        },
        [](Engine& e, const Picture& p) {
            ASSERT_TRUE(UIManager::Running(e)->Joker_Popup->activeSelf());
            // The light "Dia" button lies under the notice's dark panel at the centre line.
            const Vec2 dia = UIManager::Running(e)->Joker_Popup->FindPath("Dia")->WorldPosition();
            const Rgb under = p.At({dia.x, 0.f});
            // The sum of the three parts measures brightness: (60, 60, 60) gives 180 and passes,
            // (70, 70, 70) gives 210 and fails.
            EXPECT_LT(under.r + under.g + under.b, 200) << under.r << "," << under.g << "," << under.b;
            // Without this second probe, a button that was dark all over would pass the first one
            // too.
            EXPECT_TRUE(p.Any({dia.x, dia.y + 40.f}, {2.f, 2.f}, [](Rgb c) { return c.r + c.g + c.b > 500; }))
                << "the button shows above the notice";
        });
}

TEST(MatchPopupsScreenshot, CombinationList) {
    ShootPopup(
        "combination_list",
        [](Engine& e) {
            OpenPopupMatch(e);
            Press(e, "btn_Book");
            ASSERT_TRUE(UIManager::Running(e)->CombineList->activeSelf());
        },
        [](Engine& e, const Picture& p) {
            Node& list = *UIManager::Running(e)->CombineList;
            const auto& popup = *list.GetComponent<CombineListPopup>();
            AppContext& context = AppContext::Of(e);
            EXPECT_EQ(popup.txt_Title->text(), context.Text(TextId::HandRankingsTitle));
            for (std::size_t i = 0; i < popup.txt_Names.size(); ++i) {
                // The ids from HandRankingPair on must follow the order of txt_Names: index 0 is
                // the pair, index 1 the id after it.
                EXPECT_EQ(popup.txt_Names[i]->text(), context.Text(static_cast<std::size_t>(TextId::HandRankingPair) + i));
                // Two empty texts would be equal, so the comparison above is not enough.
                EXPECT_FALSE(popup.txt_Names[i]->text().empty());
            }
            // The pair's example opens with the seven of hearts: red ink on a white card.
            const Vec2 seven = list.FindPath("Row_2/Card_0")->WorldPosition();
            EXPECT_TRUE(p.Any(seven, {18.f, 26.f}, Red));
            // Red and white are sought in the same area, so neither a blank card nor a plain red
            // patch passes both checks.
            EXPECT_TRUE(p.Any(seven, {18.f, 26.f}, [](Rgb c) { return c.r > 230 && c.g > 230 && c.b > 230; }));
            // Every row's cost has its gold coin.
            for (int rank = 2; rank <= 9; ++rank)
                EXPECT_TRUE(p.Any(list.FindPath("Row_" + std::to_string(rank) + "/Coin")->WorldPosition(), {8.f, 8.f}, PopupGold))
                    << rank;
        });
}

TEST(MatchPopupsScreenshot, LevelUpPopup) {
    ShootPopup(
        "levelup",
        [](Engine& e) {
            OpenPopupMatch(e);
            // Set just below the level-up, so that the experience of this one win carries the
            // fresh profile to level 2.
            AppContext::Of(e).profile->exp = 29;
            GameEngine::Running(e)->state->HP_Opponent = 0;
            GameEngine::Running(e)->EndGame(true);
            ASSERT_TRUE(UIManager::Running(e)->Levelup_Panel->activeSelf());
        },
        [](Engine& e, const Picture& p) {
            Node& panel = *UIManager::Running(e)->Levelup_Panel;
            const int level = AppContext::Of(e).profile->level;
            EXPECT_EQ(level, 2);
            EXPECT_EQ(panel.FindPath("txt_Reward")->GetComponent<Label>()->text(), "+30");
            // The expected title is built from the current language's text with the level filled
            // in, so one check serves both languages.
            EXPECT_EQ(panel.FindPath("txt_LevelTitle")->GetComponent<Label>()->text(),
                      FormatText(AppContext::Of(e).Text(TextId::LevelUpTitle), {level}));
            EXPECT_TRUE(p.Any(panel.FindPath("GemIcon")->WorldPosition(), {10.f, 10.f}, Blue)) << "the gem";
        });
}

}  // namespace
}  // namespace hd
