// Transactions over one node of a Backend, run by the C++ handler alone: the plain form of
// Backend::Transact, for tests and tools whose role may write the tables.
#pragma once

#include <string>

#include "platform/cloud/cloud_backend.h"

namespace hd::cloud {

// Runs `handler` on the node at `path` (Backend::Transact with a Change of no operation).
TransactionReport RunTransaction(Backend& backend, const std::string& path, const TransactionHandler& handler,
                                 int maxAttempts = kDefaultTransactionAttempts);

// One attempt's part in the client, shared by the backends: runs `apply` on `node` (the
// stored value, nullopt when absent or unreadable). Returns the value to write, or
// nullopt with `report` saying why nothing is (aborted, or an error).
std::optional<nlohmann::json> ApplyChange(const Change& change, const std::string& path,
                                          std::optional<nlohmann::json> node, TransactionReport& report);

}  // namespace hd::cloud
