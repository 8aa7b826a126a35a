/*
 * Checks a link, starts the handler process for it and hands the process id to a thread that reaps
 * it.
 */
#include "platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace hd {

bool IsOpenableUrl(std::string_view url) {
    if (!(url.starts_with("mailto:") || url.starts_with("https://") || url.starts_with("http://"))) return false;
    // Spaces, control bytes and non-ASCII bytes are refused; the scheme test above is
    // case-sensitive.
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

UrlOpener::~UrlOpener() { WaitAll(); }

void UrlOpener::WaitAll() {
    for (std::thread& t : waiters_)
        if (t.joinable()) t.join();
    waiters_.clear();
}

bool UrlOpener::Open(std::string_view url, std::string* why) {
    if (!IsOpenableUrl(url)) {
        if (why) *why = "not a link the game opens";
        return false;
    }
    std::string link(url);
    std::vector<char*> argv{program_.data(), link.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number instead of setting errno, hence strerror(rc) below.
    const int rc = posix_spawnp(&pid, program_.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        if (why) *why = program_ + ": " + std::strerror(rc);
        return false;
    }
    waiters_.emplace_back([pid] {
        int status = 0;
        // A signal can interrupt waitpid before the child exits; EINTR means wait again.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    });
    return true;
}

}  // namespace hd
