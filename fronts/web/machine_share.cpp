// Where the server's processors and memory come from.  cgroup v2 has one hierarchy ("0::/path"
// in proc/self/cgroup); v1 has one per controller, each mounted on its own.  Inside a container
// the cgroup's path may name a folder of the host's that the container's mount does not show:
// then the mount's own top is the container's cgroup.
#include "machine_share.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <optional>
#include <sched.h>
#include <sstream>
#include <vector>

namespace zelvane::web {

namespace {

namespace fs = std::filesystem;

// These two set what one seat costs in seats_for: 1 GiB free allows 16 seats by memory, 2 cores
// allow 16 by CPU.
constexpr long long kSessionMemory = 64ll << 20;
constexpr int kSeatsPerCore = 8;

// A file that is absent, unreadable or empty gives nullopt, which the callers take as "no limit
// stated here" and go on.
std::optional<std::string> first_line(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    if (!in || !std::getline(in, line)) return std::nullopt;
    return line;
}

std::optional<long long> number(const std::string& text) {
    // Only plain digits pass, so "max" and "-1", the kernel's words for no limit, come back as
    // nullopt rather than as a number.
    if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoll(text);
}

std::optional<long long> number_in(const fs::path& file) {
    const auto line = first_line(file);
    return line ? number(*line) : std::nullopt;
}

struct Mount {
    std::string root;   // the folder of the hierarchy mounted there
    fs::path point;     // where, under the real root
    std::string supers; // cgroup v1: the controllers, among the super options
    bool v2 = false;
};

// Reads the mount table under the given root, keeping the cgroup mounts alone. Each mount point is
// made relative before the join, since joining an absolute path would throw the root away.
std::vector<Mount> cgroup_mounts(const fs::path& root) {
    std::vector<Mount> mounts;
    std::ifstream in(root / "proc/self/mountinfo");
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string id, parent, device, mount_root, point, word;
        words >> id >> parent >> device >> mount_root >> point;
        // A mountinfo line has a varying number of optional fields here, closed by a lone "-"; the
        // type, source and super options can only be found by reading past it.
        while (words >> word && word != "-") {
        }
        std::string type, source, supers;
        words >> type >> source >> supers;
        if (type != "cgroup" && type != "cgroup2") continue;
        // The added commas let a controller be searched as a whole word: ",cpu," is found in
        // ",rw,cpu,cpuacct," but not in ",rw,cpuacct,".
        mounts.push_back({mount_root, root / fs::path(point).relative_path(), "," + supers + ",", type == "cgroup2"});
    }
    return mounts;
}

// The folders of the server's cgroup for a controller ("" for v2), from its own up to the top
// of the mount.
std::vector<fs::path> cgroup_folders(const fs::path& root, const std::string& controller) {
    const std::vector<Mount> mounts = cgroup_mounts(root);
    std::ifstream in(root / "proc/self/cgroup");
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find(':');
        const auto second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        // For "4:cpu,cpuacct:/x" this gives ",cpu,cpuacct," and the path "/x"; for the v2 line
        // "0::/x" the middle is empty and gives ",,".
        const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
        const std::string path = line.substr(second + 1);
        const bool v2 = line.substr(0, first) == "0" && controllers == ",,";
        if (controller.empty() != v2 || (!v2 && controllers.find("," + controller + ",") == std::string::npos))
            continue;
        for (const Mount& mount : mounts) {
            if (mount.v2 != v2 || (!v2 && mount.supers.find("," + controller + ",") == std::string::npos)) continue;
            fs::path own = mount.point;
            // The prefix must end at a slash, or a mount of "/a/b" would claim the path "/a/bc".
            // With the mount root "/a/b", the path "/a/b/c" leaves "/c", looked up under the mount
            // point.
            const bool below_root = mount.root == "/" || path == mount.root ||
                                    (path.rfind(mount.root, 0) == 0 && path[mount.root.size()] == '/');
            if (below_root) {
                const std::string below = path.substr(mount.root == "/" ? 1 : mount.root.size());
                own = mount.point / fs::path(below).relative_path();
            }
            std::error_code ec;
            // With the error code passed in, a folder that cannot be examined counts as absent
            // instead of throwing.
            if (!fs::is_directory(own, ec)) own = mount.point;
            std::vector<fs::path> folders;
            // The parents are listed too because a limit set on any of them also binds the cgroups
            // below. The second test ends the walk at a path that is its own parent.
            for (fs::path at = own;; at = at.parent_path()) {
                folders.push_back(at);
                if (at == mount.point || at == at.parent_path()) break;
            }
            return folders;
        }
    }
    return {};
}

struct CpuLimit {
    double cores;
    std::string from;
};

// Every folder of both hierarchies makes an offer and the fewest cores win; on a tie the earlier
// offer stays, so the nearest folder is named. "150000 100000" in cpu.max is 1.5 cores.
std::optional<CpuLimit> cpu_limit(const fs::path& root) {
    std::optional<CpuLimit> tightest;
    auto offer = [&](long long quota, long long period, const std::string& from) {
        if (quota <= 0 || period <= 0) return;
        const double cores = static_cast<double>(quota) / static_cast<double>(period);
        if (!tightest || cores < tightest->cores)
            tightest = CpuLimit{cores, from + " " + std::to_string(quota) + "/" + std::to_string(period)};
    };
    for (const fs::path& folder : cgroup_folders(root, "")) {
        const auto line = first_line(folder / "cpu.max");
        if (!line) continue;
        std::istringstream words(*line);
        std::string quota, period;
        words >> quota >> period;
        if (const auto q = number(quota), p = number(period); q && p) offer(*q, *p, "cgroup cpu.max");
    }
    for (const fs::path& folder : cgroup_folders(root, "cpu")) {
        const auto quota = first_line(folder / "cpu.cfs_quota_us"); // -1: no quota
        const auto period = number_in(folder / "cpu.cfs_period_us");
        if (quota && period)
            if (const auto q = number(*quota)) offer(*q, *period, "cgroup cpu.cfs_quota_us");
    }
    return tightest;
}

struct MemoryLimit {
    long long free;
    std::string from;
};

// Compares what is left, not the limits themselves: a parent at 1900 of 2048 MiB leaves 148, and
// so beats an own limit of 512 with 100 used, which leaves 412.
std::optional<MemoryLimit> memory_limit(const fs::path& root) {
    std::optional<MemoryLimit> tightest;
    auto offer = [&](long long limit, std::optional<long long> used, const std::string& from) {
        // Use above the limit counts as nothing free, and use that cannot be read counts as zero.
        const long long free = std::max(0ll, limit - used.value_or(0));
        if (!tightest || free < tightest->free) tightest = MemoryLimit{free, from};
    };
    for (const fs::path& folder : cgroup_folders(root, "")) {
        if (const auto limit = number_in(folder / "memory.max")) // "max": none
            offer(*limit, number_in(folder / "memory.current"), "cgroup memory.max");
    }
    // v1 says "no limit" with a number near the largest it can hold
    constexpr long long kV1Unlimited = 1ll << 62;
    for (const fs::path& folder : cgroup_folders(root, "memory")) {
        if (const auto limit = number_in(folder / "memory.limit_in_bytes"); limit && *limit < kV1Unlimited)
            offer(*limit, number_in(folder / "memory.usage_in_bytes"), "cgroup memory.limit_in_bytes");
    }
    return tightest;
}

std::optional<long long> mem_available(const fs::path& root) {
    std::ifstream in(root / "proc/meminfo");
    std::string key;
    long long kb = 0;
    // Takes the name and the number, then skips the rest of the line (the unit), so that the next
    // read starts on a name.
    while (in >> key >> kb) {
        if (key == "MemAvailable:") return kb * 1024;
        in.ignore(4096, '\n');
    }
    return std::nullopt;
}

std::string cores_text(double cores) {
    char text[32];
    std::snprintf(text, sizeof text, cores == std::floor(cores) ? "%.0f" : "%.2f", cores);
    return text;
}

} // namespace

// Starts from the affinity count and lets a cgroup limit only lower it, possibly below one core.
// Memory is likewise the smaller of the two figures; a negative value means that neither was
// found.
MachineShare measure_share(const fs::path& root, int affinity_cores) {
    MachineShare share;
    share.cores = std::max(1, affinity_cores);
    share.cores_from = "CPU affinity";
    if (const auto limit = cpu_limit(root); limit && limit->cores < share.cores) {
        share.cores = limit->cores;
        share.cores_from = limit->from;
    }
    if (const auto available = mem_available(root)) {
        share.memory = *available;
        share.memory_from = "MemAvailable";
    }
    if (const auto limit = memory_limit(root); limit && (share.memory < 0 || limit->free < share.memory)) {
        share.memory = limit->free;
        share.memory_from = limit->from + ", less what is in use";
    }
    return share;
}

int affinity_cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // If the affinity cannot be read, one core is assumed.
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return std::max(1, CPU_COUNT(&set));
}

int seats_for(const MachineShare& share) {
    // The small addition keeps a product that rounding left just under a whole number from losing
    // a seat.
    long long seats = static_cast<long long>(std::floor(share.cores * kSeatsPerCore + 1e-9));
    if (share.memory >= 0) seats = std::min(seats, share.memory / kSessionMemory);
    // At least one seat is given, even with no memory free; the upper bound keeps the cast to int
    // in range.
    return static_cast<int>(std::clamp(seats, 1ll, 100000ll));
}

// Gives, for example, "1.50 cores (cgroup cpu.max 150000/100000), 412 MiB free (cgroup memory.max,
// less what is in use)"; the memory part is left out when unknown.
std::string describe(const MachineShare& share) {
    std::string text = cores_text(share.cores) + (share.cores == 1 ? " core (" : " cores (") + share.cores_from + ")";
    if (share.memory >= 0) text += ", " + std::to_string(share.memory >> 20) + " MiB free (" + share.memory_from + ")";
    return text;
}

} // namespace zelvane::web
