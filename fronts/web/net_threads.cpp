// The server's network threads.
#include "net_threads.h"

#include <pthread.h>
#include <sched.h>
#include <string>

namespace zelvane::web {

// Runs a fixed set of threads, each with its own io_context, and hands out leases on the least
// loaded one. Without a positive count there is one thread per core the process may use. Stopping
// ends every context and joins the threads.
int usable_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    const unsigned n = std::thread::hardware_concurrency();
    return n > 0 ? static_cast<int>(n) : 1;
}

NetThreads::NetThreads(int count) {
    if (count <= 0) count = usable_cores();
    for (int i = 0; i < count; ++i) {
        auto net = std::make_unique<Net>();
        // The thread keeps this plain pointer; moving the unique_ptr into nets_ leaves the Net
        // itself where it is.
        Net* raw = net.get();
        net->thread = std::thread([raw, i] {
            // named, so that a monitor (and the room's benchmark) can tell each thread's load
            const std::string name = "zelvane-net-" + std::to_string(i);
            pthread_setname_np(pthread_self(), name.c_str());
            raw->io.run();
        });
        nets_.push_back(std::move(net));
    }
}

NetThreads::~NetThreads() {
    stop();
}

NetThreads::Lease NetThreads::take() {
    // Never empty, as the constructor makes at least one. Ties keep the earlier thread: loads 2,
    // 1, 1 pick the second.
    Net* best = nets_.front().get();
    for (auto& net : nets_)
        if (net->load->load(std::memory_order_relaxed) < best->load->load(std::memory_order_relaxed)) best = net.get();
    best->load->fetch_add(1, std::memory_order_relaxed);
    return Lease(best->io, best->load);
}

void NetThreads::stop() {
    // Every context is stopped before the first join, so the threads wind down together. A thread
    // calling this skips itself, since it cannot join itself.
    for (auto& net : nets_) {
        net->work.reset();
        net->io.stop();
    }
    for (auto& net : nets_)
        if (net->thread.joinable() && net->thread.get_id() != std::this_thread::get_id()) net->thread.join();
}

} // namespace zelvane::web
