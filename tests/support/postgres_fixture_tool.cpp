// handduel_test_postgres start|stop STATE_FILE: the CTest fixture around the tests that
// need a PostgreSQL server. "start" stops what a killed earlier run left behind (its state
// file), starts a new throwaway server and writes its state file; "stop" stops the server
// the file names, removes its folder and the file. Both exit non-zero with the reason on
// stderr, so the dependent tests are reported as not run rather than passing.
#include <cstring>
#include <filesystem>
#include <iostream>

#include "support/postgres_server.h"

namespace {

void StopRecorded(const std::filesystem::path& stateFile) {
    if (!std::filesystem::exists(stateFile)) return;
    auto server = hd::test::PostgresServer::Attach(stateFile);
    server.TakeOwnership();  // stopped and removed when it goes out of scope
    std::filesystem::remove(stateFile);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "start") != 0 && std::strcmp(argv[1], "stop") != 0)) {
        std::cerr << "usage: handduel_test_postgres start|stop STATE_FILE\n";
        return 2;
    }
    const std::filesystem::path stateFile = argv[2];
    try {
        StopRecorded(stateFile);
        if (std::strcmp(argv[1], "start") == 0) {
            hd::test::PostgresServer server;
            server.SaveState(stateFile);
            std::cout << "test PostgreSQL server on " << server.folder().string() << " port " << server.port() << "\n";
            server.Detach();  // left running for the tests; "stop" ends it
        }
    } catch (const std::exception& e) {
        std::cerr << "handduel_test_postgres " << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
