// The kernel's own accounts of a process, read from /proc: the processor time of all its threads,
// its peak resident memory and its threads, and the references these are set beside (a loop that
// spins, the least a program takes).  No test framework here: benchmarks use it as well as tests.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <vector>

namespace zelvane::test {

// Processor seconds of every thread of the process, from the scheduler's count in nanoseconds.
double cpu_seconds(pid_t pid);
// The share of a core that the processes take over `span`.
double share_of_a_core(const std::vector<pid_t>& pids, std::chrono::milliseconds span);
// Peak resident set of a running process (VmHWM), in kB.
std::optional<long> peak_kb(pid_t pid);
int thread_count(pid_t pid);
// The peak resident set of a program, read from /proc as it ends (it is held at its exit under
// ptrace, so the figure is its own and not this process's), in kB; `true`'s is the least any
// process takes here.
std::optional<long> exit_peak_kb(const char* program);
inline std::optional<long> true_peak_kb() {
    return exit_peak_kb("true");
}
// The share of a core that a loop that spins takes, measured now: the reference for processor time.
double spinning_share(std::chrono::milliseconds span = std::chrono::milliseconds(2000));

} // namespace zelvane::test
