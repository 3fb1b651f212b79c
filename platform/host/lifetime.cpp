// How a session ends whole, whatever dies: the machine powers off when its creator or its window
// ends for any reason, a termination signal to any program powers it off as closing the window
// does, and a program whose power is off ends, telling how it was ended.
#include "process.h"
#include "machine_shared.h"
#include "zelvane/machine.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zelvane {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kWatchEvery = std::chrono::milliseconds(10); // how often a poll looks at the others

// A process's end as a descriptor that becomes readable when it ends (a zombie has ended too).
int open_pidfd(pid_t pid) {
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// Keeps watch.fd on the process pid; with no pid (or pid being ourselves) there is nothing to watch.
void follow(ProcessContext::Watched& watch, pid_t pid) {
    if (pid == getpid()) pid = 0;
    if (watch.pid == pid) return;
    if (watch.fd >= 0) close(watch.fd);
    watch.pid = pid;
    watch.fd = pid > 0 ? open_pidfd(pid) : -1;
}

bool ended(const ProcessContext::Watched& watch) {
    if (watch.pid <= 0) return false;
    if (watch.fd < 0) return !process_alive(watch.pid); // no pidfd here: a zombie still counts as alive
    pollfd p{watch.fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

extern "C" void on_termination(int sig) {
    ProcessContext& p = process();
    if (p.ending_signal != 0) { // asked again before the first was done: end at once
        std::signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    p.ending_signal = sig;
    if (Machine* m = p.machine) power_off(*m); // an atomic store and a futex wake: safe here
}

} // namespace

bool watch_session(Machine& m) {
    ProcessContext& p = process();
    const auto now = Clock::now();
    if (now < p.next_watch) return false;
    p.next_watch = now + kWatchEvery;
    follow(p.creator, m.session.creator_pid.load());
    follow(p.display, m.session.display_pid.load());
    const bool creator_gone = ended(p.creator);
    const bool display_gone = ended(p.display);
    if (!creator_gone && !display_gone) return false;
    // The window's own process is our child when we made the machine: it leaves no zombie.
    if (display_gone && m.session.creator_pid.load() == getpid()) waitpid(p.display.pid, nullptr, WNOHANG);
    if (m.hardware.power.load() != 0) power_off(m);
    return true;
}

void end_program() {
    ProcessContext& p = process();
    // a window that was killed is our child when we made the machine: no zombie is left of it
    if (Machine* m = p.machine; m && m->session.creator_pid.load() == getpid()) {
        if (const pid_t display = m->session.display_pid.load(); display > 0) waitpid(display, nullptr, WNOHANG);
    }
    const int sig = p.ending_signal;
    std::exit(sig ? 128 + sig : 0);
}

void prepare_session_ending() {
    static bool done = false; // dispositions belong to the process, whatever a test resets
    if (done) return;
    done = true;
    struct sigaction action {};
    action.sa_handler = on_termination;
    sigemptyset(&action.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &action, nullptr);
    // A file grown past its limit is a write that failed, reported where it is made.
    std::signal(SIGXFSZ, SIG_IGN);
}

void close_session_watch() {
    ProcessContext& p = process();
    follow(p.creator, 0);
    follow(p.display, 0);
}

} // namespace zelvane
