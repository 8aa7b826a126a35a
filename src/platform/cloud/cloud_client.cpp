#include "platform/cloud/cloud_client.h"

#include <exception>
#include <utility>
#include <vector>

namespace hd::cloud {

struct CloudClient::Request {
    enum class Kind { Read, Transact, Check };
    Kind kind = Kind::Read;
    std::string path;
    TransactionHandler handler;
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

CloudClient::CloudClient(std::string location, BackendOpener open)
    : location_(std::move(location)), redactedLocation_(RedactedLocation(location_)), open_(std::move(open)) {
    worker_ = std::thread([this] { WorkerLoop(); });
}

CloudClient::~CloudClient() {
    {
        std::lock_guard lock(mu_);
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
    // The requests left (dropped, or completed and not delivered) are destroyed here, on
    // the owner's thread, with their continuations uncalled.
}

void CloudClient::Read(std::string path, std::function<void(ReadResult)> continuation) {
    auto request = std::make_unique<Request>();
    request->kind = Request::Kind::Read;
    request->path = std::move(path);
    request->onRead = std::move(continuation);
    Submit(std::move(request));
}

void CloudClient::Transact(std::string path, TransactionHandler handler, std::function<void(TransactionReport)> done,
                           int maxAttempts) {
    auto request = std::make_unique<Request>();
    request->kind = Request::Kind::Transact;
    request->path = std::move(path);
    request->handler = std::move(handler);
    request->onTransact = std::move(done);
    request->maxAttempts = maxAttempts;
    Submit(std::move(request));
}

void CloudClient::CheckDependencies(std::function<void(bool, std::string)> done) {
    auto request = std::make_unique<Request>();
    request->kind = Request::Kind::Check;
    request->onCheck = std::move(done);
    Submit(std::move(request));
}

void CloudClient::Submit(std::unique_ptr<Request> request) {
    {
        std::lock_guard lock(mu_);
        queued_.push_back(std::move(request));
    }
    wake_.notify_one();
}

void CloudClient::DeliverCompleted() {
    std::unique_lock lock(mu_);
    if (completed_.empty()) return;
    // Made only now: an empty deque allocates, and most frames deliver nothing.
    std::deque<std::unique_ptr<Request>> ready;
    ready.swap(completed_);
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
    std::unique_lock lock(mu_);
    idle_.wait(lock, [&] { return queued_.empty() && running_ == 0; });
}

Backend* CloudClient::OpenedBackend(std::string& error) {
    if (backend_) return backend_.get();
    try {
        std::unique_ptr<Backend> backend = open_(location_);
        if (!backend) throw BackendError("no backend for the cloud location " + redactedLocation_);
        backend->EnsureSchema();
        backend_ = std::move(backend);
    } catch (const std::exception& e) {
        error = e.what();
    }
    return backend_.get();
}

void CloudClient::Run(Request& request) {
    std::string error;
    Backend* backend = OpenedBackend(error);
    switch (request.kind) {
        case Request::Kind::Read:
            if (!backend) {
                request.read.error = std::move(error);
                break;
            }
            try {
                request.read.value = backend->ReadTree(request.path);
                request.read.ok = true;
            } catch (const std::exception& e) {
                request.read.error = e.what();
            }
            break;
        case Request::Kind::Transact:
            if (!backend) {
                request.report.error = std::move(error);
                break;
            }
            request.report = RunTransaction(*backend, request.path, request.handler, request.maxAttempts);
            break;
        case Request::Kind::Check:
            request.checkAvailable = backend != nullptr;
            request.checkError = std::move(error);
            break;
    }
    // A store that failed is opened afresh by the next request (a lost connection, a
    // restarted server); a conflict or a handler's failure costs only a reconnect.
    if ((request.kind == Request::Kind::Read && !request.read.ok) ||
        (request.kind == Request::Kind::Transact && !request.report.error.empty()))
        backend_.reset();
}

void CloudClient::WorkerLoop() {
    std::unique_lock lock(mu_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !queued_.empty(); });
        if (stop_) break;
        std::unique_ptr<Request> request = std::move(queued_.front());
        queued_.pop_front();
        ++running_;
        lock.unlock();
        Run(*request);
        lock.lock();
        --running_;
        completed_.push_back(std::move(request));
        idle_.notify_all();
    }
    // Stopping: the queued transactions are written, while the store answers; the
    // requests stay in the queue, to be destroyed by the owner.
    std::vector<Request*> writes;
    for (auto& request : queued_)
        if (request->kind == Request::Kind::Transact) writes.push_back(request.get());
    lock.unlock();
    for (Request* request : writes) {
        std::string error;
        if (!OpenedBackend(error)) break;
        request->report = RunTransaction(*backend_, request->path, request->handler, request->maxAttempts);
        if (!request->report.error.empty()) backend_.reset();
    }
    backend_.reset();
}

}  // namespace hd::cloud
