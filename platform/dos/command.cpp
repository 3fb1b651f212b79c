// The command interpreter: runs one command line as DOS did and waits for it.  The program is
// started directly, never through a shell, with the machine's descriptor inherited so that it
// attaches to the same screen, mouse and keyboard.
#include "dos.h"
#include "machine_shared.h"
#include "process.h"
#include "zelvane/host.h"
#include "zelvane/program_lookup.h"
#include "zelvane/machine.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zelvane {

namespace {

// While a child runs, Ctrl-C and Ctrl-\ are the child's business, as under system(): a terminal
// sends them to the whole foreground group, so the child gets them too, and a program of ours
// powers the machine off on SIGINT; the parent ends once its child has.
class SignalsForChild {
  public:
    SignalsForChild() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGINT, &ignore, &old_int_);
        sigaction(SIGQUIT, &ignore, &old_quit_);
        sigset_t chld;
        sigemptyset(&chld);
        sigaddset(&chld, SIGCHLD);
        sigprocmask(SIG_BLOCK, &chld, &old_mask_);
    }
    ~SignalsForChild() {
        sigaction(SIGINT, &old_int_, nullptr);
        sigaction(SIGQUIT, &old_quit_, nullptr);
        sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
    }
    SignalsForChild(const SignalsForChild&) = delete;
    SignalsForChild& operator=(const SignalsForChild&) = delete;

    const sigset_t& old_mask() const { return old_mask_; }

  private:
    struct sigaction old_int_ {
    }, old_quit_{};
    sigset_t old_mask_{};
};

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

int bad_command() {
    std::fputs("Bad command or file name\n", stdout);
    std::fflush(stdout);
    return 1;
}

constexpr int kLookEveryMs = 50;
constexpr auto kTermAfter = std::chrono::milliseconds(100); // a program of ours ends sooner at its poll
constexpr auto kKillAfter = std::chrono::milliseconds(500);

// Waits for the child and keeps watch on the session meanwhile.  Once the machine is off (or its
// creator or window gone), a child that does not end at its next poll (one that never polls, or
// hangs) is ended: asked with SIGTERM, then killed.
pid_t wait_child(pid_t pid, int& status) {
    using Clock = std::chrono::steady_clock;
    const int end_fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    Clock::time_point off_since{};
    bool asked = false, killed = false;
    pid_t done;
    for (;;) {
        done = waitpid(pid, &status, WNOHANG);
        if (done != 0 && !(done < 0 && errno == EINTR)) break;
        pollfd p{end_fd, POLLIN, 0};
        poll(&p, end_fd >= 0 ? 1 : 0, kLookEveryMs); // without a pidfd: a short nap
        Machine& m = machine();
        watch_session(m);
        if (m.hardware.power.load() != 0) continue;
        const auto now = Clock::now();
        if (off_since == Clock::time_point{}) off_since = now;
        if (!asked && now - off_since >= kTermAfter) {
            kill(pid, SIGTERM);
            asked = true;
        }
        if (!killed && now - off_since >= kKillAfter) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    if (end_fd >= 0) close(end_fd);
    return done;
}

} // namespace

} // namespace zelvane

int run_command(const char* command) {
    using namespace zelvane;
    CommandLine line = parse_command(command ? command : "");
    if (line.words.empty()) return 0; // an empty line runs nothing, as at the DOS prompt
    std::optional<std::string> path = find_program(line.words.front());
    if (!path) return bad_command();

    machine(); // the child finds the machine through the descriptor named in the environment
    std::vector<std::string> words = line.words;
    words.front() = *path; // the program sees its own path, as DOS passed it

    std::fflush(nullptr); // what we wrote comes before what the child writes
    SignalsForChild signals;
    SpawnSetup setup;
    if (line.output) {
        int flags = O_WRONLY | O_CREAT | (line.append ? O_APPEND : O_TRUNC);
        posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, line.output->c_str(), flags, 0666);
    }
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigdefault(&setup.attr, &defaults);
    posix_spawnattr_setsigmask(&setup.attr, &signals.old_mask());
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    const host::Started child = host::spawn(*path, words, nullptr, &setup.actions, &setup.attr);
    if (!child) return bad_command();
    const pid_t pid = child.pid;
    set_program_state(ProgramState::WaitingChild, pid);
    int status = 0;
    const pid_t done = wait_child(pid, status);
    program_busy();
    // Ctrl+C in a terminal reaches the child and us alike.  We ignored it while the child ran;
    // the child powered the machine off for it (or died of it before it could): we end as
    // interrupted too, not as if all went well.
    const int code = done == pid ? host::exit_code(status) : -1;
    const bool died_of_it = done == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGINT;
    if ((died_of_it || (code == 128 + SIGINT && machine().hardware.power.load() == 0)) &&
        process().ending_signal == 0) {
        process().ending_signal = SIGINT;
        power_off(machine());
    }
    check_power();
    return code;
}
