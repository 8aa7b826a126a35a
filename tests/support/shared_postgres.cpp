// The PostgreSQL server of a test run: the CTest fixture's (HANDDUEL_TEST_POSTGRES names
// its state file), else one started on first use and stopped when the tests end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "support/postgres_server.h"

namespace hd::test {

namespace {

class SharedPostgresEnvironment : public ::testing::Environment {
public:
    PostgresServer& Get() {
        if (!server_) {
            if (const char* state = std::getenv("HANDDUEL_TEST_POSTGRES"); state && *state)
                server_ = std::make_unique<PostgresServer>(PostgresServer::Attach(state));
            else
                server_ = std::make_unique<PostgresServer>();
        }
        // A fault test that failed half-way may have left it stopped.
        if (!server_->running()) server_->StartServer();
        return *server_;
    }
    void TearDown() override { server_.reset(); }

private:
    std::unique_ptr<PostgresServer> server_;
};

// Owned by GoogleTest, which tears it down after the last test.
SharedPostgresEnvironment* const environment =
    static_cast<SharedPostgresEnvironment*>(::testing::AddGlobalTestEnvironment(new SharedPostgresEnvironment));

}  // namespace

PostgresServer& SharedPostgres() { return environment->Get(); }

}  // namespace hd::test
