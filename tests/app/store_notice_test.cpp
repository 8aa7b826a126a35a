// What the player is told about the settings store: data found damaged at start-up (once),
// saves that fail (once, with the reason logged) and saves that work again; a headless run
// or a simulation whose saves failed exits non-zero.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/application.h"
#include "services/app_context.h"
#include "app/store_watch.h"
#include "platform/settings_store.h"
#include "platform/store_file.h"
#include "platform/widgets.h"
#include "profile/player_data.h"
#include "services/text_id.h"

namespace hd {
namespace {

// Writes of the record fail while the table `refuse` holds 1.
constexpr const char* kRefuseWrites =
    "CREATE TABLE refuse (on_ INTEGER); INSERT INTO refuse VALUES (1);"
    "CREATE TRIGGER refuse_insert BEFORE INSERT ON settings WHEN (SELECT on_ FROM refuse) = 1 "
    "BEGIN SELECT RAISE(ABORT, 'the disk says no'); END;";

// Each test prepares the store file on disk first and only then starts an Application, which opens
// the same file through Config().
class StoreNoticeTest : public AppTest {
protected:
    std::filesystem::path file = dir / "settings.sqlite3";
    void SetUp() override {
        AppTest::SetUp();
        // The tests write into this folder before an Application runs, so it has to exist by then.
        std::filesystem::create_directories(dir);
    }
    // Texts of the notices shown so far (each notice object once, active or faded).
    static std::vector<std::string> Notices(Application& app) {
        std::vector<std::string> out;
        // Pool order is kept, so the last text is the newest notice. Empty references and nodes
        // without a label are skipped.
        for (const auto& ref : app.context().noticePool)
            if (Node* n = ref.get())
                if (auto* label = n->GetComponentInChildren<Label>()) out.push_back(label->text());
        return out;
    }
    // The store lives only for this call: the record is written and the file let go before a test
    // alters it by SQL or an Application opens it.
    void WriteProfile(int matches) {
        SettingsStore s(file);
        PlayerData p;
        p.matches = matches;
        p.tutorial_complete = true;  // the start-up screen opens the lobby, which saves nothing
        s.SetString(PlayerData::kStoreKey, p.Encode());
    }
};

TEST_F(StoreNoticeTest, FailingSavesAreShownOnceWithTheReasonLoggedAndTheirReturnToo) {
    WriteProfile(4);
    // Must follow WriteProfile: the trigger is made on the settings table, which has to exist
    // already.
    ASSERT_EQ(test::RunSql(file, kRefuseWrites), "");
    Application app(Config());
    ASSERT_TRUE(app.Start()) << app.error();
    EXPECT_EQ(app.context().profile->matches, 4);
    FinishStartUp(app);
    // Each round waits for the write to finish before the frame that can react to it. Three
    // failures must still give a single notice.
    for (int i = 0; i < 3; ++i) {
        app.context().profile->Save();
        app.settings().WaitIdle();
        app.engine().Frame(1.f / 60.f);
    }
    EXPECT_EQ(Notices(app), (std::vector<std::string>{app.context().Text(TextId::SaveFailedNotice)}));
    EXPECT_TRUE(app.engine().log().Contains("progress could not be saved: settings write failed: the disk says no"));

    // The trigger stays in place; its WHEN clause reads this flag at each insert, so 0 lets writes
    // through while the application keeps running.
    ASSERT_EQ(test::RunSql(file, "UPDATE refuse SET on_ = 0;"), "");
    app.context().profile->Save();
    app.settings().WaitIdle();
    app.engine().Frame(1.f / 60.f);
    // Two, because the failure notice still counts after it has faded.
    EXPECT_EQ(Notices(app).size(), 2u);
    EXPECT_EQ(Notices(app).back(), app.context().Text(TextId::SaveWorksNotice));
    std::string why;
    // One good save does not clear the run's result: the three failures of the loop above are
    // still reported.
    EXPECT_FALSE(app.FinishSaving(&why));  // earlier saves of this run failed
    EXPECT_NE(why.find("3 saves failed; the last one worked"), std::string::npos) << why;
}

TEST_F(StoreNoticeTest, DamagedDataIsToldOnceAndCopiedAside) {
    test::WriteBytes(file, "not a database at all");
    Application app(Config());
    ASSERT_TRUE(app.Start()) << app.error();
    ASSERT_FALSE(app.dataLoss().empty());
    EXPECT_NE(app.dataLoss().back().find(".damaged-"), std::string::npos) << app.dataLoss().back();
    FinishStartUp(app);
    // More frames must not repeat the notice.
    for (int i = 0; i < 3; ++i) app.engine().Frame(1.f / 60.f);
    EXPECT_EQ(Notices(app), (std::vector<std::string>{app.context().Text(TextId::DamagedDataNotice)}));
    std::string why;
    // Damage found at start-up is not a failed save, so the run still ends well.
    EXPECT_TRUE(app.FinishSaving(&why)) << why;
}

TEST_F(StoreNoticeTest, UnreadableProfileIsToldLikeDamage) {
    {
        // The database itself is sound here; only the profile's JSON is cut short. The inner scope
        // closes the store before the Application opens the file.
        SettingsStore s(file);
        s.SetString(PlayerData::kStoreKey, "{\"matches\":");
    }
    Application app(Config());
    ASSERT_TRUE(app.Start()) << app.error();
    ASSERT_EQ(app.dataLoss().size(), 1u);
    EXPECT_NE(app.dataLoss()[0].find("player.corrupt"), std::string::npos);
    // Shown on the scene the start-up screen opens.
    FinishStartUp(app);
    EXPECT_EQ(Notices(app), (std::vector<std::string>{app.context().Text(TextId::DamagedDataNotice)}));
}

struct BinaryRun {
    int status = -1;
    std::string err;
};

BinaryRun RunBinary(const std::string& args, const std::filesystem::path& errFile) {
    const std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") + HANDDUEL_BINARY +
                            " --resources " + HANDDUEL_ASSET_DIR + " " + args + " >/dev/null 2>" +
                            errFile.string() + " </dev/null";
    BinaryRun r;
    const int st = std::system(cmd.c_str());
    // system() returns a wait status, not the exit code. A run ended by a signal gives -1, which
    // also counts as non-zero, so the caller checks the error text too.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = test::ReadBytes(errFile);
    return r;
}

TEST_F(StoreNoticeTest, HeadlessRunsWhoseSavesFailExitNonZero) {
    const std::string dataDir = " --data-dir " + dir.string();
    // Beside the data folder, not in it, as that folder is wiped for every command line.
    const std::filesystem::path errFile = dir.string() + ".stderr";
    for (const std::string& args : {"--headless --seconds 1" + dataDir, "--headless --bot --seconds 5" + dataDir,
                                   "simulate --matches 1" + dataDir}) {
        SCOPED_TRACE(args);
        // A trigger left from the previous round would make the good run fail.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        WriteProfile(2);
        // The same arguments must first succeed on a working store, which ties the later failure
        // to the refused writes.
        BinaryRun ok = RunBinary(args, errFile);
        EXPECT_EQ(ok.status, 0) << ok.err;
        ASSERT_EQ(test::RunSql(file, kRefuseWrites), "");
        BinaryRun failed = RunBinary(args, errFile);
        EXPECT_NE(failed.status, 0);
        EXPECT_NE(failed.err.find("progress could not be saved"), std::string::npos) << failed.err;
        EXPECT_NE(failed.err.find("the disk says no"), std::string::npos) << failed.err;
    }
    std::filesystem::remove(errFile);
}

}  // namespace
}  // namespace hd
