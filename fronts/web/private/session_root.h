// The folder a server keeps its sessions' folders in, under the temporary folder: named for the
// server's process, and marked alive by a lock the server holds on a file in it for as long as it
// runs.  A server killed before it could remove its folder leaves it behind; the next server that
// starts removes every such folder whose lock nobody holds, whatever became of the pid in its
// name (a zombie not yet reaped, or a number the kernel has given to another process since).
#pragma once
#include <filesystem>
#include <string>

namespace zelvane::web {

class SessionRoot {
  public:
    // Removes the folders of dead servers under base, then makes this server's own and takes
    // its lock; on failure path() is empty and error says why.
    static SessionRoot make(const std::filesystem::path& base, std::string* error);
    SessionRoot(SessionRoot&& other) noexcept;
    SessionRoot& operator=(SessionRoot&&) = delete;
    SessionRoot(const SessionRoot&) = delete;
    ~SessionRoot(); // removes the folder with everything in it

    const std::filesystem::path& path() const { return path_; }

  private:
    SessionRoot() = default;
    std::filesystem::path path_;
    int lock_fd_ = -1;
};

// The folders under base that dead servers left, removed; the number removed.
int remove_dead_servers_roots(const std::filesystem::path& base);

} // namespace zelvane::web
