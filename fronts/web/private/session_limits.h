// What one session's programs may use, so that one session cannot take the room's machine:
// address space and open files per process (set in the launcher before it starts, inherited by
// every program), the number of processes and the CPU time per second of the whole session
// (measured by the server, which pauses a session that uses more than its share).
#pragma once
#include <cstdint>
#include <map>
#include <sys/types.h>
#include <vector>

namespace zelvane::web {

// A sanitizer's shadow memory needs terabytes of address space: its builds set no limit there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kAddressSpaceLimited = false;
#else
inline constexpr bool kAddressSpaceLimited = true;
#endif

struct SessionLimits {
    std::uint64_t address_space = 1ull << 30; // bytes per process
    std::uint64_t open_files = 256;           // per process
    int processes = 32;                       // in the session's group
    double cpu_share = 1.0;                   // of one core, measured over a second
    int nice = 5;                             // the programs yield to the server itself
};

// In the launcher's process after fork, before exec: only system calls.
void apply_limits_in_child(const SessionLimits& limits);

// What the processes of one group use now.
struct GroupUsage {
    int processes = 0;
    double cpu_seconds = 0;   // user and system time so far, of the group's living processes
    std::uint64_t memory = 0; // proportional set size (shared pages split among their users)
};

// One pass over /proc: the groups named, by group id.  Memory is read only when asked for (it
// costs a read of each process's memory summary).
std::map<pid_t, GroupUsage> sample_groups(const std::vector<pid_t>& groups, bool with_memory);

// The proportional set size of one process (the server's own, for instance), in bytes.
std::uint64_t process_memory(pid_t pid);
// The CPU time one process has used so far, in seconds.
double process_cpu_seconds(pid_t pid);

// The seats a machine of this size holds when the operator does not say: eight per core, and
// no more than the memory left free allows at 64 MiB a session (a lesson playing at full speed
// takes far less; the margin is for the peaks).
int default_seats();

} // namespace zelvane::web
