// Tooltips drawn headless in both languages: over a HUD number (the gold) and over a
// button (Refresh, its price and key), the tooltip's dark panel with light text inside
// the screen, and the gold frame around the hovered button.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/application.h"
#include "app/match_start.h"
#include "frontend/frontend.h"
#include "match_ui/game_engine.h"
#include "platform/hover.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "screenshot_picture.h"
#include "services/app_context.h"
#include "../support/scene_driver.h"

namespace hd {
namespace {

using test::Picture;
using test::Rgb;

bool TipLight(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 190; }
bool Dark(Rgb c) { return c.r < 40 && c.g < 45 && c.b < 45; }
bool TipGold(Rgb c) { return c.r > 200 && c.g > 160 && c.b < 140; }

HoverView& View(Engine& e) { return *e.sceneRoot().FindPath("HoverView")->GetComponent<HoverView>(); }

// A match past the tutorial, the mouse resting on the object `name`.
void HoverIn(Engine& e, const std::string& name) {
    AppContext::Of(e).profile->tutorial_complete = true;
    StartMatch(e, 0);
    test::Frames(e, 3);
    ASSERT_NE(GameEngine::Running(e), nullptr);
    Node* n = test::FindActive(e, name);
    ASSERT_NE(n, nullptr) << name;
    e.input().MouseAt(n->WorldPosition());
}

void Shoot(const char* name, const std::string& hovered, const std::function<void(Engine&, const Picture&)>& check) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_tooltip_shot_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    for (Language language : {Language::English, Language::Korean}) {
        SCOPED_TRACE(language == Language::English ? "English" : "Korean");
        const auto png = test::ShotFile(dir, name, language);
        AppConfig config;
        config.dataDir = dir / (language == Language::English ? "data_en" : "data_kr");
        config.language = language;
        config.resourceRoot = HANDDUEL_ASSET_DIR;
        config.seed = 1;
        Application app(config);
        ASSERT_TRUE(app.Start()) << app.error();
        HoverIn(app.engine(), hovered);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(test::ShootHeadless(app.engine(), png));
        Picture picture(png);
        ASSERT_TRUE(picture.ok()) << png;
        check(app.engine(), picture);
    }
    std::filesystem::remove_all(dir);
}

// The tooltip shows its text on its dark panel, all of it on the screen.
void CheckTooltip(Engine& e, const Picture& p) {
    HoverView& view = View(e);
    ASSERT_TRUE(view.tip->activeSelf());
    EXPECT_FALSE(view.shownText().empty());
    const Rect box = WorldBox(view.tipBack->node(), Rect{{0.f, 0.f}, view.tipBack->size});
    EXPECT_GE(box.Left(), -360.f);
    EXPECT_LE(box.Right(), 360.f);
    EXPECT_GE(box.Bottom(), -640.f);
    EXPECT_LE(box.Top(), 640.f);
    EXPECT_TRUE(p.Any({box.Left() + 6.f, box.center.y}, {2.f, 2.f}, Dark)) << "the panel";
    const Rect text = WorldBox(view.tipText->node(), Rect{{0.f, 0.f}, view.tipText->size});
    EXPECT_TRUE(p.Any(text.center, text.size * 0.5f, TipLight)) << "the text";
}

TEST(TooltipScreenshot, OverTheGold) {
    Shoot("tooltip_gold", "txt_gold", [](Engine& e, const Picture& p) {
        CheckTooltip(e, p);
        EXPECT_EQ(View(e).shownText(), AppContext::Of(e).Tooltip(TooltipId::Gold));
        EXPECT_FALSE(View(e).highlight->node().activeSelf()) << "a number takes no click";
    });
}

TEST(TooltipScreenshot, OverTheRefreshButton) {
    Shoot("tooltip_refresh", "Refresh", [](Engine& e, const Picture& p) {
        CheckTooltip(e, p);
        // The gold frame around the button a click would press.
        const Node& button = *test::FindActive(e, "Refresh");
        const Rect box = WorldBox(button, Rect{button.collider->center, button.collider->size});
        EXPECT_TRUE(p.Any({box.Left() - 1.f, box.center.y}, {3.f, 3.f}, TipGold)) << "the frame";
    });
}

}  // namespace
}  // namespace hd
