// The server's network threads: an io_context each, on a thread of its own.  A connection is
// served wholly on one of them (the one with the fewest connections when it came), and so is
// the session it opens: a session's socket, timers and machine are only ever touched by its
// own thread, and a room of many pages spreads over every core.
#pragma once
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace zelvane::web {

class NetThreads {
  public:
    // count 0: one per core this process may run on.
    explicit NetThreads(int count);
    ~NetThreads();
    NetThreads(const NetThreads&) = delete;
    NetThreads& operator=(const NetThreads&) = delete;

    int size() const { return static_cast<int>(nets_.size()); }

    // The thread for a new connection; the connection says when it is gone with left().
    boost::asio::io_context& take();
    void left(const boost::asio::io_context& io);

    // Every thread ends once its handler at hand returns; what is pending stays unrun.
    void stop();

  private:
    struct Net {
        boost::asio::io_context io{1};
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
        std::atomic<int> connections{0};
        std::thread thread;
    };
    std::vector<std::unique_ptr<Net>> nets_;
};

// The cores this process may run on (its affinity mask), at least one.
int usable_cores();

} // namespace zelvane::web
