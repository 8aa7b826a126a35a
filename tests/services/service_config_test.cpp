// The configuration file of the outside services: defaults, good and bad lines, bad
// values, overrides from the command line, and files that cannot be read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "services/service_config.h"

namespace hd {
namespace {

TEST(ServiceConfig, GoodLinesOverTheDefaults) {
    // The text mixes forms that all have to parse: a comment, a blank line, leading spaces, no
    // spaces around the equals sign, and trailing spaces before a carriage return. The store
    // address holds a second "=", so a line is split at its first one only.
    const ServiceConfigRead read = ParseServiceConfig(
        "# addresses\n"
        "\n"
        "support_mail = help@cards.example.org\n"
        "  store_page=https://store.example.org/app?id=hd  \r\n"
        "social_page = http://social.example.org/handduel\n"
        "leaderboard = weekly-best\n"
        "cloud = sqlite:///tmp/cloud.db\n",
        "services.conf");
    EXPECT_TRUE(read.problems.empty());
    // Starts from the defaults, so comparing whole structs also shows that the keys absent from
    // the text kept theirs.
    ServiceConfig expected;
    expected.supportMail = "help@cards.example.org";
    expected.storePage = "https://store.example.org/app?id=hd";
    expected.socialPage = "http://social.example.org/handduel";
    expected.leaderboard = "weekly-best";
    expected.cloud = "sqlite:///tmp/cloud.db";
    EXPECT_EQ(read.config, expected);
}

TEST(ServiceConfig, BadLinesAreLeftOutWithTheirLineNumbers) {
    struct Case {
        const char* line;
        const char* problem;  // part of the problem line
    };
    // Each line breaks a single rule. A mail address may have no query part, no space, no empty
    // name and no second "@"; a page address must begin with http or https and hold no space; and
    // a key with nothing after the equals sign is an error, not a way to clear the value.
    const Case cases[] = {
        {"support_mail", "not a \"key = value\" line"},
        {"suport_mail = a@b.example", "unknown key \"suport_mail\""},
        {"support_mail = a@b.example?cc=x@y.example", "not a plain mail address"},
        {"support_mail = two words@b.example", "not a plain mail address"},
        {"support_mail = @b.example", "not a plain mail address"},
        {"support_mail = a@b@c.example", "not a plain mail address"},
        {"store_page = javascript:alert(1)", "not an http or https address"},
        {"store_page = https://a.example/x y", "not an http or https address"},
        {"social_page = -https://a.example", "not an http or https address"},
        {"rewarded_advert =", "must be one word"},
        {"leaderboard = \x01", "control characters"},
        {"\xff\xfe\x00garbage", "not a \"key = value\" line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string text = std::string("leaderboard = kept\n") + c.line + "\n";
        const ServiceConfigRead read = ParseServiceConfig(text, "f.conf");
        // An assertion, because the following lines index the first problem.
        ASSERT_EQ(read.problems.size(), 1u);
        EXPECT_NE(read.problems[0].find("f.conf:2: "), std::string::npos) << read.problems[0];
        EXPECT_NE(read.problems[0].find(c.problem), std::string::npos) << read.problems[0];
        // The bad line changed nothing; the good one still applies.
        ServiceConfig expected;
        expected.leaderboard = "kept";
        EXPECT_EQ(read.config, expected);
    }
}

TEST(ServiceConfig, OverridesWinOverTheFileAndBadOnesChangeNothing) {
    ServiceConfigRead read = ParseServiceConfig("store_page = https://file.example\nbanner_advert = file-banner\n", "f");
    // The three overrides are a good one, one without an equals sign, and one whose value fails
    // the same mail check as in the file. The problems come in argument order. The banner keeps
    // its value from the file, while the mail address, which the file never set, keeps the
    // default.
    ApplyServiceOverrides(read, {"store_page=https://flag.example", "banner_advert", "support_mail=not-an-address"});
    EXPECT_EQ(read.config.storePage, "https://flag.example");
    EXPECT_EQ(read.config.bannerAdvert, "file-banner");
    EXPECT_EQ(read.config.supportMail, ServiceConfig{}.supportMail);
    ASSERT_EQ(read.problems.size(), 2u);
    EXPECT_NE(read.problems[0].find("--service banner_advert: not KEY=VALUE"), std::string::npos);
    EXPECT_NE(read.problems[1].find("--service support_mail=not-an-address"), std::string::npos);
}

TEST(ServiceConfig, FilesThatCannotBeReadGiveTheDefaults) {
    const auto dir = std::filesystem::temp_directory_path() / ("hd_service_config_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    // A directory under the name of a configuration file: the path exists but cannot be read as
    // text.
    std::filesystem::create_directories(dir / "a_directory.conf");
    {
        // The content is one long comment of 71,680 bytes, which would parse without complaint, so
        // the problem expected below can only come from the size. Both streams are temporaries,
        // closed at the end of their statements, so the files are complete before they are read.
        std::ofstream(dir / "huge.conf") << std::string(70 * 1024, '#');
        std::ofstream(dir / "good.conf") << "leaderboard = from-file\n";
    }
    // A missing file is the normal case of a player who configured nothing, so it is silent. A
    // path that exists but cannot be used reports one problem.
    const ServiceConfigRead missing = ReadServiceConfig(dir / "missing.conf");
    EXPECT_TRUE(missing.problems.empty());
    EXPECT_EQ(missing.config, ServiceConfig{});
    for (const char* name : {"a_directory.conf", "huge.conf"}) {
        const ServiceConfigRead read = ReadServiceConfig(dir / name);
        ASSERT_EQ(read.problems.size(), 1u) << name;
        EXPECT_NE(read.problems[0].find("the defaults apply"), std::string::npos) << read.problems[0];
        EXPECT_EQ(read.config, ServiceConfig{});
    }
    EXPECT_EQ(ReadServiceConfig(dir / "good.conf").config.leaderboard, "from-file");
    std::filesystem::remove_all(dir);
}

TEST(ServiceConfig, DefaultPathFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied at once, because `setenv` may invalidate the pointer from `getenv`. After this
    // `saved` serves only to tell an unset variable from an empty one.
    const std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/somewhere/config", 1);
    EXPECT_EQ(DefaultServiceConfigPath(), std::filesystem::path("/somewhere/config/handduel/services.conf"));
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(DefaultServiceConfigPath().filename(), "services.conf");
    EXPECT_NE(DefaultServiceConfigPath().string().find(".config/handduel"), std::string::npos);
    // The environment belongs to the whole process, so later tests would otherwise see "relative".
    // A variable that was unset is removed again, not left empty.
    if (saved)
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace hd
