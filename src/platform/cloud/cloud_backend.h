// The storage behind the cloud database client: a JSON tree addressed by "/"-separated
// paths, kept as one table of nodes (path, value as JSON text, version). A transaction's
// node is stored whole at its path; reading a tree assembles a node and every node below
// it. Each write of a node raises its version by one.
//
// A transaction holds the node for its whole read-change-write (SQLite: BEGIN IMMEDIATE;
// PostgreSQL: a row lock taken by a function on the server), so concurrent writers wait
// for each other instead of losing merges. The changes the game makes are named
// operations (Change): a store that runs them itself (PostgreSQL, where the game's role may
// only call those functions) is sent the name and argument, a store in the client's own
// file runs the C++ handler.
//
// A Backend is synchronous and not thread-safe: one thread uses it at a time (the client's
// worker thread, or a test or benchmark directly). Each Backend is its own connection, so
// many of them, in one process or several, may share one store.
#pragma once

#include <cstdint>
#include <functional>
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

// Receives the node's current value (nullopt: no node yet, or one that cannot be read,
// which the change then replaces) and changes it in place. Returns false to abort
// (nothing is written). It runs once per attempt; an attempt ends without writing only
// when the store reports a serialization failure or deadlock, so it must compute only
// from what it is given and its own captures. Leaving the value absent and returning
// true is refused (nodes are never deleted).
using TransactionHandler = std::function<bool(std::optional<nlohmann::json>& value)>;

// One change of one node.
struct Change {
    // The name of the store-side operation ("merge_lineup", …); empty: a plain change run
    // by `apply` on every store (a role with write access to the tables only).
    std::string operation;
    nlohmann::json argument;   // the operation's input, checked again by the store
    TransactionHandler apply;  // the same change, run in the client by stores without functions
};

struct TransactionReport {
    int attempts = 0;        // times the change was tried
    bool committed = false;  // the change was written
    bool aborted = false;    // the change left the node as it was (no error)
    std::string error;       // why it was neither committed nor aborted; empty otherwise
    std::optional<nlohmann::json> value;  // the node after a commit or abort, when known
};

// The game's own attempt limit: a transaction is tried again only after a serialization
// failure or deadlock (SQLSTATE 40001, 40P01; SQLite busy), each time after a jittered
// backoff (RetryBackoff).
inline constexpr int kDefaultTransactionAttempts = 32;

inline constexpr std::size_t kMaxPathLength = 512;
inline constexpr int kMaxPathSegments = 16;
// The largest stored value, in bytes of JSON text: larger ones are refused on write and
// left out on read (the game's largest node, a full leaderboard, is about 12 KB).
inline constexpr std::size_t kMaxValueBytes = 64 * 1024;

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
    // (NumericKeyOrder). nullopt: nothing readable at or below the path. Read in one
    // snapshot. A node that cannot be read (not JSON, too deep, larger than
    // kMaxValueBytes) or lies more than `maxDepth` segments below `path` is left out and
    // described in `skipped` (when given); it never fails the read.
    virtual std::optional<nlohmann::json> ReadTree(const std::string& path, int maxDepth,
                                                   std::vector<std::string>* skipped) = 0;
    std::optional<nlohmann::json> ReadTree(const std::string& path) { return ReadTree(path, kMaxPathSegments, nullptr); }

    // Runs `change` on the node at `path`, holding the node from read to write; tried up
    // to `maxAttempts` times while the store reports a serialization failure or deadlock.
    // Errors of the store and of the handler are reported, never thrown.
    virtual TransactionReport Transact(const std::string& path, const Change& change,
                                       int maxAttempts = kDefaultTransactionAttempts) = 0;

    // Makes the statement running on another thread give up soon (quitting). Safe to call
    // from any thread while the backend lives; the interrupted call throws or reports.
    virtual void Interrupt() noexcept {}

    // WriteNode: the owner's plain write (tests, tools). Conflict: the node's version is no longer `expectedVersion` (0: the node must not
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

// The wait before attempt `attempt` (1 for the first retry) of a transaction: random in
// [0, min(100 ms, 2 ms × 2^attempt)], so clients that collided spread out.
class RetryBackoff {
public:
    RetryBackoff();
    void Wait(int attempt);

private:
    std::uint64_t state_;
};

// Puts `value`, stored at `relativePath` (segments below the tree's root, "/"-separated,
// empty: the root itself), into `tree`: the assembly ReadTree does, shared by backends.
void PlaceInTree(nlohmann::json& tree, std::string_view relativePath, nlohmann::json value);

}  // namespace hd::cloud
