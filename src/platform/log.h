// The one sink for diagnostic lines. Keeps the most recent lines for tests and
// optionally echoes them to stderr.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace hd {

class Log {
public:
    explicit Log(std::size_t keep = 2000) : keep_(keep) {}

    void Write(std::string_view line);
    void Error(std::string_view line);

    void SetEcho(bool echo) { echo_ = echo; }
    const std::deque<std::string>& Lines() const { return lines_; }
    bool Contains(std::string_view fragment) const;
    void Clear() { lines_.clear(); }
    // Error lines written so far, including those no longer kept.
    std::size_t errors() const { return errors_; }

private:
    std::deque<std::string> lines_;
    std::size_t keep_;
    bool echo_ = false;
    std::size_t errors_ = 0;
};

}  // namespace hd
