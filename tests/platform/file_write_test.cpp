// Whole-file writes: a regular file is replaced through a temporary file and nothing is
// left behind; a device or a pipe is written in place and stays what it was; every
// failure is reported.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_write.h"

namespace hd {
namespace {

class FileWriteTest : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("hd_file_write_" + std::to_string(getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::size_t Entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
    }
};

TEST_F(FileWriteTest, WritesAndReplacesRegularFilesLeavingNoTemporary) {
    const auto file = dir / "shot.png";
    std::string error;
    ASSERT_TRUE(WriteWholeFile(file, "first", &error)) << error;
    EXPECT_EQ(Read(file), "first");
    ASSERT_TRUE(WriteWholeFile(file, std::string(100000, 'x'), &error)) << error;
    EXPECT_EQ(Read(file), std::string(100000, 'x'));
    ASSERT_TRUE(WriteWholeFile(file, "", &error)) << error;
    EXPECT_EQ(Read(file), "");
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileWriteTest, FailuresAreReportedAndLoseNothing) {
    std::string error;
    EXPECT_FALSE(WriteWholeFile(dir, "x", &error));
    EXPECT_NE(error.find("directory"), std::string::npos) << error;
    EXPECT_FALSE(WriteWholeFile(dir / "missing" / "shot.png", "x", &error));
    EXPECT_NE(error.find("missing"), std::string::npos) << error;
    EXPECT_FALSE(WriteWholeFile("", "x", &error));
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_EQ(Entries(), 0u);
}

TEST_F(FileWriteTest, APipeIsWrittenInPlaceNotReplaced) {
    const auto fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader is open first (without waiting), so the write finds it; the data fits
    // the pipe's buffer.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    EXPECT_TRUE(WriteWholeFile(fifo, "through the pipe", &error)) << error;
    char buf[64] = {};
    ssize_t n = read(reader, buf, sizeof(buf));
    close(reader);
    EXPECT_EQ(std::string(buf, n > 0 ? static_cast<std::size_t>(n) : 0), "through the pipe");
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(Entries(), 1u);
}

TEST_F(FileWriteTest, AFullDeviceFailsAndStaysADevice) {
    // A node of the "full" device of our own where we may make one (as root), else the
    // system's: writes to it always fail with "no space left".
    std::filesystem::path full = dir / "full";
    if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) full = "/dev/full";
    std::string error;
    EXPECT_FALSE(WriteWholeFile(full, "lost", &error));
    EXPECT_NE(error.find(full.string()), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::status(full).type(), std::filesystem::file_type::character);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(full) += ".part"));
}

TEST_F(FileWriteTest, ASymbolicLinkIsWrittenThroughAndKept) {
    const auto target = dir / "target";
    const auto link = dir / "link";
    std::ofstream(target) << "old";
    std::filesystem::create_symlink(target, link);
    std::string error;
    ASSERT_TRUE(WriteWholeFile(link, "new", &error)) << error;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(Read(target), "new");
}

// The check before long work: true where a write would go through, false with the file
// named where it would not; either way nothing is left behind and nothing is changed.
TEST_F(FileWriteTest, CanWriteFindsOutWithoutLeavingOrChangingAnything) {
    std::ofstream(dir / "kept") << "kept";
    std::ofstream(dir / "plain") << "a file, not a folder";
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);  // no reader: opening it would wait
    struct Case {
        std::filesystem::path file;
        bool writable;
        const char* mentions;
    };
    const Case cases[] = {
        {dir / "new.html", true, ""},
        {dir / "kept", true, ""},
        {dir / "pipe", true, ""},
        {dir / "missing" / "new.html", false, "missing"},
        {dir / "plain" / "new.html", false, "plain"},
        {dir, false, "directory"},
        {"", false, "no file name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        std::string error;
        EXPECT_EQ(CanWriteWholeFile(c.file, &error), c.writable) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(Entries(), 3u);
    }
    EXPECT_EQ(Read(dir / "kept"), "kept");
    EXPECT_EQ(std::filesystem::status(dir / "pipe").type(), std::filesystem::file_type::fifo);
}

}  // namespace
}  // namespace hd
