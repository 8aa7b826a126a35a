// The data directory is held by one process at a time, and free again once the holder is
// gone, however it went.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/data_dir_lock.h"

namespace hd {
namespace {

class DataDirLockTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("hd_lock_" + std::to_string(getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(DataDirLockTest, OneHolderAtATime) {
    const auto nested = dir / "a" / "b";
    std::optional<DataDirLock> first(std::in_place, nested);  // the directory is made
    ASSERT_TRUE(first->held()) << first->error();
    EXPECT_TRUE(first->error().empty());
    {
        DataDirLock second(nested);
        EXPECT_EQ(second.state(), DataDirLock::State::InUse);
        EXPECT_NE(second.error().find("in use"), std::string::npos) << second.error();
        EXPECT_NE(second.error().find(nested.string()), std::string::npos) << second.error();
    }
    EXPECT_TRUE(first->held());  // a refused second copy takes nothing from the first
    first.reset();
    DataDirLock third(nested);
    EXPECT_TRUE(third.held()) << third.error();
}

TEST_F(DataDirLockTest, APathThatIsNoDirectoryFails) {
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "file") << "x";
    DataDirLock lock(dir / "file");
    EXPECT_EQ(lock.state(), DataDirLock::State::Failed);
    EXPECT_NE(lock.error().find((dir / "file").string()), std::string::npos) << lock.error();
}

// Another process holds the directory, then is killed: the directory is free at once.
TEST_F(DataDirLockTest, AKilledHolderReleasesTheDirectory) {
    std::filesystem::create_directories(dir);
    const std::string held = dir.string();
    int ready[2], never[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(never), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls here: the child holds the file and waits to be killed.
        int fd = open(held.c_str(), O_RDONLY | O_DIRECTORY);
        char c = (fd >= 0 && flock(fd, LOCK_EX) == 0) ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        if (read(never[0], &c, 1) < 0) _exit(3);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(DataDirLock(dir).state(), DataDirLock::State::InUse);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], never[0], never[1]}) close(fd);
    DataDirLock after(dir);
    EXPECT_TRUE(after.held()) << after.error();
}

// Whatever is removed from the directory under a holder, a second copy stays out.
TEST_F(DataDirLockTest, EmptyingTheDirectoryLetsNoSecondHolderIn) {
    DataDirLock first(dir);
    ASSERT_TRUE(first.held()) << first.error();
    std::ofstream(dir / "handduel.lock") << "";
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
    DataDirLock second(dir);
    EXPECT_EQ(second.state(), DataDirLock::State::InUse) << second.error();
}

}  // namespace
}  // namespace hd
