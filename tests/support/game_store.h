// The game's PostgreSQL store for tests: laid out by its owner as `handduel cloud-setup`
// does, once per location and test process.
#pragma once

#include <string>

namespace hd::test {

// Runs the game's setup on the store of `location` (an owner's location) unless this
// process did already. Throws cloud::BackendError.
void SetUpGameStore(const std::string& location);

// Runs `sql` as the owner on `database` of the shared server; the server's complaint,
// empty on success.
std::string OwnerSql(const std::string& sql, const std::string& database = "handduel");

// The location of `database` on the shared server as `user` with `password` (the owner
// when empty).
std::string DatabaseLocation(const std::string& database, const std::string& user = {},
                             const std::string& password = {});

// A new database on the shared server, laid out for the game (unless `setUp` is false);
// its owner's location.
std::string FreshGameDatabase(const std::string& name, bool setUp = true);

}  // namespace hd::test
