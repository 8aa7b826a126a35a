/*
 * Creates, runs and removes a private PostgreSQL cluster by driving the server's own command line
 * programs. Construction finds the programs, makes a folder, fills it with initdb or with a base
 * backup of another server, then starts it with pg_ctl. Each program goes through RunProgram,
 * which adds the switch of user when running as root, and Spawn, which waits for the exit status.
 * SaveState and Attach carry the folder, port and password to another process through a text file.
 * The owned_ flag decides whether the destructor stops the server and deletes its folder.
 */
#include "support/postgres_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

// Handed to posix_spawn so that the started programs inherit this process's environment.
extern char** environ;

namespace hd::test {

namespace fs = std::filesystem;

namespace {

// The owner is named to initdb, to pg_basebackup and in the connection URIs, which must agree.
// DatabaseLocation in game_store.cpp searches for the database name as literal text, so a change
// here needs one there.
constexpr const char* kOwner = "handduel_owner";
constexpr const char* kDatabase = "handduel";

bool HasServerPrograms(const fs::path& dir) {
    // With an error_code, a missing or unreadable folder counts as false instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(dir / "initdb", ec) && fs::is_regular_file(dir / "pg_ctl", ec);
}

// "15" < "16" < "9.6" would sort wrongly as text: compare the leading numbers.
double VersionNumber(const std::string& name) {
    // "16" gives 16 and "9.6" gives 9.6. A name with no leading number leaves end at the start and
    // gives -1, which FindPostgresPrograms never accepts as better than its starting value.
    char* end = nullptr;
    const double v = std::strtod(name.c_str(), &end);
    return end == name.c_str() ? -1.0 : v;
}

// The text ends up inside exception messages, so it is cut to the last maxBytes, marked with
// leading dots, and stripped of trailing newlines and spaces. A file that cannot be opened gives
// an empty string.
std::string ReadTail(const fs::path& file, std::size_t maxBytes = 4000) {
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    if (text.size() > maxBytes) text = "..." + text.substr(text.size() - maxBytes);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// A TCP port nobody listened on a moment ago. The server listens only on its Unix socket,
// whose name holds the port number; a free number keeps tools that assume one server per
// port (pg_isready, monitoring) from being misled.
int FreePortNumber() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw PostgresServerError(std::string("cannot open a socket to find a free port: ") + std::strerror(errno));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to choose; getsockname then tells which number it chose.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    if (port <= 0) throw PostgresServerError("cannot find a free port number for the test server");
    return port;
}

// 32 hexadecimal digits of 4 bits each make 128 random bits. Such digits need no escaping in the
// pgpass file, where a colon would split the fields, nor in the line-based state file.
std::string RandomPassword() {
    std::random_device device;
    std::uniform_int_distribution<int> digit(0, 15);
    std::string out;
    for (int i = 0; i < 32; ++i) out.push_back("0123456789abcdef"[digit(device)]);
    return out;
}

// Percent-encodes a URI component (the socket folder, a user name, a password).
std::string UriComponent(const std::string& text) {
    // "/tmp/a" becomes "%2Ftmp%2Fa": the slash is 0x2F, so its high half 2 and low half 15 pick
    // '2' and 'F'. The bytes are read as unsigned because a negative char would break both isalnum
    // and the table index.
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            static const char* hex = "0123456789ABCDEF";
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Runs argv with stdin from /dev/null and stdout and stderr into `output`, in `workDir`;
// returns the exit status, -1 when it could not be started.
int Spawn(const std::vector<std::string>& args, const fs::path& output, const fs::path& workDir) {
    // The pointers borrow the strings in args, which stay alive until the child has ended. The
    // list must end in a null pointer and must not start out empty, since argv[0] is the program.
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added. The output file is therefore opened before the
    // change of folder, and a relative output path still counts from the caller's folder.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The server's user may not be allowed into the caller's folder.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] has to be a path. It returns an error number
    // rather than setting errno.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // A signal handled by this process can interrupt the wait; giving up then would leave the
    // child running unobserved.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A program killed by a signal has no exit status and is reported as -1, the same as one that
    // never started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Looks only in the fixed system folders and does not consult PATH.
fs::path FindSetpriv() {
    for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
        const fs::path candidate = fs::path(dir) / "setpriv";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    throw PostgresServerError(
        "running as root, the test server must run as an unprivileged user, and setpriv "
        "(util-linux) was not found to switch to it");
}

// Runs a statement on the server's database "postgres" as the owner; throws on failure.
void RunOwnerStatement(const std::string& location, const std::string& sql) {
    PGconn* conn = PQconnectdb(location.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it.
        // PQfinish is needed after a failed connect too.
        std::string why = PQerrorMessage(conn);
        PQfinish(conn);
        throw PostgresServerError("cannot connect to the test server: " + why);
    }
    PGresult* result = PQexec(conn, sql.c_str());
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    std::string why = ok ? "" : PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
    if (!ok) throw PostgresServerError("the test server refused \"" + sql + "\": " + why);
}

}  // namespace

fs::path FindPostgresPrograms() {
    // A folder set explicitly is used or refused, never silently replaced by another installation.
    // An empty value counts as unset.
    if (const char* dir = std::getenv("HANDDUEL_POSTGRES_BINDIR"); dir && *dir) {
        if (HasServerPrograms(dir)) return dir;
        throw PostgresServerError(std::string("HANDDUEL_POSTGRES_BINDIR=") + dir + " holds no initdb and pg_ctl");
    }
    std::error_code ec;
    fs::path best;
    double bestVersion = -1;
    // When the folder does not exist, the error_code makes the loop run zero times and the search
    // moves on to PATH.
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
        const fs::path bin = entry.path() / "bin";
        const double version = VersionNumber(entry.path().filename().string());
        // Of 9.6, 15 and 16 the last wins whatever order the folders are listed in. A newer
        // version without initdb or pg_ctl is passed over.
        if (HasServerPrograms(bin) && version > bestVersion) {
            best = bin;
            bestVersion = version;
        }
    }
    if (!best.empty()) return best;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream dirs(path);
        std::string dir;
        // An empty PATH entry stands for the current folder and is skipped.
        while (std::getline(dirs, dir, ':'))
            if (!dir.empty() && HasServerPrograms(dir)) return dir;
    }
    throw PostgresServerError(
        "no PostgreSQL server programs (initdb, pg_ctl) found in /usr/lib/postgresql/*/bin or on "
        "PATH; install the package postgresql (scripts/install-deps) or set HANDDUEL_POSTGRES_BINDIR");
}

PostgresServer::PostgresServer(const PostgresServerOptions& options) {
    owned_ = true;
    try {
        Initialise(options);
    } catch (...) {
        // The destructor does not run when a constructor throws, so a half-built server is stopped
        // and its folder deleted here before the error goes on.
        Remove();
        throw;
    }
}

PostgresServer::PostgresServer(PostgresServer&& other) noexcept
    : programs_(std::move(other.programs_)),
      folder_(std::move(other.folder_)),
      port_(other.port_),
      password_(std::move(other.password_)),
      runUid_(other.runUid_),
      runGid_(other.runGid_),
      owned_(other.owned_) {
    // Exactly one object may stop the server. The source gives up ownership and its folder, so its
    // destructor does nothing.
    other.owned_ = false;
    other.folder_.clear();
}

PostgresServer::~PostgresServer() {
    if (owned_) Remove();
}

// The order matters: the programs and the user are settled before anything is created on disk, the
// folder must exist before files go into it, and the configuration must be complete before the
// server starts.
void PostgresServer::Initialise(const PostgresServerOptions& options) {
    programs_ = FindPostgresPrograms();
    if (::geteuid() == 0) {
        const char* name = std::getenv("HANDDUEL_POSTGRES_USER");
        if (!name || !*name) name = "postgres";
        // getpwnam returns storage that a later call may overwrite, so the ids are copied out at
        // once. A user with uid 0 is turned down because it would be root again.
        const passwd* user = ::getpwnam(name);
        if (!user || user->pw_uid == 0)
            throw PostgresServerError(std::string("running as root, the test server needs an unprivileged user to run as: ") +
                                      "no user \"" + name +
                                      "\" (the package postgresql creates \"postgres\"; or set HANDDUEL_POSTGRES_USER)");
        runUid_ = static_cast<int>(user->pw_uid);
        runGid_ = static_cast<int>(user->pw_gid);
    }

    // Under /tmp rather than TMPDIR or the build folder: the socket's path must stay
    // short (about 100 bytes) and reachable by the server's user.
    char pattern[] = "/tmp/handduel-pg-XXXXXX";
    if (!::mkdtemp(pattern)) throw PostgresServerError(std::string("cannot create a folder under /tmp: ") + std::strerror(errno));
    folder_ = pattern;
    // mkdtemp makes the folder with mode 0700, so without the new owner the server's user could
    // not enter it.
    if (runUid_ >= 0 && ::chown(folder_.c_str(), static_cast<uid_t>(runUid_), static_cast<gid_t>(runGid_)) != 0)
        throw PostgresServerError("cannot give " + folder_.string() + " to the server's user: " + std::strerror(errno));

    port_ = FreePortNumber();
    // A standby receives its roles, password and databases with the base backup, so the steps
    // below, from the new password to CreateDatabase, do not apply to it.
    if (options.standbyOf) {
        InitialiseStandby(*options.standbyOf);
        return;
    }
    password_ = RandomPassword();
    const fs::path passwordFile = folder_ / "password";
    {
        std::ofstream out(passwordFile);
        out << password_ << "\n";
    }
    ::chmod(passwordFile.c_str(), 0600);
    if (runUid_ >= 0) (void)::chown(passwordFile.c_str(), static_cast<uid_t>(runUid_), static_cast<gid_t>(runGid_));

    // initdb runs as the server's user and reads the password from the file, which is why that
    // file changed owner above. The auth option makes connections over the Unix socket need the
    // password as well.
    RunOrThrow("initdb", {"-D", (folder_ / "data").string(), "-U", kOwner, "--pwfile=" + passwordFile.string(),
                          "--auth=scram-sha-256", "-E", "UTF8", "--locale=C", "--no-sync", "--no-instructions"},
               "initdb");
    // The password now lives in the cluster and in password_; the file has served its purpose.
    fs::remove(passwordFile);

    {
        // Appended after the settings initdb wrote. The inner block closes the file before
        // StartServer makes the server read it.
        std::ofstream conf(folder_ / "data" / "postgresql.conf", std::ios::app);
        conf << "\n# throwaway test server\n"
             << "listen_addresses = ''\n"
             << "unix_socket_directories = '" << folder_.string() << "'\n"
             << "port = " << port_ << "\n"
             << "max_connections = " << options.maxConnections << "\n";
        // These settings give up survival of a system crash in return for faster writes.
        if (!options.durable) conf << "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n";
        if (!conf) throw PostgresServerError("cannot write the test server's configuration");
    }
    StartServer();
    // Needs a server that accepts connections, which StartServer has waited for.
    CreateDatabase();
}

// The primary must be running, since pg_basebackup connects to it. The new server takes its
// configuration from the copy, so durable and maxConnections in the options have no effect here;
// PostgreSQL also wants a standby's max_connections to be no lower than its primary's.
void PostgresServer::InitialiseStandby(const PostgresServer& primary) {
    password_ = primary.password_;
    // The password reaches pg_basebackup in a file of the server's user, not on its command line.
    const fs::path passFile = folder_ / "pgpass";
    {
        std::ofstream out(passFile);
        out << "*:*:*:" << kOwner << ":" << password_ << "\n";
    }
    ::chmod(passFile.c_str(), 0600);
    if (runUid_ >= 0) (void)::chown(passFile.c_str(), static_cast<uid_t>(runUid_), static_cast<gid_t>(runGid_));
    // The -R option writes the standby marker and the connection to the primary into the new data
    // folder, so the next start follows the primary. The fast checkpoint lets the copy begin
    // without waiting for a scheduled one.
    RunOrThrow("pg_basebackup",
               {"-D", (folder_ / "data").string(), "-R", "-X", "stream", "-c", "fast", "--no-sync", "-d",
                "host=" + primary.folder_.string() + " port=" + std::to_string(primary.port_) + " user=" + kOwner +
                    " passfile=" + passFile.string()},
               "base backup");
    {
        // Later lines win: the primary's own socket and port are copied along.
        std::ofstream conf(folder_ / "data" / "postgresql.conf", std::ios::app);
        // If the primary waits for synchronous standbys, that setting arrives with the copy. Left
        // in place, commits would wait for those standbys once this server is promoted.
        conf << "\n# standby\nunix_socket_directories = '" << folder_.string() << "'\nport = " << port_
             << "\nsynchronous_standby_names = ''\n";
        if (!conf) throw PostgresServerError("cannot write the standby's configuration");
    }
    StartServer();
}

void PostgresServer::Promote() {
    // pg_ctl waits up to 60 seconds for the promotion to finish. It fails on a server that is not
    // a standby, and RunOrThrow turns that into an exception.
    RunOrThrow("pg_ctl", {"promote", "-D", (folder_ / "data").string(), "-w", "-t", "60"}, "promote");
}

void PostgresServer::CreateDatabase() {
    // Location always names the database handduel, which does not exist yet, so this URI is put
    // together by hand for the built-in database postgres.
    const std::string admin = "postgresql://" + std::string(kOwner) + ":" + password_ + "@/postgres?host=" +
                              UriComponent(folder_.string()) + "&port=" + std::to_string(port_);
    RunOwnerStatement(admin, std::string("CREATE DATABASE ") + kDatabase);
}

PostgresServer PostgresServer::Attach(const fs::path& stateFile) {
    std::ifstream in(stateFile);
    if (!in) throw PostgresServerError("cannot read the test server's state file " + stateFile.string());
    // The tagged constructor starts nothing and leaves owned_ false.
    PostgresServer server{Attached{}};
    std::string line;
    while (std::getline(in, line)) {
        // Only the first space separates key from value, so a folder name may itself contain
        // spaces. Lines without a space and unknown keys are ignored.
        const std::size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        const std::string key = line.substr(0, space), value = line.substr(space + 1);
        if (key == "programs") server.programs_ = value;
        else if (key == "folder") server.folder_ = value;
        else if (key == "port") server.port_ = std::atoi(value.c_str());
        else if (key == "password") server.password_ = value;
        else if (key == "uid") server.runUid_ = std::atoi(value.c_str());
        else if (key == "gid") server.runGid_ = std::atoi(value.c_str());
    }
    // The uid and gid are not required: without them they stay -1 and programs run as the current
    // user.
    if (server.folder_.empty() || server.port_ <= 0 || server.password_.empty() || server.programs_.empty())
        throw PostgresServerError("the test server's state file " + stateFile.string() + " is incomplete");
    return server;
}

void PostgresServer::SaveState(const fs::path& stateFile) const {
    // The text is written under a temporary name and then renamed over the target in the same
    // folder, so a reader finds the old file or the new one, never half of one. The mode is set
    // before the rename.
    const fs::path temporary = stateFile.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "programs " << programs_.string() << "\nfolder " << folder_.string() << "\nport " << port_
            << "\npassword " << password_ << "\nuid " << runUid_ << "\ngid " << runGid_ << "\n";
        if (!out) throw PostgresServerError("cannot write the test server's state file " + stateFile.string());
    }
    ::chmod(temporary.c_str(), 0600);
    fs::rename(temporary, stateFile);
}

std::string PostgresServer::Location(const std::string& user, const std::string& password) const {
    const std::string name = user.empty() ? kOwner : user;
    // With both arguments empty the owner's password is used. A user given without a password gets
    // a URI without one, rather than the owner's.
    const std::string secret = user.empty() && password.empty() ? password_ : password;
    std::string location = "postgresql://";
    location.append(UriComponent(name));
    if (!secret.empty()) location.append(":").append(UriComponent(secret));
    // Nothing stands between @ and / because the host parameter that follows names the socket
    // folder, which libpq recognises by its leading slash.
    location.append("@/").append(kDatabase);
    location.append("?host=").append(UriComponent(folder_.string()));
    location.append("&port=").append(std::to_string(port_));
    return location;
}

int PostgresServer::RunProgram(const std::string& program, const std::vector<std::string>& args,
                               const fs::path& output) const {
    std::vector<std::string> argv;
    if (runUid_ >= 0) {
        // With uid 105 and gid 110 the command becomes setpriv --reuid=105 --regid=110
        // --clear-groups -- followed by the program. setpriv replaces itself with that program, so
        // the status Spawn returns is the program's own.
        argv = {FindSetpriv().string(), "--reuid=" + std::to_string(runUid_), "--regid=" + std::to_string(runGid_),
                "--clear-groups", "--"};
    }
    // A bare name is taken from programs_; a name starting with a slash is used as it is. The name
    // must not be empty.
    argv.push_back(program.front() == '/' ? program : (programs_ / program).string());
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, output, folder_);
}

void PostgresServer::RunOrThrow(const std::string& program, const std::vector<std::string>& args,
                                const std::string& what) const {
    // The output goes into the server's folder, which the server's user owns; the file
    // itself is opened by this process before the switch of user.
    const fs::path output = folder_ / (program + ".out");
    // The output file is named after the program and truncated on each run, so the start, stop and
    // promote calls of pg_ctl each replace the previous text.
    const int status = RunProgram(program, args, output);
    if (status != 0) {
        // pg_ctl itself says little about why a server did not come up, so the tail of the
        // server's own log is added once that log exists.
        throw PostgresServerError("the test server's " + what + " failed (" + (programs_ / program).string() +
                                  ", status " + std::to_string(status) + "):\n" + ReadTail(output) +
                                  (fs::exists(folder_ / "server.log") ? "\nserver log:\n" + ReadTail(folder_ / "server.log") : ""));
    }
}

void PostgresServer::StartServer() {
    // The -w option makes pg_ctl return only when the server is ready or 60 seconds have passed,
    // so callers may connect straight away.
    RunOrThrow("pg_ctl", {"start", "-D", (folder_ / "data").string(), "-l", (folder_ / "server.log").string(), "-w",
                          "-t", "60"},
               "start");
}

void PostgresServer::StopServer() {
    // Unlike Remove, this keeps the folder, its configuration and the ownership, so StartServer
    // can bring the same cluster back.
    RunOrThrow("pg_ctl", {"stop", "-D", (folder_ / "data").string(), "-m", "fast", "-w", "-t", "60"}, "stop");
}

bool PostgresServer::running() const {
    std::error_code ec;
    // PostgreSQL deletes this file on an orderly shutdown; a server that was killed leaves it
    // behind.
    return !folder_.empty() && fs::exists(folder_ / "data" / "postmaster.pid", ec);
}

void PostgresServer::Remove() noexcept {
    // Covers a moved-from object, a failure before the folder was made, and a second call.
    if (folder_.empty()) return;
    std::error_code ec;
    // The stop has to come before the deletion because pg_ctl finds the process through this file.
    // Immediate mode skips the shutdown checkpoint, which would be wasted on data about to be
    // deleted.
    if (fs::exists(folder_ / "data" / "postmaster.pid", ec))
        (void)RunProgram("pg_ctl", {"stop", "-D", (folder_ / "data").string(), "-m", "immediate", "-w", "-t", "60"},
                         folder_ / "stop.out");
    // The error_code keeps a failed deletion from throwing out of a destructor.
    fs::remove_all(folder_, ec);
    folder_.clear();
}

}  // namespace hd::test
