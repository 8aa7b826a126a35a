// The shared backend: the node table on a PostgreSQL server, through libpq. The SQL keeps
// to what PostgreSQL-compatible distributed engines also accept (no extensions, no advisory
// locks, values as text, a path key ordered byte by byte), and a serialization failure or
// deadlock those engines report under contention is tried again after a jittered backoff.
//
// The store's owner lays it out once (postgres_setup.h); the game's role then only calls
// its functions: the changes the game makes (Backend::Transact with a named operation) run
// on the server in one round trip, under the node's row lock; reads go through
// handduel_read_tree. ReadNode, WriteNode and changes without an operation name need a role
// that may use the tables (the owner: tests and tools).
//
// Every connection carries statement (5 s), lock (2 s) and idle-transaction (10 s)
// timeouts unless the location sets its own "options". A location naming several hosts
// (postgresql://a,b/db?target_session_attrs=read-write) writes where libpq finds a primary
// and reads from a standby when one answers (target_session_attrs=prefer-standby).
#pragma once

#include <memory>
#include <string>

#include "platform/cloud/cloud_backend.h"

namespace hd::cloud {

// Connects to the server of a libpq URI ("postgresql://…" or "postgres://…"). Throws
// BackendError, whose message names the location without its credentials. A connection
// lost later is made again on the next call; the call that found it lost throws.
std::unique_ptr<Backend> OpenPostgresBackend(const std::string& location);

}  // namespace hd::cloud
