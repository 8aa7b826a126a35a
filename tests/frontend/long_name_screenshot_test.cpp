// A name of the longest length, in both languages, keeps to its place wherever it is
// shown: in the match's bars (both sides) it ends in an ellipsis before the hit-point bar,
// and in the lobby's header it is cut, not shrunk to nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "app/application.h"
#include "app/lobby_scene.h"
#include "app/match_start.h"
#include "match_ui/game_engine.h"
#include "profile/player_data.h"
#include "rules/player_name.h"
#include "services/app_context.h"
#include "../support/scene_driver.h"
#include "screenshot_picture.h"

namespace hd {
namespace {

using test::Picture;
using test::Rgb;

// The longest name in the script of `language`: wide Latin letters, or Hangul syllables.
std::string LongestName(Language language, const char* letter, const char* syllable) {
    std::string name;
    for (std::size_t i = 0; i < rules::kMaxPlayerNameLength; ++i) name += language == Language::English ? letter : syllable;
    return name;
}

// Where the pixels that pass `ink` lie in the band y0..y1 between x0 and x1.
struct Band {
    float left = 1e9f, right = -1e9f;
    int rows = 0;
};
Band Scan(const Picture& p, float x0, float x1, float y0, float y1, const std::function<bool(Rgb)>& ink) {
    Band b;
    for (float y = y0; y <= y1; y += 0.5f) {
        bool any = false;
        for (float x = x0; x <= x1; x += 0.5f)
            if (ink(p.At({x, y}))) {
                any = true;
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
            }
        b.rows += any ? 1 : 0;
    }
    return b;
}

bool NameWhite(Rgb c) { return c.r > 215 && c.g > 215 && c.b > 215; }
bool Gold(Rgb c) { return c.r > 200 && c.g > 160 && c.b < 130; }

void Shoot(const char* name, const std::function<void(Engine&, Language)>& open,
           const std::function<void(const Picture&)>& check) {
    auto dir = std::filesystem::temp_directory_path() / ("hd_long_name_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    for (Language language : {Language::English, Language::Korean}) {
        SCOPED_TRACE(language == Language::English ? "English" : "Korean");
        const auto png = test::ShotFile(dir, name, language);
        {
            Application app(test::HeadlessConfig(dir / "data", language));
            ASSERT_TRUE(app.Start()) << app.error();
            for (int i = 0; i < 3; ++i) {
                test::Frames(app.engine(), 1);
                if (app.context().cloud) app.context().cloud->WaitForWorker();
            }
            AppContext& context = app.context();
            context.profile->tutorial_complete = true;
            context.profile->name = LongestName(language, "W", "\xEA\xB9\x80");
            open(app.engine(), language);
            ASSERT_TRUE(test::ShootHeadless(app.engine(), png));
        }
        const Picture picture(png);
        ASSERT_TRUE(picture.ok()) << png;
        check(picture);
    }
    std::filesystem::remove_all(dir);
}

TEST(LongNameScreenshot, BothBarsOfAMatchEndTheNamesBeforeTheHitPoints) {
    Shoot(
        "long_names_match",
        [](Engine& e, Language language) {
            AppContext::Of(e).texts.opponentNames = {LongestName(language, "M", "\xEB\xB0\x95")};
            StartMatch(e, 0);
            test::Frames(e, 3);
            ASSERT_NE(GameEngine::Running(e), nullptr);
        },
        [](const Picture& p) {
            // The names' rows in the opponent's bar (600) and the player's (-22 + 12); the
            // hit-point bars start at x = -92.
            for (float y : {600.f, -10.f}) {
                SCOPED_TRACE(y);
                const Band name = Scan(p, -359.f, -93.f, y - 8.f, y + 8.f, NameWhite);
                ASSERT_GT(name.rows, 0);
                EXPECT_GE(name.left, -335.f);   // inside the bar, clear of the screen's edge
                EXPECT_LE(name.right, -115.f);  // clear of the hit-point bar
                EXPECT_GT(name.right - name.left, 150.f);
            }
        });
}

TEST(LongNameScreenshot, TheLobbyHeaderCutsTheNameRatherThanShrinkingIt) {
    Shoot(
        "long_name_lobby", [](Engine& e, Language) { e.LoadSceneNow(kLobbyScene); },
        [](const Picture& p) {
            // The name's box: x from -190 to 330 around y = 592.
            const Band name = Scan(p, -200.f, 340.f, 572.f, 612.f, Gold);
            ASSERT_GT(name.rows, 0);
            EXPECT_GE(name.left, -192.f);
            EXPECT_LE(name.right, 332.f);
            EXPECT_GT(name.right - name.left, 400.f);
            EXPECT_GE(name.rows, 36);  // 18 canvas units tall at least: the name's own size
        });
}

}  // namespace
}  // namespace hd
