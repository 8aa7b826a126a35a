/*
 * Runs a read, compute and conditional write cycle on one node, starting again from a fresh read
 * whenever the write reports a conflict. The handler may therefore run several times, and its
 * exceptions and the backend's errors end up in the report.
 */
#include "platform/cloud/transaction.h"

#include <exception>

namespace hd::cloud {

TransactionReport RunTransaction(Backend& backend, const std::string& path, const TransactionHandler& handler,
                                 int maxAttempts) {
    TransactionReport report;
    try {
        // With a limit of zero or less nothing is read, and the report gives up after 0 attempts.
        while (report.attempts < maxAttempts) {
            const StoredNode node = backend.ReadNode(path);
            // The handler edits a copy made anew on each attempt, so edits from a conflicting
            // attempt are not carried over.
            std::optional<nlohmann::json> value = node.value;
            ++report.attempts;
            bool proceed = false;
            try {
                proceed = handler(value);
            } catch (const std::exception& e) {
                report.error = "the transaction handler of " + path + " failed: " + e.what();
                return report;
            }
            if (!proceed) {
                report.aborted = true;
                return report;
            }
            if (!value) {
                report.error = "the transaction handler of " + path + " left no value (nodes are never deleted)";
                return report;
            }
            if (backend.WriteNode(path, *value, node.version) == Backend::WriteResult::Written) {
                report.committed = true;
                return report;
            }
        }
        report.error = "the transaction on " + path + " gave up after " + std::to_string(report.attempts) +
                       " attempts: the node kept changing under it";
    } catch (const BackendError& e) {
        report.error = e.what();
    }
    return report;
}

}  // namespace hd::cloud
