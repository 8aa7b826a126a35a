// Opens links with the desktop's handler (xdg-open), started with posix_spawnp and its
// argument vector: the link is one argument, never read by a shell. The call returns
// at once; a thread of the opener waits for the handler to exit, so no child is left
// behind, and the opener's destructor waits for those threads.
#pragma once

#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace hd {

class UrlOpener {
public:
    // `program` is looked up in PATH (xdg-open by default; tests pass another).
    explicit UrlOpener(std::string program = "xdg-open") : program_(std::move(program)) {}
    ~UrlOpener();
    UrlOpener(const UrlOpener&) = delete;
    UrlOpener& operator=(const UrlOpener&) = delete;

    // Starts the handler on `url`. False, with the reason in `why`, when the link is not
    // one the game opens (IsOpenableUrl) or the handler cannot be started (a handler that
    // starts and then fails is not seen).
    bool Open(std::string_view url, std::string* why = nullptr);

    // Waits for every handler started so far to exit.
    void WaitAll();

private:
    std::string program_;
    std::vector<std::thread> waiters_;
};

// A link the game opens: mailto:, http:// or https://, one line of printable ASCII
// (the game escapes everything else before), and not starting with '-', so that no
// handler can read it as an option.
bool IsOpenableUrl(std::string_view url);

}  // namespace hd
