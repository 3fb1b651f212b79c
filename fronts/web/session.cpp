// A session's directory, machine and processes.  The launcher is started with fork and exec so
// that the child can ask for a signal when the server dies and can close every descriptor but
// its own machine's: no session's programs reach another session's machine.
#include "session.h"

#include "zelvane/confine.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

extern char** environ;

namespace zelvane::web {
namespace {

namespace fs = std::filesystem;

constexpr int kChildMachineFd = 3;

// The programs' environment: ours without a display or another machine, with theirs named.
std::vector<std::string> child_environment(const fs::path& dir, const fs::path& data) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('='));
        if (name == kMachineFdVariable || name == kConfineVariable || name == "DISPLAY" || name == "WAYLAND_DISPLAY" ||
            name == "ZELVANE_HEADLESS")
            continue;
        env.emplace_back(entry);
    }
    env.push_back(std::string(kMachineFdVariable) + "=" + std::to_string(kChildMachineFd));
    env.emplace_back("ZELVANE_HEADLESS=1");
    // the programs open names only in the session's folder and the courseware's data
    std::error_code ec;
    env.push_back(std::string(kConfineVariable) + "=" + dir.string() + ":" + fs::canonical(data, ec).string());
    return env;
}

// Links every entry of the run directory into the session's directory.  Links are followed
// for reading; a program that writes a file of its own writes it here.
bool link_data(const fs::path& data, const fs::path& dir, std::string* error) {
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(data, ec)) {
        fs::create_symlink(entry.path(), dir / entry.path().filename(), ec);
        if (ec) break;
    }
    if (ec && error) *error = "cannot link " + data.string() + " into " + dir.string() + ": " + ec.message();
    return !ec;
}

} // namespace

std::unique_ptr<Session> Session::start(const SessionPlace& place, const std::vector<std::string>& arguments,
                                        std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Session> {
        if (error) *error = why;
        return nullptr;
    };
    std::string pattern = (place.temp_root / "session-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return fail("cannot make a session directory: " + std::string(std::strerror(errno)));
    const fs::path dir = pattern;

    MachineOptions options;
    options.start_display = false;
    options.time_scale = place.time_scale;
    std::string why;
    auto mapping = create_machine(options, &why);
    if (!mapping) {
        std::error_code ec;
        fs::remove_all(dir, ec);
        return fail("cannot create the machine: " + why);
    }
    std::unique_ptr<Session> session(new Session(std::move(*mapping), dir));
    if (!link_data(place.data_dir, dir, error)) return nullptr;

    // Everything the child needs is made before the fork: after it only system calls.
    const std::string program = (place.programs_dir / place.launcher).string();
    std::vector<std::string> words{place.launcher};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = child_environment(dir, place.data_dir);
    const SessionLimits limits = place.limits;
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string dir_text = dir.string();
    const int machine_fd = session->mapping_.fd();
    const pid_t server = getpid();
    sigset_t none, all, before;
    sigemptyset(&none);
    sigfillset(&all);

    // The child borrows the server's memory until it runs the launcher (no copy of the server's
    // page tables, which grow with every session), as posix_spawn does: it only makes system
    // calls, and no signal reaches it before its handlers are the default ones.  A sanitizer's
    // runtime wants a child of its own.
    pthread_sigmask(SIG_SETMASK, &all, &before);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const pid_t pid = fork();
#else
    const pid_t pid = vfork();
#endif
    if (pid == 0) {
        for (const int signal : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP})
            std::signal(signal, SIG_DFL);
        // The server's death ends the launcher (and, through the machine, the session).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != server) _exit(127);
        setpgid(0, 0);
        apply_limits_in_child(limits);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (chdir(dir_text.c_str()) != 0) _exit(127);
        const int null_fd = open("/dev/null", O_RDWR);
        if (null_fd >= 0) {
            dup2(null_fd, STDIN_FILENO);
            dup2(null_fd, STDOUT_FILENO);
        }
        if (machine_fd != kChildMachineFd && dup2(machine_fd, kChildMachineFd) < 0) _exit(127);
        if (machine_fd == kChildMachineFd) fcntl(kChildMachineFd, F_SETFD, 0);
        close_range(kChildMachineFd + 1, ~0u, 0);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) return fail("cannot start the launcher: " + std::string(std::strerror(errno)));
    setpgid(pid, pid); // also from this side: the group exists before anyone signals it
    session->leader_ = pid;
    return session;
}

Session::~Session() {
    if (leader_ > 0) {
        power_off();
        kill_processes();
    }
    remove_dir();
}

void Session::power_off() {
    zelvane::power_off(machine());
}

bool Session::processes_gone() const {
    if (leader_ <= 0) return true;
    return kill(-leader_, 0) != 0 && errno == ESRCH;
}

void Session::pause_processes() {
    if (leader_ > 0) kill(-leader_, SIGSTOP);
}

void Session::resume_processes() {
    if (leader_ > 0) kill(-leader_, SIGCONT);
}

void Session::kill_processes() {
    if (leader_ > 0) kill(-leader_, SIGKILL);
}

bool Session::remove_dir() {
    if (dir_.empty()) return true;
    std::error_code ec;
    fs::remove_all(dir_, ec);
    if (ec) return false;
    dir_.clear();
    return true;
}

} // namespace zelvane::web
