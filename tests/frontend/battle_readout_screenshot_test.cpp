// Battles a player can follow, drawn headless through the real match screen in English and
// Korean: the line naming both hands of a decided exchange and its winner, the stage's
// reason line, and the battle log with the stage's exchanges and damage.
#include <gtest/gtest.h>

#include <unistd.h>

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
#include "match_ui/battle_readout.h"
#include "opponent/collective_deck.h"
#include "profile/player_data.h"
#include "screenshot_picture.h"
#include "services/app_context.h"
#include "services/text_id.h"
#include "../support/scene_driver.h"
#include "../support/store_purchase.h"

namespace hd {
namespace {

using test::Frames;
using test::Picture;
using test::Rgb;

// The exchange line's green (a won exchange) and the log's light text.
bool WonInk(Rgb c) { return c.g > 200 && c.r > 120 && c.r < 190 && c.b > 130 && c.b < 200; }
bool Light(Rgb c) { return c.r > 190 && c.g > 190 && c.b > 190; }

// A match past the tutorial whose first stage sends two FourCards (9s and 10s) against
// the opponent's opening hands (single cards and Pairs of 2 to 4), so the player wins
// both exchanges.
void OpenBattle(Engine& e) {
    AppContext& context = AppContext::Of(e);
    context.profile->tutorial_complete = true;
    auto deck = std::make_shared<CollectiveDeck>();
    deck->Stage.resize(40);
    context.collectiveStatistics = deck;
    StartMatch(e, 0);
    Frames(e, 3);
    ASSERT_NE(GameEngine::Running(e), nullptr);
    if (UIManager* ui = UIManager::Running(e); ui && ui->CombineList && ui->CombineList->activeSelf())
        ui->CombineList->SetActive(false);
    GameEngine& ge = *GameEngine::Running(e);
    for (int i = 0; i < 2; ++i) {
        Card* mine = BuyIntoDrawSlot(ge, 9 + i, 3);
        ASSERT_NE(mine, nullptr);
        mine->UpgradeCardtoHand({hands::kFourCard, 9 + i}, {});
        mine->PlaceCardHand(*ge.hand_player[static_cast<std::size_t>(i)]);
    }
    ge.state->time = 0.f;
}

BattleReadout& Readout(Engine& e) { return *e.Find("BattleReadout")->GetComponent<BattleReadout>(); }

std::string HandText(const AppContext& context, const Hand& h) {
    const std::string name =
        h.rank == hands::kSingle ? context.Text(TextId::HandSingle) : std::string(context.HandNameText(h.rank));
    const char* faces[] = {"J", "Q", "K", "A"};
    return name + " " + (h.high > 10 ? faces[h.high - 11] : std::to_string(h.high));
}

void Shoot(const std::string& name, Language language, const std::function<void(Engine&)>& open,
           const std::function<void(Engine&, const Picture&)>& check) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_readout_shot_" + std::to_string(getpid()));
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

// The first exchange decided: both hands named, the player's as the winner, in green above
// the battle slots, and still there while the next exchange is being picked.
TEST(BattleReadoutScreenshot, ADecidedExchangeNamesBothHands) {
    for (Language language : {Language::English, Language::Korean}) {
        SCOPED_TRACE(language == Language::English ? "en" : "kr");
        Shoot(
            "exchange_decided", language,
            [](Engine& e) {
                OpenBattle(e);
                if (::testing::Test::HasFatalFailure()) return;
                GameEngine& ge = *GameEngine::Running(e);
                int frames = 0;
                while (ge.history.battles.empty() && frames++ < 60 * 30) Frames(e, 1);
                ASSERT_EQ(ge.history.battles.size(), 1u);
                Frames(e, 60 * 4);  // into the next exchange's pick
                ASSERT_TRUE(ge.battle_undecided) << "the next exchange is being picked";
            },
            [](Engine& e, const Picture& p) {
                GameEngine& ge = *GameEngine::Running(e);
                const AppContext& context = AppContext::Of(e);
                const BattleRecord& b = ge.history.battles.front();
                ASSERT_EQ(b.result, BattleResult::Won);
                const Label* line = Readout(e).exchangeLine;
                ASSERT_TRUE(line->node().activeInHierarchy());
                const std::string expected =
                    FormatText(context.Text(TextId::ExchangeWon), {HandText(context, b.player), HandText(context, b.opponent)});
                EXPECT_NE(line->text().find(expected), std::string::npos) << line->text();
                EXPECT_NE(line->text().find(context.HandNameText(hands::kFourCard)), std::string::npos);
                EXPECT_TRUE(p.Any(line->node().WorldPosition(), {120.f, 10.f}, WonInk)) << "the line is drawn, in green";
            });
    }
}

// The stage over and its damage dealt: the reason line says the exchanges won, and the
// battle log lists the stage, both exchanges and the damage, readable over its panel.
TEST(BattleReadoutScreenshot, TheBattleLogListsTheStage) {
    for (Language language : {Language::English, Language::Korean}) {
        SCOPED_TRACE(language == Language::English ? "en" : "kr");
        Shoot(
            "battle_log", language,
            [](Engine& e) {
                OpenBattle(e);
                if (::testing::Test::HasFatalFailure()) return;
                GameEngine& ge = *GameEngine::Running(e);
                BattleReadout& readout = Readout(e);
                int frames = 0;
                while (!readout.reasonBack->activeSelf() && frames++ < 60 * 40) Frames(e, 1);
                ASSERT_TRUE(readout.reasonBack->activeSelf()) << "the stage's reason line";
                const AppContext& context = AppContext::Of(e);
                EXPECT_NE(readout.reasonLine->text().find(FormatText(context.Text(TextId::StageReasonWon), {2, 0})),
                          std::string::npos)
                    << readout.reasonLine->text();
                while (ge.state->HP_Opponent == ge.HP_Opponent_Max && frames++ < 60 * 40) Frames(e, 1);
                Frames(e, 60 * 2);  // every attack landed
                ASSERT_LT(ge.state->HP_Opponent, ge.HP_Opponent_Max);
                test::Tap(e, *e.Find("btn_BattleLog"));
                Frames(e, 2);
            },
            [](Engine& e, const Picture& p) {
                GameEngine& ge = *GameEngine::Running(e);
                const AppContext& context = AppContext::Of(e);
                BattleReadout& readout = Readout(e);
                ASSERT_TRUE(readout.logPopup->activeInHierarchy());
                const auto rows = readout.LogRows();
                ASSERT_GE(rows.size(), 4u);
                EXPECT_NE(rows[0].find(FormatText(context.Text(TextId::BattleLogStage), {1})), std::string::npos);
                for (std::size_t i = 1; i <= 2; ++i) {
                    const BattleRecord& b = ge.history.battles[i - 1];
                    EXPECT_NE(rows[i].find(FormatText(context.Text(TextId::ExchangeWon),
                                                      {HandText(context, b.player), HandText(context, b.opponent)})),
                              std::string::npos)
                        << rows[i];
                }
                const int dealt = ge.HP_Opponent_Max - ge.state->HP_Opponent;
                EXPECT_NE(rows.back().find(FormatText(context.Text(TextId::BattleLogDamage), {ge.opponentName, dealt})),
                          std::string::npos)
                    << rows.back();
                // Each shown row has its text drawn on the panel (left-aligned from the box's left edge).
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    const Label* row = readout.logRows[i];
                    EXPECT_EQ(row->text(), rows[i]);
                    const Vec2 at = row->node().WorldPosition() + Vec2{-220.f, 0.f};
                    EXPECT_TRUE(p.Any(at, {70.f, 9.f}, [](Rgb c) { return Light(c) || WonInk(c) || c.r > 200; }))
                        << "row " << i;
                }
            });
    }
}

}  // namespace
}  // namespace hd
