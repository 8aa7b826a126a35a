// Cards and the battle drawn headless through the real match screen: the preparation
// phase with cards in every area, a combined card of each border colour, a battle being
// decided and a hit on the player, each checked where it matters.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/match_start.h"
#include "frontend/frontend.h"
#include "match_ui/game_engine.h"
#include "match_ui/match_state.h"
#include "match_ui/slot.h"
#include "match_ui/ui_manager.h"
#include "match_ui/card_template.h"
#include "opponent/collective_deck.h"
#include "profile/player_data.h"
#include "services/app_context.h"
#include "../support/scene_driver.h"
#include "../support/store_purchase.h"
#include "screenshot_picture.h"

namespace hd {
namespace {

using test::Frames;
using test::Near;
using test::Picture;
using test::Red;
using test::Rgb;

bool Ink(Rgb c) { return c.r < 60 && c.g < 60 && c.b < 70; }
bool White(Rgb c) { return c.r > 225 && c.g > 225 && c.b > 225; }

// A match past the tutorial on a fresh profile, its preparation under way, the opponent's
// line-up taken from statistics of zeros so that it stays what the stage deals.
void OpenMatch(Engine& e) {
    AppContext& context = AppContext::Of(e);
    context.profile->tutorial_complete = true;
    StartMatch(e, 0);
    for (int i = 0; i < 3; ++i) e.Frame(1.f / 60.f);
    ASSERT_NE(GameEngine::Running(e), nullptr);
    // A popup shown at the start (the combination list's hint) is closed.
    if (UIManager* ui = UIManager::Running(e); ui && ui->CombineList && ui->CombineList->activeSelf())
        ui->CombineList->SetActive(false);
}

Card* Buy(Engine& e, int number, int suit) { return BuyIntoDrawSlot(*GameEngine::Running(e), number, suit); }

Vec2 MergeArea(Engine& e, Vec2 offset) { return e.Find("MergeCollider")->WorldPosition() + offset; }

// Runs the application headless: `open` sets the screen up, `check` looks at the picture.
void Shoot(const char* name, const std::function<void(Engine&)>& open,
           const std::function<void(Engine&, const Picture&)>& check) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_card_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    // HANDDUEL_SHOT_DIR keeps the pictures for a look by eye.
    const char* keep = std::getenv("HANDDUEL_SHOT_DIR");
    const auto png = (keep ? std::filesystem::path(keep) : dir) / (std::string(name) + ".png");
    std::filesystem::create_directories(png.parent_path());
    AppConfig config;
    config.dataDir = dir / "data";
    config.language = Language::English;
    config.resourceRoot = HANDDUEL_ASSET_DIR;
    config.seed = 1;
    Application app(config);
    ASSERT_TRUE(app.Start()) << app.error();
    open(app.engine());
    if (::testing::Test::HasFatalFailure()) return;
    std::string error;
    ASSERT_TRUE(frontend::WriteScreenshot(app.engine(), png, &error)) << error;
    Picture picture(png);
    ASSERT_TRUE(picture.ok()) << png;
    check(app.engine(), picture);
    std::filesystem::remove_all(dir);
}

// The hand slots, the draw row and the merge grid with its preview hold cards; the store,
// shown instead of the merge grid, offers one card dearer than the gold.
TEST(CardFacesScreenshot, PreparationWithCardsInEveryArea) {
    struct Placed {
        Card* tenOfHearts = nullptr;
        Card* tenOfSpades = nullptr;
        Card* fullHouse = nullptr;
        Card* dear = nullptr;
    };
    for (const bool store : {false, true}) {
        SCOPED_TRACE(store ? "store" : "merge grid");
        auto placed = std::make_shared<Placed>();
        Shoot(
            store ? "preparation_store" : "preparation",
            [placed, store](Engine& e) {
                OpenMatch(e);
                GameEngine& ge = *GameEngine::Running(e);
                placed->tenOfHearts = Buy(e, 10, 1);
                placed->tenOfSpades = Buy(e, 10, 3);
                placed->fullHouse = Buy(e, 12, 0);
                Card* sevenA = Buy(e, 7, 0);
                Card* sevenB = Buy(e, 7, 2);
                Buy(e, 13, 2);
                Buy(e, 3, 1);
                ASSERT_TRUE(placed->tenOfHearts && placed->tenOfSpades && placed->fullHouse && sevenA && sevenB);
                placed->fullHouse->UpgradeCardtoHand({7, 12}, {});
                placed->fullHouse->PlaceCardHand(*ge.hand_player[0]);
                placed->tenOfHearts->PlaceCardHand(*ge.hand_player[1]);
                UIManager& ui = *UIManager::Running(e);
                ui.ShopClose();
                sevenA->PlaceCardMerge(MergeArea(e, {-120.f, 0.f}));
                sevenB->PlaceCardMerge(MergeArea(e, {0.f, 0.f}));
                placed->tenOfSpades->PlaceCardMerge(MergeArea(e, {120.f, 0.f}));
                ge.state->gold = 2;
                if (store) {
                    ui.ShopOpen();
                    placed->dear = ge.PurchaseCards[0]->GetComponentInChildren<Card>();
                    placed->dear->price = 3;
                    placed->dear->SetCard();
                }
                Frames(e, 60);  // placement animations end
            },
            [placed, store](Engine& e, const Picture& p) {
                GameEngine& ge = *GameEngine::Running(e);
                // Number marks: red on the heart; the heart itself red.
                for (const Sprite* s : placed->tenOfHearts->number_text)
                    EXPECT_TRUE(p.Any(s->node().WorldPosition(), {6.f, 6.f}, Red)) << "red ten";
                EXPECT_TRUE(p.Any(placed->tenOfHearts->tier->node().WorldPosition(), {4.f, 4.f}, Red)) << "heart";
                // The full house's border is its magenta on both sides.
                const Sprite& border = *placed->fullHouse->border_gradation->GetComponent<Sprite>();
                const Vec2 at = border.node().WorldPosition();
                const float halfW = kCardWidth * 0.5f * border.node().WorldTransform().scale.x;
                for (Vec2 side : {Vec2{-1.f, 0.f}, Vec2{1.f, 0.f}})
                    EXPECT_TRUE(p.Any(at + side * (halfW - 3.f), {3.f, 3.f}, Near({255, 80, 255}, 40))) << side.x;
                if (!store) {
                    // The ten of spades on the grid: black marks on a white face.
                    for (const Sprite* s : placed->tenOfSpades->number_text)
                        EXPECT_TRUE(p.Any(s->node().WorldPosition(), {6.f, 6.f}, Ink)) << "black ten";
                    EXPECT_TRUE(p.Any(placed->tenOfSpades->background->node().WorldPosition() + Vec2{0.f, -20.f},
                                      {4.f, 4.f}, White));
                    // The preview shows the pair the grid makes, with the pair's grey border.
                    ASSERT_NE(ge.MergeCard, nullptr);
                    ASSERT_TRUE(ge.MergeCard->node().activeInHierarchy());
                    EXPECT_EQ(ge.MergeCard->hand, (Hand{2, 7}));
                    const Sprite& preview = *ge.MergeCard->border_gradation->GetComponent<Sprite>();
                    const float half = kCardWidth * 0.5f * preview.node().WorldTransform().scale.x;
                    EXPECT_TRUE(p.Any(preview.node().WorldPosition() + Vec2{-half + 3.f, 0.f}, {3.f, 3.f},
                                      Near({166, 166, 166}, 40)));
                    return;
                }
                // The offer dearer than the gold shows its price in red, the others do not.
                int prices = 0;
                for (Node* pos : ge.PurchaseCards)
                    if (Card* c = pos->GetComponentInChildren<Card>(); c && c->price_text->node().activeInHierarchy()) {
                        ++prices;
                        EXPECT_EQ(p.Any(c->price_text->node().WorldPosition(), {14.f, 8.f}, Red), c == placed->dear)
                            << "price " << c->price;
                    }
                EXPECT_GT(prices, 1);
            });
    }
}

TEST(CardFacesScreenshot, ACombinedCardOfEachBorderColour) {
    struct Case {
        int rank;
        Rgb border;
    };
    static const Case kCases[] = {{2, {166, 166, 166}}, {3, {200, 170, 255}}, {4, {100, 255, 140}},
                                  {5, {50, 120, 255}},  {6, {255, 255, 60}},  {7, {255, 80, 255}},
                                  {8, {255, 0, 0}},     {9, {}},              {10, {}}};
    auto cards = std::make_shared<std::vector<Card*>>();
    Shoot(
        "combined_borders",
        [cards](Engine& e) {
            OpenMatch(e);
            GameEngine& ge = *GameEngine::Running(e);
            // Shown large over a dimmed board, three rows of three.
            Node& board = ge.Effect_Panel->AddChild("Showcase");
            Sprite& dim = board.AddComponent<Sprite>();
            dim.SetSprite("white");
            dim.size = {720.f, 1280.f};
            dim.color = Color{0.05f, 0.12f, 0.1f, 1.f};
            dim.depth = 90000;
            for (std::size_t i = 0; i < std::size(kCases); ++i) {
                Card* c = ge.NewCard(*ge.Cards_Panel);
                ASSERT_NE(c, nullptr);
                c->UpgradeCardtoHand({kCases[i].rank, static_cast<int>(14 - i)}, {});
                c->node().localScale = {1.f, 1.f};
                c->node().SetWorldPosition({(static_cast<float>(i % 3) - 1.f) * 220.f,
                                            150.f - static_cast<float>(i / 3) * 300.f});
                ge.cards_obtained = 10000;
                c->SetCardLayer();  // above the dimmed board
                cards->push_back(c);
            }
            Frames(e, 90);  // the straight flushes have cycled for a while
        },
        [cards](Engine&, const Picture& p) {
            ASSERT_EQ(cards->size(), std::size(kCases));
            for (std::size_t i = 0; i < std::size(kCases); ++i) {
                const Card& c = *(*cards)[i];
                SCOPED_TRACE("rank " + std::to_string(kCases[i].rank));
                const Vec2 at = c.node().WorldPosition();
                const float halfW = kCardWidth * 0.5f * c.node().WorldTransform().scale.x;
                const Vec2 edge = at + Vec2{-halfW + 3.f, 0.f};
                const Color& b = c.border_gradation->GetComponent<Sprite>()->color;
                const Rgb drawn{static_cast<int>(b.r * 255.f), static_cast<int>(b.g * 255.f),
                                static_cast<int>(b.b * 255.f)};
                if (kCases[i].rank <= 8) {
                    EXPECT_TRUE(p.Any(edge, {3.f, 3.f}, Near(kCases[i].border, 40)));
                } else {
                    // The cycling border is drawn in the colour it has reached.
                    EXPECT_TRUE(p.Any(edge, {3.f, 3.f}, Near(drawn, 40)));
                }
                // The high card's number marks are black on the white face.
                EXPECT_TRUE(p.Any(c.number_text[0]->node().WorldPosition(), {6.f, 6.f}, Ink));
            }
            // The rank-9 border has left white for the cycle's colours.
            const Color& sf = (*cards)[7]->border_gradation->GetComponent<Sprite>()->color;
            EXPECT_LT(std::min({sf.r, sf.g, sf.b}), 0.7f);
        });
}

// The first exchange of a battle just decided: the player's four of a kind beats the
// opponent's card, which bursts at the battle slot; once the player's two fours have won
// the stage, its lights tell who won.
TEST(CardFacesScreenshot, ABattleBeingDecided) {
    for (const bool lights : {false, true}) {
        SCOPED_TRACE(lights ? "stage lights" : "exchange");
        Shoot(
            lights ? "battle_lights" : "battle_decided",
            [lights](Engine& e) {
                OpenMatch(e);
                AppContext& context = AppContext::Of(e);
                auto deck = std::make_shared<CollectiveDeck>();
                deck->Stage.resize(40);
                context.collectiveStatistics = deck;
                GameEngine& ge = *GameEngine::Running(e);
                for (int i = 0; i < 2; ++i) {
                    Card* mine = Buy(e, 9 + i, 3);
                    ASSERT_NE(mine, nullptr);
                    mine->UpgradeCardtoHand({8, 9 + i}, {});
                    mine->PlaceCardHand(*ge.hand_player[static_cast<std::size_t>(i)]);
                }
                ge.state->time = 0.f;
                Node* watched = lights ? ge.Win_Player_Light : ge.DestroyEffect_Opponent;
                int frames = 0;
                while (!watched->activeSelf() && frames++ < 60 * 20) Frames(e, 1);
                ASSERT_TRUE(watched->activeSelf());
                Frames(e, lights ? 12 : 8);  // the burst is under way, the lights bright
            },
            [lights](Engine& e, const Picture& p) {
                GameEngine& ge = *GameEngine::Running(e);
                if (!lights) {
                    // Warm burst pixels around the opponent's battle slot.
                    const Vec2 at = ge.DestroyEffect_Opponent->WorldPosition();
                    EXPECT_TRUE(p.Any(at, {60.f, 60.f}, [](Rgb c) { return c.r > 200 && c.g > 120 && c.b < 140; }));
                    EXPECT_EQ(ge.player_wins, 1);
                    Frames(e, 30);
                    EXPECT_FALSE(ge.DestroyEffect_Opponent->activeSelf()) << "done once played";
                    EXPECT_FALSE(ge.DestroyEffect_Opponent_Hand->activeSelf());
                    return;
                }
                // The winner's light is white, the loser's red, each seen above the notice.
                const Vec2 mineAt = ge.Win_Player_Light->WorldPosition() + Vec2{-95.f, 60.f};
                const Vec2 theirsAt = ge.Win_Opponent_Light->WorldPosition() + Vec2{95.f, 60.f};
                const Rgb mine = p.At(mineAt), theirs = p.At(theirsAt);
                EXPECT_GT(mine.g, theirs.g + 20) << "white beside the winner";
                EXPECT_GT(theirs.r, theirs.g + 40) << "red beside the loser";
                Frames(e, 90);
                EXPECT_FALSE(ge.Win_Player_Light->activeSelf()) << "done once faded";
                EXPECT_FALSE(ge.Win_Opponent_Light->activeSelf());
            });
    }
}

// A stage lost with a lone two of clubs: the opponent's cards strike and every hit flashes the screen
// red; the flash switches itself off once it has faded.
TEST(CardFacesScreenshot, AHitOnThePlayerFlashesTheScreen) {
    Shoot(
        "damage_flash",
        [](Engine& e) {
            OpenMatch(e);
            GameEngine& ge = *GameEngine::Running(e);
            UIManager& ui = *UIManager::Running(e);
            auto deck = std::make_shared<CollectiveDeck>();
            deck->Stage.resize(40);
            AppContext::Of(e).collectiveStatistics = deck;
            Card* weak = Buy(e, 2, 2);
            ASSERT_NE(weak, nullptr);
            weak->PlaceCardHand(*ge.hand_player[0]);
            ge.state->time = 0.f;
            int frames = 0;
            while (!ui.DamagePanel->activeSelf() && frames++ < 60 * 25) Frames(e, 1);
            ASSERT_TRUE(ui.DamagePanel->activeSelf()) << frames << " hp " << ge.state->HP;
            Frames(e, 2);
        },
        [](Engine& e, const Picture& p) {
            UIManager& ui = *UIManager::Running(e);
            // The empty merge area, dark green without the flash, is tinted red.
            const Rgb under = p.At(e.Find("MergeCollider")->WorldPosition() + Vec2{0.f, -90.f});
            EXPECT_GT(under.r, under.g + 15) << under.r << "," << under.g << "," << under.b;
            Frames(e, 30);
            EXPECT_FALSE(ui.DamagePanel->activeSelf()) << "done after its fade";
        });
}

}  // namespace
}  // namespace hd
