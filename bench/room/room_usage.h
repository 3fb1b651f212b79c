// What a room of zelvane-web costs: processor time from the scheduler's own count (schedstat, in
// nanoseconds, so that short wake-ups count too) of the server's every thread and of every
// process of its sessions' groups, and their proportional set size.
#pragma once
#include <cstdint>
#include <map>
#include <sys/types.h>
#include <vector>

#include "web_server.h"

namespace zelvane::web::bench {

struct RoomUsage {
    double cpu = 0;                      // seconds, the server and every session's process
    std::map<pid_t, double> server_tids; // seconds, each thread of the server
    std::uint64_t memory = 0;            // bytes, when asked for
    int processes = 0;
};

RoomUsage room_usage(pid_t server, const std::vector<test::StartedSession>& sessions, bool with_memory);

// The share of a core the busiest thread of the server took between two readings.
double busiest_thread(const RoomUsage& before, const RoomUsage& after, double seconds);

double percentile(std::vector<double> values, double fraction);

} // namespace zelvane::web::bench
