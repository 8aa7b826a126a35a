// The resource folder an executable finds: its own assets folder as built, the shared
// folder of an installed tree, the built one preferred when both are there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/resources.h"
#include "scratch_folder.h"

namespace hd {
namespace {

namespace fs = std::filesystem;

TEST(ResourceRoot, BuiltBeforeInstalledBeforeMissing) {
    struct Case {
        const char* what;
        bool built;
        bool installed;
        const char* expected;  // relative to the tree
    };
    const Case cases[] = {
        {"built tree", true, false, "bin/assets"},
        {"installed tree", false, true, "share/handduel"},
        {"both", true, true, "bin/assets"},
        {"neither: the built place, reported missing when read", false, false, "bin/assets"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchFolder tree;
        fs::create_directories(tree.path() / "bin");
        if (c.built) fs::create_directories(tree.path() / "bin/assets");
        if (c.installed) fs::create_directories(tree.path() / "share/handduel");
        EXPECT_EQ(ResourceStore::RootBeside(tree.path() / "bin"), tree.path() / c.expected);
    }
}

TEST(ResourceRoot, AFileNamedLikeTheFolderIsNotTaken) {
    test::ScratchFolder tree;
    fs::create_directories(tree.path() / "bin");
    fs::create_directories(tree.path() / "share/handduel");
    { std::ofstream(tree.path() / "bin/assets") << "not a folder"; }
    EXPECT_EQ(ResourceStore::RootBeside(tree.path() / "bin"), tree.path() / "share/handduel");
}

}  // namespace
}  // namespace hd
