// Start-up of the application on a data directory: the profile is made and stored on a
// first start, the sound switch is read, and the first scene opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "app/application.h"
#include "app/global.h"
#include "app/title_scene.h"
#include "platform/settings_store.h"
#include "profile/player_data.h"
#include "profile/sound_manager.h"

namespace hd {
namespace {

class ApplicationTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("hd_app_" + std::to_string(getpid()));
    void SetUp() override {
        std::filesystem::remove_all(dir);
        Global::Reset();
        SoundManager::ResetStatics();
    }
    void TearDown() override {
        Global::Reset();
        SoundManager::ResetStatics();
        std::filesystem::remove_all(dir);
    }
    AppConfig Config() {
        AppConfig c;
        c.dataDir = dir;
        c.language = Language::English;
        c.resourceRoot = HANDDUEL_ASSET_DIR;
        c.seed = 1;
        return c;
    }
};

TEST_F(ApplicationTest, FirstStartStoresANewProfileAndOpensTheFirstScene) {
    {
        Application app(Config());
        ASSERT_TRUE(app.Start()) << app.error();
        EXPECT_EQ(app.engine().sceneName(), kTitleScene);
        ASSERT_NE(Global::pData, nullptr);
        EXPECT_FALSE(Global::pData->bCompleteTutorial);
        EXPECT_FALSE(Global::bSoundOff);
    }
    SettingsStore stored(dir / "settings.sqlite3");
    EXPECT_FALSE(stored.GetString(PlayerData::kStoreKey).empty());
}

TEST_F(ApplicationTest, StoredSoundOffStartsMuted) {
    {
        SettingsStore s(dir / "settings.sqlite3");
        s.SetInt("SoundOff", 1);
        s.Flush();
    }
    Application app(Config());
    ASSERT_TRUE(app.Start()) << app.error();
    EXPECT_TRUE(Global::bSoundOff);
}

}  // namespace
}  // namespace hd
