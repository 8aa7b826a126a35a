// The embedded backend: the node table in one SQLite file. WAL mode and a busy timeout
// let many connections, in one process or several, share the file.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/cloud/cloud_backend.h"

namespace hd::cloud {

// Opens (creating when missing) the file; its folder must exist. Throws BackendError.
std::unique_ptr<Backend> OpenSqliteBackend(const std::filesystem::path& file);

}  // namespace hd::cloud
