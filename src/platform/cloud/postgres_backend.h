// The shared backend: the node table on a PostgreSQL server, through libpq. The SQL keeps
// to what PostgreSQL-compatible distributed engines also accept (no extensions, no advisory
// locks, values as text), and a serialization failure or deadlock those engines report
// under contention counts as a version conflict, so transactions retry it.
//
// Tables (created by EnsureSchema when missing, by a role allowed to create them):
//   handduel_schema (id = 1, version): the layout version, for later migrations;
//   handduel_nodes (path, value, version): the nodes; paths compare byte by byte
//   (COLLATE "C"), so a subtree is one range of the primary key whatever the database's
//   collation.
// A game role needs only SELECT, INSERT and UPDATE on handduel_nodes and SELECT on
// handduel_schema once the tables exist (README).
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
