#include "run_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace courseware_run {

fs::path make_run_dir() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    static const zelvane::test::TempDir root("courseware-run"); // removed with everything in it as the process ends
    const fs::path dir = root.path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    zelvane::test::place_run_files(dir, zelvane::test::Placed::Copied); // the programs must lie in dir itself
    return dir;
}

void install_fake(const fs::path& dir, const std::string& fake, const std::string& as) {
    zelvane::test::place_file(fs::path(FAKE_PROGRAMS) / fake, dir, as, zelvane::test::Placed::Copied);
}

void write_file(const fs::path& path, const std::string& bytes) {
    fs::remove(path); // never through a link into the build's run directory
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_file(const fs::path& path) {
    // A process can end while its /proc files are read; the stream library reports the failed read
    // by throwing, whatever its exception mask: such a process has nothing to tell.
    try {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

int descriptor_count(pid_t pid) {
    int n = 0;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec), end; !ec && it != end; it.increment(ec))
        ++n;
    return n;
}

// The inode of the machine's memory as this process maps it.
std::string machine_inode(const void* address) {
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<std::uintptr_t>(address);
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode;
        fields >> range >> perms >> offset >> device >> inode;
        const std::size_t dash = range.find('-');
        const auto from = std::stoull(range.substr(0, dash), nullptr, 16);
        const auto to = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (from <= at && at < to) return inode;
    }
    return {};
}

// The processes that map the machine with that inode.
std::vector<pid_t> mapping_processes(const std::string& inode) {
    std::vector<pid_t> pids;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::istringstream maps(read_file(entry.path() / "maps")); // empty when the process ended meanwhile
        for (std::string line; std::getline(maps, line);) {
            if (line.find("zelvane-machine") == std::string::npos) continue;
            std::istringstream fields(line);
            std::string range, perms, offset, device, node;
            fields >> range >> perms >> offset >> device >> node;
            if (node == inode) {
                pids.push_back(std::stoi(name));
                break;
            }
        }
    }
    return pids;
}

ScopedEnv::ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        had_ = true;
        old_ = old;
    }
    setenv(name, value.c_str(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

} // namespace courseware_run
