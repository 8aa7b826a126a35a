// Links handed to the desktop's handler: only the kinds the game opens, as one argument
// that no shell reads, and a handler that cannot be started reported as such.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/url_opener.h"

namespace hd {
namespace {

TEST(UrlOpener, OnlyMailAndWebLinksOfPrintableAscii) {
    const std::pair<const char*, bool> cases[] = {
        {"mailto:help@a.example?subject=Hi%20there&body=x", true},
        {"https://a.example/store?id=1", true},
        {"http://a.example", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://a.example", false},
        {"https://a.example/a b", false},
        {"https://a.example/\n", false},
        {"https://a.example/\xEB\xAC\xB8", false},
        {"", false},
    };
    for (const auto& [url, ok] : cases) EXPECT_EQ(IsOpenableUrl(url), ok) << url;
}

TEST(UrlOpener, TheLinkIsOneArgumentThatNoShellReads) {
    // The process id keeps concurrent runs apart; the removal clears leftovers, since an old "ran"
    // file would fail the test.
    const auto dir = std::filesystem::temp_directory_path() / ("hd_url_opener_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto handler = dir / "handler";
    const auto out = dir / "args";
    {
        // The inner scope closes the script before it is started: Linux refuses to execute a file
        // that is still open for writing.
        std::ofstream script(handler);
        // Writes the argument count, then the first argument, so a link split into several
        // arguments would change the first line.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out.string() << "'\n";
    }
    chmod(handler.c_str(), 0755);
    // What a shell would run as a second command.
    const std::string url = "https://a.example/;touch${IFS}" + (dir / "ran").string() + ";$(touch${IFS}" +
                            (dir / "ran2").string() + ")";
    {
        UrlOpener opener(handler.string());
        std::string why;
        ASSERT_TRUE(opener.Open(url, &why)) << why;
    }  // waits for the handler
    // Read only after the opener's scope has ended; earlier, the handler might still be writing.
    std::ifstream in(out);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1\n" + url + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
    EXPECT_FALSE(std::filesystem::exists(dir / "ran2"));
    std::filesystem::remove_all(dir);
}

TEST(UrlOpener, RefusedLinksAndMissingHandlersAreReported) {
    UrlOpener missing("handduel-no-such-link-handler");
    std::string why;
    EXPECT_FALSE(missing.Open("https://a.example", &why));
    EXPECT_NE(why.find("handduel-no-such-link-handler"), std::string::npos) << why;
    // The command "true" succeeds whatever its argument, so the refusal below can only come from
    // the check of the link.
    UrlOpener opener("true");
    EXPECT_FALSE(opener.Open("file:///etc/passwd", &why));
    EXPECT_EQ(why, "not a link the game opens");
    EXPECT_TRUE(opener.Open("mailto:a@b.example", &why));
    opener.WaitAll();
}

}  // namespace
}  // namespace hd
