/*
 * Runs a PgBouncer daemon between test clients and a PostgresServer. The constructor makes a
 * folder, picks a port number, writes the user list and configuration there, starts the program
 * through the server's RunProgram and waits for its socket. Location then points clients at that
 * socket. Stop, called by the destructor and after a failed start, ends the process named in the
 * pid file and deletes the folder.
 */
#include "support/pgbouncer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace hd::test {

namespace fs = std::filesystem;

namespace {

// Binding to port 0 on loopback makes the kernel pick an unused port, which getsockname reads
// back. Only the number is wanted: it becomes part of the socket's file name.
int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = -1;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    if (fd >= 0) ::close(fd);
    if (port <= 0) throw PostgresServerError("cannot find a free port number for PgBouncer");
    return port;
}

std::string Tail(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    // A 5000-byte log yields its bytes from 3000 on; a missing file yields an empty string.
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

}  // namespace

fs::path FindPgBouncer() {
    for (const char* candidate : {"/usr/sbin/pgbouncer", "/usr/bin/pgbouncer"})
        if (::access(candidate, X_OK) == 0) return candidate;
    return {};
}

PgBouncer::PgBouncer(const PostgresServer& server, const PgBouncerOptions& options)
    : server_(server), options_(options) {
    const fs::path program = FindPgBouncer();
    if (program.empty()) throw PostgresServerError("pgbouncer is not installed (scripts/install-deps installs it)");
    char pattern[] = "/tmp/handduel-pgb-XXXXXX";
    if (!::mkdtemp(pattern)) throw PostgresServerError(std::string("cannot create a folder under /tmp: ") + std::strerror(errno));
    folder_ = pattern;
    port_ = FreePort();
    // Does nothing when runUid is -1. Otherwise PgBouncer runs as that user, who could not enter
    // the 0700 folder from mkdtemp or read the 0600 user list if root kept them.
    auto own = [&](const fs::path& path) {
        if (server.runUid() >= 0)
            (void)::chown(path.c_str(), static_cast<uid_t>(server.runUid()), static_cast<gid_t>(server.runGid()));
    };
    own(folder_);
    {
        std::ofstream users(folder_ / "users.txt");
        users << '"' << options.user << "\" \"" << options.password << "\"\n";
    }
    ::chmod((folder_ / "users.txt").c_str(), 0600);
    own(folder_ / "users.txt");
    {
        std::ofstream ini(folder_ / "pgbouncer.ini");
        ini << "[databases]\n"
            << options.database << " = host=" << server.folder().string() << " port=" << server.port()
            << " dbname=" << options.database << "\n"
            << "[pgbouncer]\n"
            << "listen_addr =\n"
            << "listen_port = " << port_ << "\n"
            << "unix_socket_dir = " << folder_.string() << "\n"
            << "auth_type = scram-sha-256\n"
            << "auth_file = " << (folder_ / "users.txt").string() << "\n"
            << "pool_mode = transaction\n"
            << "default_pool_size = " << options.poolSize << "\n"
            << "max_db_connections = " << options.poolSize << "\n"
            << "max_client_conn = " << options.maxClients << "\n"
            // Every client may connect at the same moment.
            << "listen_backlog = " << options.maxClients << "\n"
            // The game's connections ask for their time limits in the startup packet; the
            // role's own settings carry them behind a pooler (docs/DEPLOY.md).
            << "ignore_startup_parameters = options\n"
            << "pidfile = " << (folder_ / "pgbouncer.pid").string() << "\n"
            << "logfile = " << (folder_ / "pgbouncer.log").string() << "\n";
    }
    own(folder_ / "pgbouncer.ini");
    // With -d PgBouncer moves to the background, so the status is that of the launch and the
    // socket may appear only later.
    const int status = server.RunProgram(program.string(), {"-d", (folder_ / "pgbouncer.ini").string()},
                                         folder_ / "start.out");
    const fs::path socket = folder_ / (".s.PGSQL." + std::to_string(port_));
    // 200 waits of 50 ms give the socket up to about 10 seconds.
    for (int i = 0; i < 200 && !fs::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (status != 0 || !fs::exists(socket)) {
        const std::string why = Tail(folder_ / "start.out") + Tail(folder_ / "pgbouncer.log");
        // A constructor that throws gets no destructor call, so the cleanup is done here, after
        // Tail has read the logs that Stop deletes.
        Stop();
        throw PostgresServerError("pgbouncer did not start (status " + std::to_string(status) + "): " + why);
    }
}

PgBouncer::~PgBouncer() { Stop(); }

void PgBouncer::Stop() noexcept {
    // Stop clears folder_ at its end, so a second call returns here.
    if (folder_.empty()) return;
    std::ifstream in(folder_ / "pgbouncer.pid");
    pid_t pid = 0;
    // The pid must be positive because kill with 0 signals the caller's own process group. The
    // daemon is not a child of this process, so waitpid cannot wait for it; signal 0 only tests
    // whether it still exists.
    if (in >> pid && pid > 0 && ::kill(pid, SIGTERM) == 0)
        for (int i = 0; i < 200 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::error_code ec;
    fs::remove_all(folder_, ec);
    folder_.clear();
}

std::string PgBouncer::Location() const {
    return "postgresql://" + options_.user + ":" + options_.password + "@/" + options_.database +
           "?host=" + folder_.string() + "&port=" + std::to_string(port_);
}

}  // namespace hd::test
