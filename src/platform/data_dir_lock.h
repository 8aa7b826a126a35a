// An exclusive hold on a data directory for the life of the object, so that two copies of
// the game never load and save one profile side by side (the last to save would win and
// the other's results would be lost).
//
// The hold is an flock() on the directory itself: released when the object goes, and by
// the system when the process ends in any way (a crash, kill -9). Nothing in the
// directory can be removed to let a second copy in, and the directory cannot be removed
// while the store's file is in it; one renamed away takes the hold and the profile with
// it. A child made by fork() shares the hold with its parent; it must not take or release it.
#pragma once

#include <filesystem>
#include <string>

namespace hd {

class DataDirLock {
public:
    enum class State {
        Held,    // this process holds the directory
        InUse,   // another process holds it
        Failed,  // the directory cannot be made, opened or locked (see error())
    };

    // Makes the directory when missing and takes the hold without waiting.
    explicit DataDirLock(const std::filesystem::path& dir);
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::Held; }
    // What went wrong, naming the directory: empty while held.
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    State state_ = State::Failed;
    std::string error_;
};

}  // namespace hd
