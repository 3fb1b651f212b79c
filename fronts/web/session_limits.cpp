// Limits set before exec, and the server's view of its sessions' processes through /proc.
#include "session_limits.h"

#include "machine_share.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace zelvane::web {

// Bounds a session's programs from inside and watches them from outside. The limits are set in the
// child before it runs the launcher, where only system calls may be made, and whatever the
// launcher starts inherits them. The watching side reads /proc afresh each time, with read_stat
// deciding which processes count, and sums them by process group, the group Session::start gives
// each launcher.
void apply_limits_in_child(const SessionLimits& limits) {
    if (kAddressSpaceLimited) {
        const rlimit space{limits.address_space, limits.address_space};
        setrlimit(RLIMIT_AS, &space);
    }
    // Soft and hard limits are equal, so an unprivileged program cannot raise its own again.
    const rlimit files{limits.open_files, limits.open_files};
    setrlimit(RLIMIT_NOFILE, &files);
    const rlimit core{0, 0};
    setrlimit(RLIMIT_CORE, &core);
    setpriority(PRIO_PROCESS, 0, limits.nice);
}

namespace {

struct StatLine {
    pid_t group = 0;
    double cpu = 0;
};

// False for a process that is gone, a line that does not parse, or a zombie; out is written only
// on success.
bool read_stat(pid_t pid, StatLine& out) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* f = std::fopen(path, "r");
    if (!f) return false;
    char buffer[1024];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    buffer[n] = '\0';
    // the name may hold spaces and brackets: the fields start after its last ')'
    const char* rest = std::strrchr(buffer, ')');
    if (!rest) return false;
    char state = 0;
    int ppid = 0, group = 0;
    unsigned long long fields[11] = {};
    // Starred fields are skipped and not counted: the 8 are the state, two ids and five numbers.
    if (std::sscanf(rest + 1, " %c %d %d %*d %*d %*d %*u %llu %llu %llu %llu %llu", &state, &ppid, &group, &fields[0],
                    &fields[1], &fields[2], &fields[3], &fields[4]) != 8)
        return false;
    if (state == 'Z') return false; // ended, waiting to be reaped: it holds nothing
    static const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    out.group = group;
    out.cpu = static_cast<double>(fields[3] + fields[4]) / tick; // utime, stime
    return true;
}

} // namespace

// Pss splits each shared page among the processes mapping it, so a group's sum does not count
// shared memory repeatedly: 8 MB mapped by four adds 2 MB each. An unreadable file gives 0.
std::uint64_t process_memory(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string key;
    std::uint64_t kb = 0;
    while (in >> key) {
        if (key == "Pss:") {
            in >> kb;
            return kb * 1024;
        }
        in.ignore(4096, '\n');
    }
    return 0;
}

double process_cpu_seconds(pid_t pid) {
    StatLine line;
    return read_stat(pid, line) ? line.cpu : 0;
}

std::map<pid_t, GroupUsage> sample_groups(const std::vector<pid_t>& groups, bool with_memory) {
    std::map<pid_t, GroupUsage> usage;
    // Every group asked for gets an entry, even with no process left, and no other group does;
    // Server::measure relies on this when it looks each one up.
    for (pid_t group : groups)
        usage[group];
    DIR* proc = opendir("/proc");
    if (!proc) return usage;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Keeps names that are wholly a number: "self" gives 0 and is passed over.
        if (pid <= 0 || *end) continue;
        StatLine line;
        // A process may end between the listing and this read; it is left out.
        if (!read_stat(static_cast<pid_t>(pid), line)) continue;
        auto it = usage.find(line.group);
        if (it == usage.end()) continue;
        it->second.processes++;
        it->second.cpu_seconds += line.cpu;
        // Costs another file per process, so the measuring each second goes without it.
        if (with_memory) it->second.memory += process_memory(static_cast<pid_t>(pid));
    }
    closedir(proc);
    return usage;
}

int default_seats() {
    return seats_for(measure_share("/", affinity_cores()));
}

} // namespace zelvane::web
