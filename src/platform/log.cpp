/*
 * Keeps a bounded queue of lines: Write drops the oldest at the limit, and Error counts its line
 * before passing it on with a prefix.
 */
#include "platform/log.h"

#include <cstdio>

namespace hd {

void Log::Write(std::string_view line) {
    if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    // With a limit of 0 the queue stays empty, and pop_front on it would be undefined.
    if (keep_ == 0) return;
    if (lines_.size() >= keep_) lines_.pop_front();
    lines_.emplace_back(line);
}

void Log::Error(std::string_view line) {
    ++errors_;
    std::string s = "error: ";
    s += line;
    Write(s);
}

bool Log::Contains(std::string_view fragment) const {
    for (const auto& l : lines_)
        if (l.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace hd
