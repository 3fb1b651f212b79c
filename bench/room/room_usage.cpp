// What a room of zelvane-web costs.
#include "room_usage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "zelvane/test/procfs.h"
#include "session_limits.h"

namespace zelvane::web::bench {
namespace {

// The process group from /proc, or 0 when the stat file can't be read or parsed, as when the
// process ended after it was listed.
pid_t group_of(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The program's name stands in parentheses and may itself hold spaces or ')', so fields are
    // counted from the last one: "42 (a) b) S 1 40" gives group 40.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    char state = 0;
    int parent = 0, group = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d %d", &state, &parent, &group) != 3) return 0;
    return group;
}

// Reads 0 for a thread that ended before its file was opened.
double task_seconds(const std::filesystem::path& task) {
    std::ifstream stat(task / "schedstat");
    unsigned long long ns = 0;
    return stat >> ns ? static_cast<double>(ns) / 1e9 : 0;
}

} // namespace

RoomUsage room_usage(pid_t server, const std::vector<test::StartedSession>& sessions, bool with_memory) {
    std::set<pid_t> groups;
    for (const auto& s : sessions)
        groups.insert(s.launcher);
    RoomUsage u;
    std::error_code ec;
    // With `ec`, a server already gone gives an empty loop here, not an exception.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(server) + "/task", ec)) {
        const double seconds = task_seconds(task.path());
        u.server_tids[static_cast<pid_t>(std::atol(task.path().filename().c_str()))] = seconds;
        u.cpu += seconds;
    }
    if (with_memory) u.memory += process_memory(server);
    u.processes = 1;
    DIR* proc = opendir("/proc");
    while (dirent* e = proc ? readdir(proc) : nullptr) {
        const long pid = std::strtol(e->d_name, nullptr, 10);
        // Names such as "self" parse to 0 and drop out; the server was counted above, thread by
        // thread.
        if (pid <= 0 || pid == server || !groups.count(group_of(static_cast<pid_t>(pid)))) continue;
        u.cpu += zelvane::test::cpu_seconds(static_cast<pid_t>(pid));
        if (with_memory) u.memory += process_memory(static_cast<pid_t>(pid));
        u.processes++;
    }
    if (proc) closedir(proc);
    return u;
}

// Threads are matched by id: one started between the readings counts from 0, one that ended is
// left out. From 1.5 s to 3.5 s over 4 s is 50.
double busiest_thread(const RoomUsage& before, const RoomUsage& after, double seconds) {
    double most = 0;
    for (const auto& [tid, now] : after.server_tids) {
        const auto was = before.server_tids.find(tid);
        most = std::max(most, now - (was == before.server_tids.end() ? 0 : was->second));
    }
    return seconds > 0 ? most / seconds * 100 : 0;
}

// Nearest rank, on a sorted copy; 0 when empty. Ten values at 0.9 give 8.1 + 0.5, cut to index 8,
// the ninth smallest.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

} // namespace zelvane::web::bench
