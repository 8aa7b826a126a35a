// The cloud database client: one-time reads of a path's tree and transactions on a node,
// run on a worker thread of its own, with their continuations delivered on the owner's
// thread by DeliverCompleted (once per frame). No continuation runs anywhere else, nor
// after the client is destroyed.
//
// The store is opened (and its tables laid out) on the worker at the first request; a
// request that meets a failed store completes with the error, and the next one opens the
// store again, so a server that comes back is used again. One client is one connection,
// reused by every request.
//
// Transaction handlers run on the worker thread: they must compute only from the value
// they are given and what they captured by value. Continuations run on the owner's thread
// and may touch the game, but must check that the objects they reach still live
// (WeakRef): a continuation runs a frame or more after the request.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/cloud/cloud_backend.h"

namespace hd::cloud {

struct ReadResult {
    bool ok = false;                      // false: the store failed (error says why)
    std::optional<nlohmann::json> value;  // the tree at the path; nullopt: nothing there
    std::string error;
    std::vector<std::string> skipped;     // nodes left out of the tree, and why (for the log)
};

// How long quitting waits for the worker to write the transactions still queued.
inline constexpr std::chrono::milliseconds kQuitWait{1000};

// Opens a backend for a location (OpenBackend; tests substitute their own).
using BackendOpener = std::function<std::unique_ptr<Backend>(const std::string& location)>;

class CloudClient {
public:
    explicit CloudClient(std::string location, BackendOpener open = OpenBackend);
    // Stops the worker after the request it is running. Transactions still queued are
    // written first (a player's last turn is not lost by quitting) on the open store,
    // for at most kQuitWait; then the running statement is interrupted and the worker is
    // left to end on its own (it touches nothing of the client). Queued reads and checks
    // are dropped. No continuation runs.
    ~CloudClient();
    CloudClient(const CloudClient&) = delete;
    CloudClient& operator=(const CloudClient&) = delete;

    // The location with credentials blanked out, for log lines.
    const std::string& redactedLocation() const { return redactedLocation_; }

    // Reads the tree at `path` down to `maxDepth` segments below it (Backend::ReadTree).
    void Read(std::string path, std::function<void(ReadResult)> continuation, int maxDepth = kMaxPathSegments);
    // Runs `change` on the node at `path` (Backend::Transact); `done` (may be empty)
    // receives the report.
    void Transact(std::string path, Change change, std::function<void(TransactionReport)> done = {},
                  int maxAttempts = kDefaultTransactionAttempts);
    // A change without a store-side operation (a role that may write the tables).
    void Transact(std::string path, TransactionHandler handler, std::function<void(TransactionReport)> done = {},
                  int maxAttempts = kDefaultTransactionAttempts) {
        Transact(std::move(path), Change{{}, {}, std::move(handler)}, std::move(done), maxAttempts);
    }
    // Opens the store and lays out its tables: `done(true, "")` when it can be used,
    // `done(false, why)` when not.
    void CheckDependencies(std::function<void(bool available, std::string why)> done);

    // Runs, on the calling thread, the continuations of every request completed so far,
    // in the order the requests were made. Call it from the owner's thread only.
    void DeliverCompleted();

    // Blocks until every request made so far has completed (its continuation is then
    // ready for DeliverCompleted). For tests and command-line tools: never call it on the
    // game's main thread.
    void WaitForWorker();

private:
    struct Request;
    struct Worker;  // what the worker thread uses; shared, so it may outlive the client

    void Submit(std::unique_ptr<Request> request);

    const std::string redactedLocation_;
    std::shared_ptr<Worker> worker_;
    std::thread thread_;  // last: started once the worker's state is made
};

}  // namespace hd::cloud
