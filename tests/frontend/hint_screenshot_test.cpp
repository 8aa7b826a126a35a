// The hint drawn headless through the real match screen, in English and Korean: the button
// with its caption, and the frames around the card the strongest bot would move and where
// it would go.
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
#include "match_ui/ui_manager.h"
#include "match_ui/match_hint.h"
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

// The hint frames' cyan.
bool HintInk(Rgb c) { return c.b > 200 && c.g > 170 && c.r < 150; }

TEST(HintScreenshot, TheHintFramesTheCardAndWhereItGoes) {
    for (Language language : {Language::English, Language::Korean}) {
        SCOPED_TRACE(language == Language::English ? "en" : "kr");
        auto dir = std::filesystem::temp_directory_path() / ("hd_hint_shot_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir);
        const auto png = test::ShotFile(dir, "hint", language);
        std::filesystem::create_directories(png.parent_path());
        {
            Application app(test::HeadlessConfig(dir / "data", language));
            ASSERT_TRUE(app.Start()) << app.error();
            Engine& e = app.engine();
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
            // Facing two Pairs, three 9s are best combined: the hint drags one onto the grid.
            ge.state->opponent_hands = {Hand{hands::kPair, 5}, Hand{hands::kPair, 9}};
            for (int suit : {0, 1, 3}) ASSERT_NE(BuyIntoDrawSlot(ge, 9, suit), nullptr);
            ge.state->gold = 5;
            test::Tap(e, *e.Find("Close"));
            Frames(e, 30);  // the lower panel settles
            e.input().PressShortcutKey('h');
            Frames(e, 2);
            MatchHint& hint = *e.Find("MatchHint")->GetComponent<MatchHint>();
            ASSERT_TRUE(hint.shown().has_value());
            std::string error;
            ASSERT_TRUE(frontend::WriteScreenshot(e, png, &error)) << error;
            Picture p(png);
            ASSERT_TRUE(p.ok()) << png;
            // Each frame's edge, left of its centre, in the hint's cyan.
            for (const Sprite* frame : {hint.fromFrame, hint.toFrame}) {
                ASSERT_TRUE(frame->node().activeInHierarchy());
                const Vec2 at = frame->node().WorldPosition();
                EXPECT_TRUE(p.Any(at + Vec2{-frame->size.x * 0.5f * 0.9f, 0.f}, {frame->size.x * 0.12f, 12.f}, HintInk))
                    << frame->node().name;
            }
            const Label* caption = hint.button->GetComponentInChildren<Label>();
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->text(), context.Text(TextId::HintButton));
            // Its caption is drawn in light letters: the stage's opening notice does not cover it.
            EXPECT_TRUE(p.Any(hint.button->WorldPosition(), {24.f, 9.f},
                              [](Rgb c) { return c.r > 190 && c.g > 190 && c.b > 190; }))
                << "the hint button's caption";
        }
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
}  // namespace hd
