// The server's network threads: an io_context each, on a thread of its own.  A session is served
// wholly on one of them (the one with the fewest sessions when it came): its socket, timers and
// frames are only ever touched by its own thread, and a room of many pages spreads over every
// core.  The server's own thread keeps the door, the teacher's desk and the housekeeping.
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

    // A thread's place, held while what was given it lasts; it counts towards that thread's
    // load until dropped, and may outlive the threads (a coroutine's frame ended late).
    class Lease {
      public:
        Lease(boost::asio::io_context& io, std::shared_ptr<std::atomic<int>> count)
            : io_(&io), count_(std::move(count)) {}
        ~Lease() {
            if (count_) count_->fetch_sub(1, std::memory_order_relaxed);
        }
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        boost::asio::io_context& io() const { return *io_; }

      private:
        boost::asio::io_context* io_;
        std::shared_ptr<std::atomic<int>> count_;
    };

    // The least loaded thread, for a new session or connection.
    Lease take();

    // Every thread ends once its handler at hand returns; what is pending stays unrun.
    void stop();

  private:
    struct Net {
        boost::asio::io_context io{1};
        boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{io.get_executor()};
        std::shared_ptr<std::atomic<int>> load = std::make_shared<std::atomic<int>>(0);
        std::thread thread;
    };
    std::vector<std::unique_ptr<Net>> nets_;
};

// The cores this process may run on (its affinity mask), at least one.
int usable_cores();

} // namespace zelvane::web
