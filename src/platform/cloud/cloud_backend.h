// The storage behind the cloud database client: a JSON tree addressed by "/"-separated
// paths, kept as one table of nodes (path, value as JSON text, version). A transaction's
// node is stored whole at its path; reading a tree assembles a node and every node below
// it. Each write of a node raises its version by one, so a writer that read version v can
// tell whether anyone wrote in between (optimistic transactions, transaction.h).
//
// A Backend is synchronous and not thread-safe: one thread uses it at a time (the client's
// worker thread, or a test or benchmark directly). Each Backend is its own connection, so
// many of them, in one process or several, may share one store.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace hd::cloud {

// A failure of the store (cannot open, not a database, disk full, connection lost, a
// malformed path). The message says what failed and never holds credentials.
class BackendError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StoredNode {
    std::optional<nlohmann::json> value;  // absent: no node at the path
    std::int64_t version = 0;             // 0: absent; a stored node has version 1 or more
};

class Backend {
public:
    virtual ~Backend() = default;

    // Creates the tables on first use, or migrates an older layout (the store keeps its
    // layout version in a table of its own). Refuses a store of a newer layout.
    virtual void EnsureSchema() = 0;

    // The value stored at exactly `path` and its version.
    virtual StoredNode ReadNode(const std::string& path) = 0;

    // The node at `path` and every node below it, assembled into one tree: the node
    // "a/b/c" appears as member "c" of member "b" of the tree of "a". A node stored below
    // replaces whatever member the nodes above hold at its place. Objects keep the JSON
    // library's key order (by bytes: "10" before "2"); callers wanting numeric order sort
    // (NumericKeyOrder). nullopt: nothing at or below the path. Read in one snapshot.
    virtual std::optional<nlohmann::json> ReadTree(const std::string& path) = 0;

    // Conflict: the node's version is no longer `expectedVersion` (0: the node must not
    // exist yet), or the store refused the write as a serialization failure; nothing was
    // written and the caller reads again.
    enum class WriteResult { Written, Conflict };
    virtual WriteResult WriteNode(const std::string& path, const nlohmann::json& value,
                                  std::int64_t expectedVersion) = 0;
};

// Opens the store named by `location`:
//   sqlite:PATH                     a SQLite file (created when missing; its folder must exist)
//   postgresql://… or postgres://…  a PostgreSQL server (libpq connection URI)
// Throws BackendError for an unknown or malformed location, or when the store cannot be
// opened. Does not create the tables (EnsureSchema).
std::unique_ptr<Backend> OpenBackend(const std::string& location);

// The location with any password, user name and query string (which may hold a password)
// blanked out, fit for a log line or a message: "postgresql://***@host:5432/db".
std::string RedactedLocation(std::string_view location);

// Throws BackendError unless `path` is one to kMaxPathSegments non-empty segments joined by
// "/", at most kMaxPathLength bytes, with no control characters. Every backend checks the
// paths it is given.
inline constexpr std::size_t kMaxPathLength = 512;
inline constexpr int kMaxPathSegments = 16;
void CheckPath(std::string_view path);

// The member names of an object in ascending numeric order where they are whole numbers
// ("2" before "10"), followed by the other names in byte order. Empty for a non-object.
std::vector<std::string> NumericKeyOrder(const nlohmann::json& object);

// The deepest nesting of arrays and objects a stored value may have: what is read is
// outside input, and deeper values are refused before anything walks them.
inline constexpr int kMaxValueDepth = 64;

// The JSON text of a stored value, checked: BackendError naming `path` when it is not
// JSON or nested deeper than kMaxValueDepth. Shared by the backends.
nlohmann::json ParseStoredValue(std::string_view text, const std::string& path);
// The text a value is stored as; BackendError when it cannot be (a string that is not
// UTF-8, nesting deeper than kMaxValueDepth).
std::string StoredText(const nlohmann::json& value, const std::string& path);

// Puts `value`, stored at `relativePath` (segments below the tree's root, "/"-separated,
// empty: the root itself), into `tree`: the assembly ReadTree does, shared by backends.
void PlaceInTree(nlohmann::json& tree, std::string_view relativePath, nlohmann::json value);

}  // namespace hd::cloud
