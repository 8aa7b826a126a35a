// The message a second copy shows is drawn: both languages' lines come out as text (light
// glyph pixels on the dark felt), Korean included.
#include <gtest/gtest.h>

#include <SDL.h>

#include "services/language.h"
#include "app/profile_in_use_scene.h"
#include "frontend/software_target.h"
#include "platform/engine.h"

namespace hd {
namespace {

TEST(ProfileInUseScreenshot, DrawsTheMessageInBothLanguages) {
    Engine engine;
    engine.resources().SetRoot(HANDDUEL_ASSET_DIR);
    engine.defaultFont = FontForLanguage(Language::Korean);
    engine.RegisterScene(kProfileInUseScene, BuildProfileInUseScene);
    engine.LoadSceneNow(kProfileInUseScene);
    engine.Frame(1.f / 60.f);
    frontend::SoftwareTarget target(engine.log());
    ASSERT_TRUE(target.ok());
    target.Render(engine);

    // Light pixels in a band of rows: text drawn there.
    auto lightPixelsIn = [&](int canvasY) {
        const int row = 640 - canvasY;  // canvas y up from the centre, surface rows down
        int light = 0;
        for (int y = row - 16; y <= row + 16; ++y)
            for (int x = 0; x < 720; ++x) {
                const std::uint32_t p = target.PixelAt(x, y);
                const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
                light += (r > 200 && g > 200 && b > 200) ? 1 : 0;
            }
        return light;
    };
    for (int y : {300, 244, 188})  // the English lines
        EXPECT_GT(lightPixelsIn(y), 200) << "English line at " << y;
    for (int y : {92, 36, -20})  // the Korean lines
        EXPECT_GT(lightPixelsIn(y), 200) << "Korean line at " << y;
}

}  // namespace
}  // namespace hd
