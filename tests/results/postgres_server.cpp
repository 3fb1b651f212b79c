// Starts and stops the test's own PostgreSQL through Debian's initdb and pg_ctl.
#include "postgres_server.h"

#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace results_test {

namespace fs = std::filesystem;

namespace {

// Returns the bin folder of the installed version whose path sorts last as text, 16 after 15, or
// an empty string if none has initdb. The error code keeps a missing folder from throwing: the
// loop then has no entries.
std::string newest_bin() {
    std::string best;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec))
        if (fs::exists(entry.path() / "bin" / "initdb") && entry.path().string() > best) best = entry.path().string();
    return best.empty() ? best : best + "/bin";
}

// A port nobody listens on now: the kernel's pick for a socket bound to port 0.
int free_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // Stays 0 if bind or getsockname fails.
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    // Closed before returning, so that the server can bind the port itself.
    close(fd);
    return port;
}

// Adds the shell's quotes without escaping, so the text must hold no single quote.
std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

} // namespace

std::unique_ptr<PostgresServer> PostgresServer::start(std::string* why) {
    // Owned from the start, so every early return runs the destructor, which removes the folder
    // once dir_ is set.
    std::unique_ptr<PostgresServer> owned(new PostgresServer);
    PostgresServer& server = *owned;
    server.bin_ = newest_bin();
    if (server.bin_.empty()) {
        *why = "no PostgreSQL server is installed (/usr/lib/postgresql/*/bin/initdb)";
        return nullptr;
    }
    // PostgreSQL refuses to run as root, so root hands its commands to the postgres user through
    // runuser.
    if (geteuid() == 0) {
        if (!getpwnam("postgres")) {
            *why = "running as root and there is no postgres user to run the server as";
            return nullptr;
        }
        server.user_ = "postgres";
    }
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char folder[] = "/tmp/zelvane-pg-XXXXXX";
    if (!mkdtemp(folder)) {
        *why = "no temporary folder";
        return nullptr;
    }
    server.dir_ = folder;
    // mkdtemp opens the folder to its owner alone; the execute bits let other users pass through
    // it.
    fs::permissions(server.dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    if (!server.user_.empty()) {
        const passwd* pw = getpwnam(server.user_.c_str());
        if (chown(folder, pw->pw_uid, pw->pw_gid) != 0) {
            *why = "cannot give the folder to the postgres user";
            return nullptr;
        }
    }
    server.port_ = free_port();
    const std::string as = server.user_.empty() ? "" : "runuser -u " + server.user_ + " -- ";
    // Trust lets the tests connect without a password, and the C locale keeps sorting the same on
    // every host. Skipping the sync is fine for data that is thrown away.
    const std::string initdb = as + quoted(server.bin_ + "/initdb") + " -D " + quoted(server.dir_ + "/data") +
                               " -A trust -U zelvane --no-sync -E UTF8 --locale=C > " +
                               quoted(server.dir_ + "/initdb.log") + " 2>&1";
    if (std::system(initdb.c_str()) != 0) {
        *why = "initdb failed (" + server.dir_ + "/initdb.log)";
        return nullptr;
    }
    if (!server.start_again()) {
        *why = "the server did not start (" + server.dir_ + "/server.log)";
        return nullptr;
    }
    return owned;
}

// The server is stopped before its files are removed. An immediate stop skips the orderly
// shutdown, which data about to be deleted doesn't need.
PostgresServer::~PostgresServer() {
    if (dir_.empty()) return;
    pg_ctl("stop -m immediate");
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

std::string PostgresServer::uri() const {
    return "postgresql://zelvane@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

// Waits up to 60 seconds for the action to finish, so a successful start means that the server
// takes connections. The Unix socket goes into the test's own folder, away from the system's
// default place.
bool PostgresServer::pg_ctl(const std::string& action) {
    const std::string as = user_.empty() ? "" : "runuser -u " + user_ + " -- ";
    const std::string command =
        as + quoted(bin_ + "/pg_ctl") + " -D " + quoted(dir_ + "/data") + " -l " + quoted(dir_ + "/server.log") +
        " -w -t 60 -o " +
        quoted("-p " + std::to_string(port_) + " -k " + dir_ + " -c listen_addresses=127.0.0.1 -c fsync=off") + " " +
        action + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// A fast stop disconnects clients but shuts down in order, leaving the data ready for
// start_again().
bool PostgresServer::stop() {
    return pg_ctl("stop -m fast");
}

// Uses the same port and data folder, so uri() stays valid across a stop.
bool PostgresServer::start_again() {
    return pg_ctl("start");
}

} // namespace results_test
