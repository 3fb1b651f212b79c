// The server's share of the machine, read from a folder laid out as / is: proc/self/cgroup and
// mountinfo lead to the cgroup's files (v2 and v1, a host's view and a container's), the
// tightest of affinity, quota and the limits of the cgroup's parents wins, and the seats follow.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "machine_share.h"
#include "zelvane/test/case_name.h"
#include "zelvane/test/temp_dir.h"

namespace {

using zelvane::web::describe;
using zelvane::web::measure_share;
using zelvane::web::seats_for;

// Each case is a small file tree, kept as a map from relative path to text. The test writes it
// under a fresh temporary folder and hands that folder to measure_share as the root, along with
// the case's CPU affinity, so neither the test machine's own limits nor its processors decide the
// result. The measured share then goes through seats_for and describe. The expected seats fit
// eight to a core and one to 64 MiB, whichever is fewer, with at least one.
constexpr const char* kV2Mount = "30 23 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
// Here the mount's root is /docker/c1, the same path the v1 cases give in proc/self/cgroup, so the
// cgroup's files lie directly at the mount point. In kV2Mount the root is /, and the cgroup's path
// is appended to the mount point instead.
constexpr const char* kV1Mounts = "37 36 0:33 /docker/c1 /sys/fs/cgroup/cpu,cpuacct rw - cgroup cgroup rw,cpu,cpuacct\n"
                                  "40 36 0:36 /docker/c1 /sys/fs/cgroup/memory rw - cgroup cgroup rw,memory\n";
// The three figures differ so that reading the wrong line shows: only MemAvailable gives 16777216
// / 1024 = 16384 MiB.
constexpr const char* kGiB16 = "MemTotal: 24000000 kB\nMemFree: 1000 kB\nMemAvailable: 16777216 kB\n";

struct ShareCase {
    const char* name;
    std::map<std::string, std::string> files;
    int affinity;
    double cores;
    // A fragment the reported source must contain, not its whole text. Where the quota wins it can
    // carry the numbers read, such as 150000/100000 for 1.5 cores, which shows that the parent's
    // file was the one used.
    const char* cores_from;
    // In the first case the limit less the use is 1073741824 - 104857600 bytes, which is 1024 -
    // 100 = 924 MiB. A limit without a usage file beside it counts whole, as the 4096 MiB set two
    // levels up does.
    long long memory_mib; // -1: no figure
    const char* memory_from;
    // With 2 cores and 924 MiB, the cores would allow 16 and the memory 924 / 64 = 14, so 14 is
    // expected. With 32 MiB the memory gives 0, which is raised to 1. Without a memory figure the
    // cores alone decide: 2 cores, 16 seats.
    int seats;
};

const ShareCase kCases[] = {
    {"V2QuotaAndMemoryLimitLessItsUse",
     {{"proc/self/cgroup", "0::/kubepods/pod1/c1\n"},
      {"proc/self/mountinfo", kV2Mount},
      {"proc/meminfo", kGiB16},
      {"sys/fs/cgroup/kubepods/pod1/c1/cpu.max", "200000 100000\n"},
      {"sys/fs/cgroup/kubepods/pod1/c1/memory.max", "1073741824\n"},
      {"sys/fs/cgroup/kubepods/pod1/c1/memory.current", "104857600\n"}},
     15,
     2,
     "cgroup cpu.max 200000/100000",
     924,
     "cgroup memory.max",
     14},
    {"V2ParentsLimitIsTighter",
     {{"proc/self/cgroup", "0::/kubepods/pod1/c1\n"},
      {"proc/self/mountinfo", kV2Mount},
      {"proc/meminfo", kGiB16},
      {"sys/fs/cgroup/kubepods/pod1/c1/cpu.max", "max 100000\n"},
      {"sys/fs/cgroup/kubepods/pod1/c1/memory.max", "max\n"},
      {"sys/fs/cgroup/kubepods/pod1/cpu.max", "150000 100000\n"},
      {"sys/fs/cgroup/kubepods/memory.max", "4294967296\n"}},
     15,
     1.5,
     "cgroup cpu.max 150000/100000",
     4096,
     "cgroup memory.max",
     12},
    // in a container the cgroup's path names a host folder the container's mount does not show
    {"V2ContainerSeesItsCgroupAtTheTop",
     {{"proc/self/cgroup", "0::/machine.slice/libpod-abc.scope\n"},
      {"proc/self/mountinfo", kV2Mount},
      {"proc/meminfo", kGiB16},
      {"sys/fs/cgroup/cpu.max", "100000 100000\n"}},
     15,
     1,
     "cgroup cpu.max",
     16384,
     "MemAvailable",
     8},
    {"V1QuotaAndMemoryLimit",
     {{"proc/self/cgroup", "5:memory:/docker/c1\n4:cpu,cpuacct:/docker/c1\n1:name=systemd:/docker/c1\n"},
      {"proc/self/mountinfo", kV1Mounts},
      {"proc/meminfo", kGiB16},
      {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "300000\n"},
      {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
      {"sys/fs/cgroup/memory/memory.limit_in_bytes", "536870912\n"},
      {"sys/fs/cgroup/memory/memory.usage_in_bytes", "0\n"}},
     15,
     3,
     "cgroup cpu.cfs_quota_us 300000/100000",
     512,
     "cgroup memory.limit_in_bytes",
     8},
    {"V1WithoutLimitsLeavesAffinityAndMemAvailable",
     {{"proc/self/cgroup", "5:memory:/docker/c1\n4:cpu,cpuacct:/docker/c1\n"},
      {"proc/self/mountinfo", kV1Mounts},
      {"proc/meminfo", kGiB16},
      {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
      {"sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"},
      {"sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n"}},
     3,
     3,
     "CPU affinity",
     16384,
     "MemAvailable",
     24},
    {"AffinityTighterThanTheQuota",
     {{"proc/self/cgroup", "0::/\n"},
      {"proc/self/mountinfo", kV2Mount},
      {"proc/meminfo", kGiB16},
      {"sys/fs/cgroup/cpu.max", "800000 100000\n"}},
     3,
     3,
     "CPU affinity",
     16384,
     "MemAvailable",
     24},
    {"LittleMemoryStillOneSeat",
     {{"proc/self/cgroup", "0::/\n"},
      {"proc/self/mountinfo", kV2Mount},
      {"proc/meminfo", kGiB16},
      {"sys/fs/cgroup/memory.max", "33554432\n"}},
     4,
     4,
     "CPU affinity",
     32,
     "cgroup memory.max",
     1},
    {"NothingToRead", {}, 2, 2, "CPU affinity", -1, "", 16},
};

class MachineShareTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(MachineShareTest, TightestFigureWinsAndSaysWhereFrom) {
    const ShareCase& c = GetParam();
    zelvane::test::TempDir root("share");
    for (const auto& [name, text] : c.files) {
        // An ofstream does not create folders, so the file's parents have to exist before it is
        // opened.
        std::filesystem::create_directories((root.path() / name).parent_path());
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // text is on disk before measure_share reads it.
        std::ofstream(root.path() / name) << text;
    }
    const auto share = measure_share(root.path(), c.affinity);
    EXPECT_DOUBLE_EQ(share.cores, c.cores);
    EXPECT_NE(share.cores_from.find(c.cores_from), std::string::npos) << share.cores_from;
    // The shift turns bytes into whole MiB, rounding down. A negative figure is mapped to -1 first
    // and never shifted.
    EXPECT_EQ(share.memory < 0 ? -1 : share.memory >> 20, c.memory_mib);
    EXPECT_NE(share.memory_from.find(c.memory_from), std::string::npos) << share.memory_from;
    EXPECT_EQ(seats_for(share), c.seats) << describe(share);
    EXPECT_NE(describe(share).find(c.cores_from), std::string::npos) << describe(share);
}

INSTANTIATE_TEST_SUITE_P(Shares, MachineShareTest, ::testing::ValuesIn(kCases), zelvane::test::case_name);

} // namespace
