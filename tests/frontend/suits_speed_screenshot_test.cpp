// The four-colour deck and a battle at 4x drawn headless through the real match screen,
// in English and Korean: each suit's marks in its own ink (and the two-colour deck as
// before), and the HUD's speed button saying 4x while the battle plays.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/match_start.h"
#include "frontend/frontend.h"
#include "match_ui/game_engine.h"
#include "match_ui/match_state.h"
#include "match_ui/slot.h"
#include "match_ui/suit_inks.h"
#include "match_ui/ui_manager.h"
#include "opponent/collective_deck.h"
#include "profile/player_data.h"
#include "screenshot_picture.h"
#include "services/app_context.h"
#include "../support/scene_driver.h"
#include "../support/store_purchase.h"

namespace hd {
namespace {

using test::Frames;
using test::Near;
using test::Picture;
using test::Rgb;

Rgb Bytes(Color c) {
    return {static_cast<int>(c.r * 255.f + 0.5f), static_cast<int>(c.g * 255.f + 0.5f),
            static_cast<int>(c.b * 255.f + 0.5f)};
}
bool SuitLight(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }

// A match past the tutorial on a fresh profile in `colours`, its preparation under way.
void OpenMatch(Engine& e, SuitColours colours) {
    AppContext& context = AppContext::Of(e);
    context.profile->tutorial_complete = true;
    context.suitColours = colours;
    // The opponent's line-up stays what the stage deals.
    auto deck = std::make_shared<CollectiveDeck>();
    deck->Stage.resize(40);
    context.collectiveStatistics = deck;
    StartMatch(e, 0);
    Frames(e, 3);
    ASSERT_NE(GameEngine::Running(e), nullptr);
    if (UIManager* ui = UIManager::Running(e); ui && ui->CombineList && ui->CombineList->activeSelf())
        ui->CombineList->SetActive(false);
}

Card* BuyCard(Engine& e, int number, int suit) { return BuyIntoDrawSlot(*GameEngine::Running(e), number, suit); }

// Runs the application headless in `language`: `open` sets the screen up, `check` looks
// at the picture.
void ShootSuits(const std::string& name, Language language, const std::function<void(Engine&)>& open,
           const std::function<void(Engine&, const Picture&)>& check) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_suits_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    const auto png = test::ShotFile(dir, name, language);
    std::filesystem::create_directories(png.parent_path());
    {
        Application app(test::HeadlessConfig(dir / "data", language));
        ASSERT_TRUE(app.Start()) << app.error();
        open(app.engine());
        if (::testing::Test::HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(frontend::WriteScreenshot(app.engine(), png, &error)) << error;
        Picture picture(png);
        ASSERT_TRUE(picture.ok()) << png;
        check(app.engine(), picture);
    }
    std::filesystem::remove_all(dir);
}

// Every suit on the draw row, in the hand slots and among the store's offers; each mark
// is drawn in its suit's ink: four inks with four colours, red and black with two.
TEST(SuitsScreenshot, TheDeckInFourColoursAndInTwo) {
    struct Case {
        SuitColours colours;
        Language language;
        const char* name;
    };
    const Case kCases[] = {{SuitColours::Four, Language::English, "four_colour_deck"},
                           {SuitColours::Four, Language::Korean, "four_colour_deck"},
                           {SuitColours::Two, Language::English, "two_colour_deck"}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(std::string(k.name) + (k.language == Language::English ? " en" : " kr"));
        auto cards = std::make_shared<std::vector<Card*>>();
        ShootSuits(
            k.name, k.language,
            [&k, cards](Engine& e) {
                OpenMatch(e, k.colours);
                GameEngine& ge = *GameEngine::Running(e);
                const int numbers[] = {14, 12, 10, 7};
                for (int suit = 0; suit < 4; ++suit) {
                    Card* c = BuyCard(e, numbers[suit], suit);
                    ASSERT_NE(c, nullptr);
                    cards->push_back(c);
                }
                for (int suit = 0; suit < 2; ++suit) {
                    Card* c = BuyCard(e, 9, 3 - suit);
                    ASSERT_NE(c, nullptr);
                    c->PlaceCardHand(*ge.hand_player[static_cast<std::size_t>(suit)]);
                }
                // The store's offers on show, one of each suit.
                int suit = 0;
                for (Node* at : ge.PurchaseCards)
                    if (Card* offer = at->GetComponentInChildren<Card>();
                        offer && offer->node().activeInHierarchy() && suit < 4) {
                        offer->SetCard(5 + suit, static_cast<Suit>(suit), std::nullopt, Side::Player);
                        cards->push_back(offer);
                        ++suit;
                    }
                Frames(e, 60);  // placement animations end
            },
            [&k, cards](Engine&, const Picture& p) {
                ASSERT_EQ(cards->size(), 8u);
                for (const Card* c : *cards) {
                    SCOPED_TRACE("suit " + std::to_string(SuitIndex(c->suit)) + " number " + std::to_string(c->number));
                    const Color twoColour = (c->suit == Suit::Diamond || c->suit == Suit::Heart) ? Color{1.f, 0.f, 0.f, 1.f} : Color{0.f, 0.f, 0.f, 1.f};
                    const Rgb numbers = Bytes(k.colours == SuitColours::Four ? FourColourInk(c->suit) : twoColour);
                    // Two colours: the suit mark keeps its painted red or black.
                    const Rgb mark = k.colours == SuitColours::Four ? numbers
                                     : (c->suit == Suit::Diamond || c->suit == Suit::Heart)               ? Rgb{0xD4, 0x1C, 0x2C}
                                                                  : Rgb{0x17, 0x17, 0x1C};
                    EXPECT_TRUE(p.Any(c->tier->node().WorldPosition(), {4.f, 4.f}, Near(mark, 30))) << "suit mark";
                    for (const Sprite* s : c->number_text)
                        EXPECT_TRUE(p.Any(s->node().WorldPosition(), {6.f, 6.f}, Near(numbers, 30))) << "number";
                }
            });
    }
}

// A battle under way at 4x: the speed button chosen twice says 4x, the engine runs four
// times as fast, and the attacking card is drawn on the board.
TEST(SpeedScreenshot, TheMatchAtFourTimesSpeed) {
    for (Language language : {Language::English, Language::Korean}) {
        SCOPED_TRACE(language == Language::English ? "en" : "kr");
        ShootSuits(
            "battle_at_4x", language,
            [](Engine& e) {
                OpenMatch(e, SuitColours::Four);
                GameEngine& ge = *GameEngine::Running(e);
                for (int i = 0; i < 2; ++i) {
                    Card* mine = BuyCard(e, 9 + i, i);
                    ASSERT_NE(mine, nullptr);
                    mine->UpgradeCardtoHand({6 + i, 9 + i}, {});
                    mine->PlaceCardHand(*ge.hand_player[static_cast<std::size_t>(i)]);
                }
                Node* speed = e.Find("btn_BattleSpeed");
                ASSERT_NE(speed, nullptr);
                for (int i = 0; i < 3 && ge.battle_speed != 4; ++i) test::Tap(e, *speed);
                ASSERT_EQ(ge.battle_speed, 4);
                ge.state->time = 0.f;
                int frames = 0;
                while (!(ge.state->phase == MatchPhase::Battle && e.timeScale == 4.f) && frames++ < 60 * 10)
                    Frames(e, 1);
                ASSERT_EQ(e.timeScale, 4.f) << "the battle runs at 4x";
                Frames(e, 20);  // the first exchange under way
            },
            [language](Engine& e, const Picture& p) {
                GameEngine& ge = *GameEngine::Running(e);
                const AppContext& context = AppContext::Of(e);
                ASSERT_NE(ge.txt_BattleSpeed, nullptr);
                EXPECT_EQ(ge.txt_BattleSpeed->text(), FormatText(context.Text(TextId::BattleSpeedButton), {4}));
                EXPECT_EQ(ge.txt_BattleSpeed->text(), language == Language::English ? "4x" : "4배속");
                EXPECT_EQ(ge.state->phase, MatchPhase::Battle);
                EXPECT_EQ(e.timeScale, 4.f);
                // The caption's white letters on the button.
                EXPECT_TRUE(p.Any(ge.txt_BattleSpeed->node().WorldPosition(), {24.f, 10.f}, SuitLight));
            });
    }
}

}  // namespace
}  // namespace hd
