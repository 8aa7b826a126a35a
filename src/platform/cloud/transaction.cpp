/*
 * Applies a caller's handler to one node's value. RunTransaction passes the handler and the
 * attempt limit to the backend's Transact, while ApplyChange carries out a single attempt and
 * yields either the value to write or nullopt with the report filled in.
 */
#include "platform/cloud/transaction.h"

#include <exception>

namespace hd::cloud {

TransactionReport RunTransaction(Backend& backend, const std::string& path, const TransactionHandler& handler,
                                 int maxAttempts) {
    return backend.Transact(path, Change{{}, {}, handler}, maxAttempts);
}

std::optional<nlohmann::json> ApplyChange(const Change& change, const std::string& path,
                                          std::optional<nlohmann::json> node, TransactionReport& report) {
    if (!change.apply) {
        report.error = "the change " + change.operation + " of " + path + " has no handler for this store";
        return std::nullopt;
    }
    // The handler edits node in place, so this copy lets an aborted attempt report the stored
    // value instead of a half-made edit.
    const std::optional<nlohmann::json> before = node;
    bool proceed = false;
    try {
        proceed = change.apply(node);
    } catch (const std::exception& e) {
        report.error = "the transaction handler of " + path + " failed: " + e.what();
        return std::nullopt;
    }
    if (!proceed) {
        report.aborted = true;
        report.value = before;
        return std::nullopt;
    }
    if (!node) {
        report.error = "the transaction handler of " + path + " left no value (nodes are never deleted)";
        return std::nullopt;
    }
    return node;
}

}  // namespace hd::cloud
