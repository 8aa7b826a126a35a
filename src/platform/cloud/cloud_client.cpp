#include "platform/cloud/cloud_client.h"

#include <exception>
#include <utility>
#include <vector>


namespace hd::cloud {

struct CloudClient::Request {
    enum class Kind { Read, Transact, Check };
    Kind kind = Kind::Read;
    std::string path;
    int maxDepth = kMaxPathSegments;
    Change change;
    int maxAttempts = kDefaultTransactionAttempts;
    // The continuation of the kind; set on the owner's thread and only ever called or
    // destroyed there (the worker fills in the results).
    std::function<void(ReadResult)> onRead;
    std::function<void(TransactionReport)> onTransact;
    std::function<void(bool, std::string)> onCheck;
    ReadResult read;
    TransactionReport report;
    std::string checkError;
    bool checkAvailable = false;
};

struct CloudClient::Worker {
    Worker(std::string location, BackendOpener open)
        : location(std::move(location)), redacted(RedactedLocation(this->location)), open(std::move(open)) {}

    void Loop();
    void Run(Request& request);
    // The open store, opening it when needed; null with `error` set when it cannot be.
    Backend* Opened(std::string& error);
    void Replace(std::unique_ptr<Backend> next) {
        std::lock_guard lock(backendMu);
        backend = std::move(next);
    }

    const std::string location;
    const std::string redacted;
    const BackendOpener open;
    // The worker's own; the owner only interrupts it, under backendMu.
    std::unique_ptr<Backend> backend;
    std::mutex backendMu;

    std::mutex mu;
    std::condition_variable wake;  // the worker: a request queued, or stop
    std::condition_variable idle;  // WaitForWorker and the destructor: a request completed
    std::deque<std::unique_ptr<Request>> queued;
    std::deque<std::unique_ptr<Request>> completed;
    Request* running = nullptr;
    bool stop = false;
    bool finished = false;  // the worker has left its loop and let go of the store
};

CloudClient::CloudClient(std::string location, BackendOpener open)
    : redactedLocation_(RedactedLocation(location)),
      worker_(std::make_shared<Worker>(std::move(location), std::move(open))) {
    thread_ = std::thread([worker = worker_] { worker->Loop(); });
}

CloudClient::~CloudClient() {
    Worker& w = *worker_;
    std::unique_lock lock(w.mu);
    w.stop = true;
    w.wake.notify_all();
    const bool finished = w.idle.wait_for(lock, kQuitWait, [&] { return w.finished; });
    if (!finished) {
        lock.unlock();
        {
            std::lock_guard backendLock(w.backendMu);
            if (w.backend) w.backend->Interrupt();
        }
        lock.lock();
    }
    // The requests left (dropped, or completed and not delivered) are destroyed here, on
    // the owner's thread, with their continuations uncalled; so is the continuation of
    // one the worker may still be running.
    std::deque<std::unique_ptr<Request>> left;
    left.swap(w.queued);
    for (auto& r : w.completed) left.push_back(std::move(r));
    w.completed.clear();
    std::function<void(ReadResult)> onRead;
    std::function<void(TransactionReport)> onTransact;
    std::function<void(bool, std::string)> onCheck;
    if (w.running) {
        onRead = std::move(w.running->onRead);
        onTransact = std::move(w.running->onTransact);
        onCheck = std::move(w.running->onCheck);
    }
    lock.unlock();
    // A worker that finished is about to return: joined. One still waiting on the store
    // ends on its own later, touching only the state it shares.
    if (finished)
        thread_.join();
    else
        thread_.detach();
}

void CloudClient::Read(std::string path, std::function<void(ReadResult)> continuation, int maxDepth) {
    auto request = std::make_unique<Request>();
    request->kind = Request::Kind::Read;
    request->path = std::move(path);
    request->maxDepth = maxDepth;
    request->onRead = std::move(continuation);
    Submit(std::move(request));
}

void CloudClient::Transact(std::string path, Change change, std::function<void(TransactionReport)> done,
                           int maxAttempts) {
    auto request = std::make_unique<Request>();
    request->kind = Request::Kind::Transact;
    request->path = std::move(path);
    request->change = std::move(change);
    request->onTransact = std::move(done);
    request->maxAttempts = maxAttempts;
    Submit(std::move(request));
}

// Reports whether the store opens and its schema can be prepared. A failure is not remembered: the
// next request tries to open it again.
void CloudClient::CheckDependencies(std::function<void(bool, std::string)> done) {
    auto request = std::make_unique<Request>();
    request->kind = Request::Kind::Check;
    request->onCheck = std::move(done);
    Submit(std::move(request));
}

void CloudClient::Submit(std::unique_ptr<Request> request) {
    {
        std::lock_guard lock(worker_->mu);
        worker_->queued.push_back(std::move(request));
    }
    worker_->wake.notify_one();
}

void CloudClient::DeliverCompleted() {
    std::unique_lock lock(worker_->mu);
    if (worker_->completed.empty()) return;
    // Made only now: an empty deque allocates, and most frames deliver nothing.
    std::deque<std::unique_ptr<Request>> ready;
    ready.swap(worker_->completed);
    lock.unlock();
    // Nothing of the client is touched from here on: a continuation may end its owner.
    for (auto& request : ready) {
        switch (request->kind) {
            case Request::Kind::Read:
                if (request->onRead) request->onRead(std::move(request->read));
                break;
            case Request::Kind::Transact:
                if (request->onTransact) request->onTransact(std::move(request->report));
                break;
            case Request::Kind::Check:
                if (request->onCheck) request->onCheck(request->checkAvailable, std::move(request->checkError));
                break;
        }
    }
}

void CloudClient::WaitForWorker() {
    std::unique_lock lock(worker_->mu);
    worker_->idle.wait(lock, [&] { return worker_->queued.empty() && !worker_->running; });
}

Backend* CloudClient::Worker::Opened(std::string& error) {
    if (backend) return backend.get();
    try {
        std::unique_ptr<Backend> next = open(location);
        if (!next) throw BackendError("no backend for the cloud location " + redacted);
        next->EnsureSchema();
        Replace(std::move(next));
    } catch (const std::exception& e) {
        error = e.what();
    }
    return backend.get();
}

void CloudClient::Worker::Run(Request& request) {
    std::string error;
    Backend* store = Opened(error);
    switch (request.kind) {
        case Request::Kind::Read:
            if (!store) {
                request.read.error = std::move(error);
                break;
            }
            try {
                request.read.value = store->ReadTree(request.path, request.maxDepth, &request.read.skipped);
                request.read.ok = true;
            } catch (const std::exception& e) {
                request.read.error = e.what();
            }
            break;
        case Request::Kind::Transact:
            if (!store) {
                request.report.error = std::move(error);
                break;
            }
            request.report = store->Transact(request.path, request.change, request.maxAttempts);
            break;
        case Request::Kind::Check:
            request.checkAvailable = store != nullptr;
            request.checkError = std::move(error);
            break;
    }
    // A store that failed is opened afresh by the next request (a lost connection, a
    // restarted server). A change the store refused or a handler's failure costs only a
    // reconnect.
    if ((request.kind == Request::Kind::Read && !request.read.ok) ||
        (request.kind == Request::Kind::Transact && !request.report.error.empty()))
        Replace(nullptr);
}

void CloudClient::Worker::Loop() {
    std::unique_lock lock(mu);
    for (;;) {
        wake.wait(lock, [&] { return stop || !queued.empty(); });
        if (stop) break;
        std::unique_ptr<Request> request = std::move(queued.front());
        queued.pop_front();
        running = request.get();
        lock.unlock();
        Run(*request);
        lock.lock();
        running = nullptr;
        completed.push_back(std::move(request));
        idle.notify_all();
    }
    // Stopping: the queued transactions are written, one by one, while the owner waits;
    // each taken out of the queue while it runs.
    while (!queued.empty()) {
        std::unique_ptr<Request> request = std::move(queued.front());
        queued.pop_front();
        if (request->kind != Request::Kind::Transact) {
            completed.push_back(std::move(request));
            continue;
        }
        running = request.get();
        lock.unlock();
        std::string error;
        Backend* store = Opened(error);
        if (store) request->report = store->Transact(request->path, request->change, request->maxAttempts);
        if (store && !request->report.error.empty()) Replace(nullptr);
        lock.lock();
        running = nullptr;
        completed.push_back(std::move(request));
        if (!store) break;  // the store cannot be opened: the rest are dropped
    }
    lock.unlock();
    Replace(nullptr);
    lock.lock();
    finished = true;
    idle.notify_all();
}

}  // namespace hd::cloud
