// Optimistic transactions over one node of a Backend: read the value and its version, let
// the handler change the value, write it only if the version is still the one read;
// otherwise run the handler again on the fresh value, a bounded number of times.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/cloud/cloud_backend.h"

namespace hd::cloud {

// Receives the node's current value (nullopt: no node yet) and changes it in place.
// Returns false to abort (nothing is written). May run more than once for one
// transaction, each time on the freshest value, so it must compute only from what it is
// given and its own captures. Leaving the value absent and returning true is refused
// (nodes are never deleted).
using TransactionHandler = std::function<bool(std::optional<nlohmann::json>& value)>;

struct TransactionReport {
    int attempts = 0;        // times the handler ran
    bool committed = false;  // the handler's value was written
    bool aborted = false;    // the handler returned false: nothing written, no error
    std::string error;       // why it was neither committed nor aborted; empty otherwise
};

inline constexpr int kDefaultTransactionAttempts = 32;

// Runs the transaction on `path`. Errors of the store, of the handler (an exception) and
// giving up after `maxAttempts` conflicts are reported, never thrown.
TransactionReport RunTransaction(Backend& backend, const std::string& path, const TransactionHandler& handler,
                                 int maxAttempts = kDefaultTransactionAttempts);

}  // namespace hd::cloud
