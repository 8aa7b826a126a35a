// Shared set-up of the tests that start the real application: a data directory of the
// test's own (named after the process and the test, so parallel runs never contend for
// its lock), removed before and after, and a configuration
// that reads the built assets.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "app/application.h"
#include "services/app_context.h"

namespace hd {

class AppTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("hd_" + std::to_string(getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override { Fresh(); }
    void TearDown() override { Fresh(); }

    // Forgets the data directory, as a new install would start.
    void Fresh() { std::filesystem::remove_all(dir); }

    // Runs the start-up screen to the scene it opens, and that scene's first frame. The
    // screen waits for the cloud client's worker, which the test waits for too.
    static void FinishStartUp(Application& app) {
        app.FinishStartUp(1.f / 60.f);
        app.engine().Frame(1.f / 60.f);
    }

    AppConfig Config(std::uint64_t seed = 1) const {
        AppConfig c;
        c.dataDir = dir;
        c.language = Language::English;
        c.resourceRoot = HANDDUEL_ASSET_DIR;
        c.seed = seed;
        return c;
    }
};

}  // namespace hd
