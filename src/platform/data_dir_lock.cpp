#include "platform/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace hd {

DataDirLock::DataDirLock(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error_ = "cannot make the data directory " + dir.string() + ": " + ec.message();
        return;
    }
    // Close-on-exec: a program started from here must not keep the directory held.
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = "cannot open the data directory " + dir.string() + ": " + std::strerror(errno);
        return;
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        state_ = State::Held;
        return;
    }
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK) {
        state_ = State::InUse;
        error_ = "the profile in " + dir.string() + " is in use by another copy of Hand Duel";
    } else {
        error_ = "cannot lock the data directory " + dir.string() + ": " + std::strerror(err);
    }
}

DataDirLock::~DataDirLock() {
    // Closing releases the hold (once no forked child shares the descriptor any more);
    // an explicit unlock would also release it under a child still at work.
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace hd
