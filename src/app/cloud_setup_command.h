// `handduel cloud-setup URL`: lays out a PostgreSQL cloud store for the game, run once by
// the store's owner (platform/cloud/postgres_setup.h): the tables, the functions the game
// calls, with the game's own limits, and the role "handduel_game". `--print-sql` prints
// the SQL instead, for an install script or a review.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/cloud/postgres_setup.h"

namespace hd {

// The game's limits as the store's functions enforce them.
cloud::StoreRules GameStoreRules();

int RunCloudSetupCommand(const std::string& location, bool printSql, std::ostream& out, std::ostream& err);

}  // namespace hd
