#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace hd {

namespace {

bool Fail(std::string* error, const std::filesystem::path& file, const std::string& what, int err) {
    if (error) *error = "cannot write " + file.string() + ": " + what + (err ? std::string(": ") + std::strerror(err) : "");
    return false;
}

// Writes everything to `fd`; the errno of the failing write, or 0.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

// Closes `fd`; the errno of the failure, or 0. EINTR counts as closed (Linux).
int Close(int fd) {
    if (::close(fd) == 0 || errno == EINTR) return 0;
    return errno;
}

bool WriteInPlace(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
    int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return Fail(error, file, "cannot open it", errno);
    int err = WriteAll(fd, bytes);
    int closeErr = Close(fd);
    if (err) return Fail(error, file, "write failed", err);
    if (closeErr) return Fail(error, file, "close failed", closeErr);
    return true;
}

// A temporary file of its own beside `file`, open for writing; -1 (errno set) when none
// could be made. A name of its own for each write (process, thread, clock), so that two
// writers never share a temporary file; O_EXCL makes sure of it.
int CreateTemporary(const std::filesystem::path& file, std::filesystem::path& temp) {
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 8; ++attempt) {
        temp = file;
        temp += ".tmp-" + std::to_string(::getpid()) + "-" +
                std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()) % 100000) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

// How `file` is written: through a temporary file (none there yet, or a regular file), in
// place (a device, a pipe, a symbolic link), or not at all (the error set).
enum class Target { Replaced, InPlace, Refused };
Target Look(const std::filesystem::path& file, std::string* error) {
    struct stat st {};
    if (file.empty()) {
        Fail(error, file, "no file name given", 0);
        return Target::Refused;
    }
    if (::lstat(file.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            Fail(error, file, "it is a directory", 0);
            return Target::Refused;
        }
        if (!S_ISREG(st.st_mode)) return Target::InPlace;
    } else if (errno != ENOENT) {
        Fail(error, file, "cannot look at it", errno);
        return Target::Refused;
    }
    return Target::Replaced;
}

}  // namespace

bool CanWriteWholeFile(const std::filesystem::path& file, std::string* error) {
    const Target target = Look(file, error);
    if (target == Target::Refused) return false;
    // Not opened: opening a pipe would wait for its reader, and closing it would end its data.
    if (target == Target::InPlace)
        return ::access(file.c_str(), W_OK) == 0 || Fail(error, file, "cannot open it", errno);
    std::filesystem::path temp;
    const int fd = CreateTemporary(file, temp);
    if (fd < 0) return Fail(error, file, "cannot create " + temp.filename().string(), errno);
    Close(fd);
    ::unlink(temp.c_str());
    return true;
}

bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
    const Target target = Look(file, error);
    if (target == Target::Refused) return false;
    if (target == Target::InPlace) return WriteInPlace(file, bytes, error);

    std::filesystem::path temp;
    int fd = CreateTemporary(file, temp);
    if (fd < 0) return Fail(error, file, "cannot create " + temp.filename().string(), errno);
    int err = WriteAll(fd, bytes);
    std::string what = "write failed";
    if (!err && ::fsync(fd) != 0) {
        err = errno;
        what = "flush to disk failed";
    }
    if (int closeErr = Close(fd); !err && closeErr) {
        err = closeErr;
        what = "close failed";
    }
    if (!err && ::rename(temp.c_str(), file.c_str()) != 0) {
        err = errno;
        what = "cannot rename " + temp.filename().string() + " over it";
    }
    if (err) {
        ::unlink(temp.c_str());
        return Fail(error, file, what, err);
    }
    return true;
}

}  // namespace hd
