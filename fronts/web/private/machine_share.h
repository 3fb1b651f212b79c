// The share of the machine the server may really use: the processors its CPU affinity allows and
// its cgroup's CPU quota pays for, and the memory free under its cgroup's limit.  A container
// with --cpus 2 --memory 1g or a server under taskset sees its own size, not the host's.
#pragma once
#include <filesystem>
#include <string>

namespace zelvane::web {

struct MachineShare {
    double cores = 1;
    std::string cores_from; // where the figure came from, for the start-up line
    long long memory = -1;  // bytes free for sessions; -1 when nothing says
    std::string memory_from;
};

// Reads the share from the files under `root` ("/" on a real machine; a folder laid out the same
// way in tests): proc/self/cgroup and proc/self/mountinfo find the cgroup's folders, whose
// cpu.max and memory.max (v2) or cpu.cfs_quota_us and memory.limit_in_bytes (v1) are taken from
// the server's own cgroup up to the top of its hierarchy, the tightest winning; proc/meminfo
// gives the machine's free memory.  `affinity_cores` is what sched_getaffinity allows.
MachineShare measure_share(const std::filesystem::path& root, int affinity_cores);

// The processors this process may run on.
int affinity_cores();

// Eight learners a core, and no more than one per 64 MiB of free memory; at least one.
int seats_for(const MachineShare& share);

// "2 cores (cgroup cpu.max 200000/100000), 1000 MiB free (cgroup memory.max)".
std::string describe(const MachineShare& share);

} // namespace zelvane::web
