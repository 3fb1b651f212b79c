// zelvane-web started for a test or a benchmark on a free loopback port, its log kept.
#pragma once
#include <chrono>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace zelvane::web::test {

struct StartedSession {
    int number = 0;
    std::string dir;
    pid_t launcher = 0;
};

class WebServerProcess {
  public:
    // Starts program with --listen 127.0.0.1:0 and the arguments; waits for its address.
    // With open_files, the server starts with that limit of open files (soft and hard).
    WebServerProcess(const std::string& program, const std::vector<std::string>& arguments, unsigned open_files = 0);
    ~WebServerProcess();

    bool running() const { return port_ != 0; }
    unsigned short port() const { return port_; }
    pid_t pid() const { return pid_; }
    std::string log() const;
    std::vector<StartedSession> sessions() const;
    // The server's line about session number's end, or "" while it has not ended.
    std::string ended(int number) const;
    // Waits until test() of the log holds.
    bool wait_log(const std::string& needle, std::chrono::milliseconds within) const;
    void stop();

  private:
    pid_t pid_ = -1;
    unsigned short port_ = 0;
    int err_fd_ = -1;
    mutable std::mutex mutex_;
    std::string log_;
    std::thread reader_;
};

// True when no process of the group is left.
bool group_gone(pid_t group);

} // namespace zelvane::web::test
