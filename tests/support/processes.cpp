// Children started as asked, the processes in /proc, and the session's machine seen from outside.
#include "zelvane/test/processes.h"

#include "zelvane/host.h"
#include "zelvane/input.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zelvane::test {

namespace fs = std::filesystem;

pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& env, const Spawning& how) {
    if (words.empty()) return -1;
    std::optional<std::string> path = words.front();
    if (path->find('/') == std::string::npos)
        path = how.on_path ? host::find_on_path(*path) : host::join(how.dir, *path);
    if (!path) return -1;
    std::vector<char*> envp;
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const int streams[3] = {how.in, how.out, how.err};
    for (int fd = 0; fd < 3; ++fd) {
        if (streams[fd] == kDevNull)
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
        else if (streams[fd] >= 0)
            posix_spawn_file_actions_adddup2(&actions, streams[fd], fd);
    }
    if (!how.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, how.dir.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (how.own_group) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    const host::Started started = host::spawn(*path, words, envp.data(), &actions, &attributes);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return started ? started.pid : -1;
}

std::vector<std::string> environment_without(const std::vector<std::string>& prefixes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool dropped = false;
        for (const std::string& prefix : prefixes)
            dropped = dropped || entry.rfind(prefix, 0) == 0;
        if (!dropped) env.push_back(entry);
    }
    return env;
}

pid_t start_as_from_shell(const std::vector<std::string>& words, const AsFromShell& how) {
    std::vector<std::string> env = environment_without({kMachineFdVariable});
    env.insert(env.end(), how.env.begin(), how.env.end());
    return spawn(words, env,
                 {.in = kDevNull,
                  .out = kDevNull,
                  .err = how.keep_errors ? kOurStream : kDevNull,
                  .dir = how.dir,
                  .own_group = true,
                  .on_path = how.on_path});
}

bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit, std::chrono::microseconds step) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(step);
    }
    return true;
}

void end_process(pid_t pid, std::chrono::milliseconds grace) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const bool ended = wait_until(
        [pid] {
            return waitpid(pid, nullptr, WNOHANG) != 0; // ended and reaped, or not ours to wait for
        },
        grace, std::chrono::milliseconds(5));
    if (ended) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

bool running(pid_t pid) {
    if (pid <= 0) return false;
    FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (!f) return false;
    char state = 'Z';
    if (std::fscanf(f, "%*d %*s %c", &state) != 1) state = 'Z';
    std::fclose(f);
    return state != 'Z' && state != 'X';
}

namespace {

// A process can end while its /proc file is read; the stream library reports the failed read by
// throwing, whatever its exception mask: such a process has nothing to tell.
std::string first_line(const fs::path& path) {
    try {
        std::ifstream in(path);
        std::string line;
        std::getline(in, line);
        return line;
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

} // namespace

bool asleep_in_a_wait(pid_t task) {
    const fs::path proc = "/proc/" + std::to_string(task);
    const std::string wchan = first_line(proc / "wchan");
    if (!wchan.empty() && wchan != "0") return wchan.find("futex") != std::string::npos;
    const std::string stat = first_line(proc / "stat");
    const std::size_t name_end = stat.rfind(')');
    return name_end != std::string::npos && name_end + 2 < stat.size() && stat[name_end + 2] == 'S';
}

std::vector<ProcessInfo> all_processes() {
    std::vector<ProcessInfo> out;
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string pid = it->path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string text = first_line(it->path() / "stat");
        // the name may hold spaces and brackets: the fields start after its last ')'
        const std::size_t open = text.find('('), close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) continue;
        ProcessInfo p;
        p.pid = std::stoi(pid);
        p.name = text.substr(open + 1, close - open - 1);
        int ppid = 0, group = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d %d", &p.state, &ppid, &group) != 3) continue;
        p.ppid = ppid;
        p.group = group;
        out.push_back(p);
    }
    return out;
}

std::vector<pid_t> live_processes(pid_t group) {
    std::vector<pid_t> pids;
    for (const ProcessInfo& p : all_processes())
        if (p.group == group && p.state != 'Z' && p.state != 'X') pids.push_back(p.pid);
    return pids;
}

std::vector<pid_t> processes_in(pid_t group) {
    std::vector<pid_t> pids;
    for (const ProcessInfo& p : all_processes())
        if (p.group == group) pids.push_back(p.pid);
    return pids;
}

std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> pids;
    for (const ProcessInfo& p : all_processes())
        if (p.ppid == parent) pids.push_back(p.pid);
    return pids;
}

std::optional<MachineMapping> attach_to_machine_of(pid_t pid) {
    const fs::path fds = "/proc/" + std::to_string(pid) + "/fd";
    std::error_code ec;
    for (fs::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code link_ec;
        if (fs::read_symlink(it->path(), link_ec).string().find("/memfd:zelvane-machine") != 0) continue;
        const int fd = open(it->path().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        auto mapping = attach_machine(fd);
        close(fd); // the mapping holds the memory; the descriptor is not needed
        if (mapping) return mapping;
    }
    return std::nullopt;
}

const ProgramSlot* slot_of(Machine& machine, const std::string& name) {
    for (const ProgramSlot& slot : machine.session.programs)
        if (slot.pid.load() != 0 && name == slot.name) return &slot;
    return nullptr;
}

bool waits_for_input(Machine& machine, const std::string& name) {
    const ProgramSlot* slot = slot_of(machine, name);
    return slot && slot->state.load() == ProgramState::WaitingInput;
}

bool click_read(Machine& machine, int x, int y, std::chrono::milliseconds limit) {
    move_pointer(machine, x, y);
    for (bool down : {true, false}) {
        if (down)
            press_mouse_button(machine, MouseButton::Left);
        else
            release_mouse_button(machine, MouseButton::Left);
        const std::uint32_t seq = machine.session.input_seq.load();
        if (!wait_until([&] { return static_cast<std::int32_t>(machine.session.mouse_seen.load() - seq) >= 0; }, limit))
            return false;
    }
    return true;
}

} // namespace zelvane::test
