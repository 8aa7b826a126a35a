// Writing a whole file so that a failure is seen and loses nothing.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace hd {

// Writes `bytes` as the whole content of `file`. A regular file (or a new one) is written
// to a temporary file beside it, flushed to disk and renamed over it, so a failed write
// leaves the old file as it was and no partial file behind. Anything else that already
// exists there (a device, a pipe, a symbolic link) is written in place, never replaced.
// Every write, flush and close is checked: false with a message naming the file when any
// of them fails.
bool WriteWholeFile(const std::filesystem::path& file, std::string_view bytes, std::string* error);

// Whether WriteWholeFile could write `file` now, found out before long work whose result
// goes there: not a directory, and a temporary file can be made (and is removed again)
// beside it. Leaves nothing behind; false with a message naming the file when not.
bool CanWriteWholeFile(const std::filesystem::path& file, std::string* error);

}  // namespace hd
