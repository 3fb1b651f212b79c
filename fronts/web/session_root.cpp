#include "session_root.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zelvane::web {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPrefix = "zelvane-web-";
constexpr const char* kLockName = "alive"; // locked by the server for as long as it runs

// A folder made by mkdtemp gets its lock file a moment later: one younger than this without a
// lock file may be a server's that is starting this instant.
constexpr auto kStartingAtMost = std::chrono::seconds(30);

bool young(const struct stat& st) {
    const auto made = std::chrono::system_clock::from_time_t(st.st_mtime);
    return std::chrono::system_clock::now() - made < kStartingAtMost;
}

// Whether the folder belongs to a server that still runs.
bool alive(const fs::path& root, const std::string& name, const struct stat& st) {
    const int fd = open((root / kLockName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        // the lock is free only when no process holds it: its server is gone, however its pid looks
        const bool held = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        close(fd);
        return held;
    }
    if (young(st)) return true;
    // no lock file: a folder of an older server, which only its pid can tell of
    const long pid = std::strtol(name.c_str() + std::strlen(kPrefix), nullptr, 10);
    return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH);
}

} // namespace

int remove_dead_servers_roots(const fs::path& base) {
    int removed = 0;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(base, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) continue;
        struct stat st {};
        if (lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
        if (alive(entry.path(), name, st)) continue;
        std::error_code ignored;
        if (fs::remove_all(entry.path(), ignored) > 0) ++removed;
    }
    return removed;
}

SessionRoot SessionRoot::make(const fs::path& base, std::string* error) {
    remove_dead_servers_roots(base);
    SessionRoot root;
    std::string path = (base / (kPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
    if (!mkdtemp(path.data())) {
        if (error) *error = std::string("cannot make a folder for the sessions: ") + std::strerror(errno);
        return root;
    }
    // the children never get the descriptor, so the lock goes exactly when this process does
    const int fd = open((fs::path(path) / kLockName).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (error) *error = std::string("cannot lock the sessions' folder: ") + std::strerror(errno);
        if (fd >= 0) close(fd);
        std::error_code ignored;
        fs::remove_all(path, ignored);
        return root;
    }
    root.path_ = path;
    root.lock_fd_ = fd;
    return root;
}

SessionRoot::SessionRoot(SessionRoot&& other) noexcept
    : path_(std::exchange(other.path_, {})), lock_fd_(std::exchange(other.lock_fd_, -1)) {}

SessionRoot::~SessionRoot() {
    if (!path_.empty()) {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    if (lock_fd_ >= 0) close(lock_fd_);
}

} // namespace zelvane::web
