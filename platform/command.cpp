// The command interpreter: runs one command line as DOS did and waits for it.  The program is
// started directly, never through a shell, with the machine's descriptor inherited so that it
// attaches to the same screen, mouse and keyboard.
#include "dos.h"
#include "zelvane/program_lookup.h"
#include "zelvane/host.h"
#include "zelvane/machine.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace zelvane {

namespace {

// While a child runs, Ctrl-C and Ctrl-\ are the child's business, as under system().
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
    struct sigaction old_int_ {}, old_quit_ {};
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
    pid_t done;
    do {
        done = waitpid(pid, &status, 0);
    } while (done < 0 && errno == EINTR);
    program_busy();
    check_power();
    return done == pid ? host::exit_code(status) : -1;
}
