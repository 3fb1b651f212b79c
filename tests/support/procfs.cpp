/*
 * Measures what processes cost from outside, by reading /proc. A share of a core is the growth of
 * the summed processor time over the wall time between two readings, and a child that only spins
 * gives the share a busy thread gets, to compare with. Peak memory is read from a live process, or
 * from a program run under ptrace and held at its exit, while its memory can still be read.
 */
#include "zelvane/test/procfs.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zelvane::test {

using Clock = std::chrono::steady_clock;

double cpu_seconds(pid_t pid) {
    double total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream stat(task.path() / "schedstat");
        unsigned long long ns = 0;
        // The first number is the time spent on a processor, in nanoseconds. Only threads alive
        // now have an entry, so the time of ended ones is not in the sum.
        if (stat >> ns) total += static_cast<double>(ns) / 1e9;
    }
    return total;
}

double share_of_a_core(const std::vector<pid_t>& pids, std::chrono::milliseconds span) {
    double before = 0, after = 0;
    for (pid_t p : pids)
        before += cpu_seconds(p);
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(span);
    for (pid_t p : pids)
        after += cpu_seconds(p);
    // Divides by the time that really passed, since a sleep may last longer than span. Two threads
    // busy throughout give about 2, not 1.
    return (after - before) / std::chrono::duration<double>(Clock::now() - t0).count();
}

namespace {

std::optional<long> status_field(pid_t pid, const std::string& key) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            long value = 0;
            if (status >> value) return value;
            return std::nullopt;
        }
        // Skips the rest of the line, so key is compared only with the first word of a line; it
        // has to include the colon.
        status.ignore(1 << 16, '\n');
    }
    return std::nullopt;
}

} // namespace

std::optional<long> peak_kb(pid_t pid) {
    return status_field(pid, "VmHWM:");
}

int thread_count(pid_t pid) {
    return static_cast<int>(status_field(pid, "Threads:").value_or(0));
}

std::optional<long> exit_peak_kb(const char* program) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        // Stops the child before it becomes the program, which lets the parent set its trace
        // options before the program's first instruction.
        raise(SIGSTOP);
        execlp(program, program, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    if (pid < 0) return std::nullopt;
    int status = 0;
    std::optional<long> kb;
    if (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
        ptrace(PTRACE_SETOPTIONS, pid, nullptr, reinterpret_cast<void*>(PTRACE_O_TRACEEXIT | PTRACE_O_TRACEEXEC));
        ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        while (waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
            // The exit event stops the process before its memory is released; a reading after the
            // last wait would find no peak any more.
            if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) kb = peak_kb(pid); // its memory, still there
            ptrace(PTRACE_CONT, pid, nullptr, nullptr);
        }
    }
    waitpid(pid, nullptr, WNOHANG);
    return kb;
}

double spinning_share(std::chrono::milliseconds span) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // The extra second covers the 200 ms head start below, so the child is still spinning when
        // the second reading is taken.
        const auto until = Clock::now() + span + std::chrono::seconds(1);
        volatile unsigned sink = 0;
        while (Clock::now() < until)
            sink = sink + 1;
        std::_Exit(0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double share = share_of_a_core({pid}, span);
    waitpid(pid, nullptr, 0);
    return share;
}

} // namespace zelvane::test
