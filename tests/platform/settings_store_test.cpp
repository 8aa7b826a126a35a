// The settings store keeps flushed values across a reopen, and only those.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/settings_store.h"

namespace hd {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("hd_settings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                 "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::path file = dir / "settings.sqlite3";
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(SettingsStoreTest, FlushedValuesSurviveReopen) {
    {
        SettingsStore s(file);
        ASSERT_TRUE(s.ok()) << s.error();
        s.SetString("player", R"({"name":"Kim 'O; DROP"})");
        s.SetInt("SoundOff", 1);
        s.SetString("gone", "x");
        s.Flush();
        s.DeleteKey("gone");
        s.SetInt("SoundOff", 0);
        s.Flush();
        s.SetString("unflushed", "lost");
        s.WaitIdle();
    }
    SettingsStore s(file);
    EXPECT_EQ(s.GetString("player"), R"({"name":"Kim 'O; DROP"})");
    EXPECT_EQ(s.GetInt("SoundOff", 7), 0);
    EXPECT_FALSE(s.HasKey("gone"));
    // The destructor flushes what is left, so "unflushed" is kept by a clean shutdown.
    EXPECT_EQ(s.GetString("unflushed"), "lost");
}

TEST_F(SettingsStoreTest, ReadsAreTypedAndFallBack) {
    SettingsStore s(file);
    s.SetInt("n", 5);
    s.SetString("t", "text");
    EXPECT_EQ(s.GetInt("n"), 5);
    EXPECT_EQ(s.GetString("n", "fb"), "fb");
    EXPECT_EQ(s.GetInt("t", -1), -1);
    EXPECT_EQ(s.GetInt("absent", 3), 3);
}

TEST_F(SettingsStoreTest, UnusableFileIsReportedAndStoreWorksInMemory) {
    std::filesystem::create_directories(dir);
    {
        std::ofstream junk(file);
        junk << "this is not a database, just some text that sqlite will refuse to read";
    }
    SettingsStore s(file);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error().find(file.string()), std::string::npos);
    s.SetInt("k", 1);
    s.Flush();
    EXPECT_EQ(s.GetInt("k"), 1);
}

}  // namespace
}  // namespace hd
