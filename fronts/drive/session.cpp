// A driven session: the headless machine, the program started in it with its output caught,
// the input steps that wait until a program has seen them, and the wait for a settled screen.
#include "zelvane/drive.h"
#include "recorder.h"
#include "zelvane/host.h"
#include "zelvane/program_lookup.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zelvane::drive {

namespace {

using Clock = std::chrono::steady_clock;

// How long shutdown lets programs end by themselves after the power goes off before it kills the
// process group.
constexpr int kShutdownGraceMs = 2000;

// Compares counters that may wrap round: the signed difference stays right while the two are less
// than 2^31 apart. With seen 2 and seq 0xFFFFFFFE the difference is 4, so seen counts as newer
// although it is the smaller number.
bool newer_or_same(std::uint32_t seen, std::uint32_t seq) {
    return static_cast<std::int32_t>(seen - seq) >= 0;
}

// Words for idle's timeout message, which lists only slots with a live process. A Free state there
// therefore belongs to a program that has its slot but has not set a state yet.
const char* state_name(ProgramState s) {
    switch (s) {
    case ProgramState::Free:
        return "starting";
    case ProgramState::Running:
        return "busy";
    case ProgramState::WaitingInput:
        return "waiting for input";
    case ProgramState::WaitingChild:
        return "waiting for a child";
    }
    return "?";
}

struct Pipe {
    int read = -1, write = -1;
    bool open() {
        int fds[2];
        // Close-on-exec keeps these descriptors out of the started program. Only the copies that
        // start makes with dup2 survive there, since dup2 clears the flag on the copy.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void close_both() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
        read = write = -1;
    }
};

} // namespace

Session::Session(Key, Options options, MachineMapping mapping)
    : options_(std::move(options)), mapping_(std::move(mapping)) {}

// Finds the program, creates the machine, starts the recorder if asked, then spawns the program
// with its output on two pipes. On failure it returns null with the reason in error, and whatever
// was already made is released by its owner.
std::unique_ptr<Session> Session::start(const Options& options, const std::vector<std::string>& command,
                                        std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<Session> {
        if (error) *error = why;
        return nullptr;
    };
    if (command.empty()) return fail("no program to start");
    const std::string dir = options.dir.empty() ? "." : options.dir;
    std::optional<std::string> path = find_program(command.front(), dir);
    if (!path)
        return fail(command.front() + ": no such program (looked in " + dir + ", beside the driver and on PATH)");
    std::error_code ec;
    // Made absolute because the child changes to options.dir before the program is run, and a
    // relative path would then be looked up from there.
    std::string absolute = std::filesystem::absolute(*path, ec).string();

    MachineOptions machine_options;
    machine_options.mouse = options.mouse;
    machine_options.vga = options.vga;
    machine_options.time_scale = options.time_scale;
    machine_options.start_display = false;
    std::string why;
    auto mapping = create_machine(machine_options, &why);
    if (!mapping) return fail("cannot create the machine: " + why);
    auto session = std::make_unique<Session>(Key{}, options, std::move(*mapping));
    if (!options.audio_path.empty()) {
        // the recorder plays the card from before the first program starts
        session->recorder_ = Recorder::start(session->machine(), options.audio_path, &why);
        if (!session->recorder_) return fail("--audio: " + why);
    }

    // the environment: ours, with the machine named in it
    std::vector<std::string> env;
    // The '=' is part of the comparison, so a variable whose name merely begins the same is kept.
    // An inherited entry of this exact name is dropped, or the program would find two and might
    // use the wrong machine.
    const std::string prefix = std::string(kMachineFdVariable) + "=";
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, prefix.c_str(), prefix.size()) != 0) env.emplace_back(*e);
    env.push_back(prefix + std::to_string(session->mapping_.fd()));
    std::vector<char*> envp = host::argv_of(env);
    std::vector<std::string> words = command;
    words.front() = absolute;

    Pipe out, err;
    if (!out.open() || !err.open()) {
        out.close_both();
        return fail(std::string("pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    if (!options.dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.dir.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0); // the session's own process group: ended as one
    // Without this flag the group set above is ignored, the child stays in the driver's own group,
    // and the kill by group in shutdown would not find it.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    const host::Started child = host::spawn(absolute, words, envp.data(), &actions, &attr);
    const pid_t pid = child.pid;
    const int rc = child.error;
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(out.write);
    ::close(err.write);
    // The parent's write ends are closed by now. Were they left open, the pipes would never report
    // end of file and pump_output could not tell that every writer is gone.
    if (rc != 0) {
        ::close(out.read);
        ::close(err.read);
        return fail(absolute + ": cannot start: " + std::strerror(rc));
    }
    session->pid_ = pid;
    session->out_fd_ = out.read;
    session->err_fd_ = err.read;
    // pump_output reads each pipe until nothing is left, and on a blocking descriptor that last
    // read would hang the driver.
    fcntl(out.read, F_SETFL, O_NONBLOCK);
    fcntl(err.read, F_SETFL, O_NONBLOCK);
    return session;
}

Session::~Session() {
    // The order matters: shutdown still pumps output, so the pipes close after it. The recorder is
    // reset here as well because shutdown returns early when no program was started, and it must
    // stop playing before the machine's mapping goes.
    shutdown();
    recorder_.reset();
    if (out_fd_ >= 0) ::close(out_fd_);
    if (err_fd_ >= 0) ::close(err_fd_);
}

// Reads what the programs have written, forwarding it; waits at most wait_ms for more.
void Session::pump_output(int wait_ms) {
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    // Counts the pipes still open. With none left there is nothing to poll, so the wait is slept
    // instead; otherwise the loops that call this would spin.
    const int n = (out_fd_ >= 0) + (err_fd_ >= 0);
    if (n == 0) {
        if (wait_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
        return;
    }
    // When only the error pipe is open it moves to the first place, because poll looks at just the
    // first n entries.
    if (out_fd_ < 0) fds[0] = fds[1];
    if (::poll(fds, static_cast<nfds_t>(n), wait_ms) <= 0) return;
    char buffer[4096];
    // Both pipes are tried whichever one woke the poll. An empty one fails its read at once and
    // ends its inner loop.
    for (int* fd : {&out_fd_, &err_fd_}) {
        if (*fd < 0) continue;
        for (;;) {
            ssize_t got = ::read(*fd, buffer, sizeof buffer);
            if (got > 0) {
                const bool is_out = fd == &out_fd_;
                // Only standard output is kept, and before it is forwarded, so output() holds it
                // even when forwarding is off or the write fails.
                if (is_out) stdout_.append(buffer, static_cast<std::size_t>(got));
                if (options_.forward_output) {
                    if (::write(is_out ? STDOUT_FILENO : STDERR_FILENO, buffer, static_cast<std::size_t>(got)) < 0) {
                    }
                }
                continue;
            }
            if (got == 0) { // every writer is gone
                ::close(*fd);
                *fd = -1;
            }
            break;
        }
    }
}

const std::string& Session::output() {
    pump_output(0);
    return stdout_;
}

std::optional<int> Session::exit_status() {
    // A child can be reaped only once, so its status is kept and waitpid is not called again. An
    // empty result means it is still running.
    if (!status_ && pid_ > 0) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) status_ = host::exit_code(status);
    }
    return status_;
}

bool Session::anything_alive() {
    // The first program may end while others it started live on, so the machine's slots are looked
    // at too. A slot whose process has died without clearing it does not count.
    if (!exit_status()) return true;
    for (const ProgramSlot& slot : machine().session.programs)
        if (slot.pid.load() != 0 && process_alive(slot.pid.load())) return true;
    return false;
}

// Every program of the session asleep in a poll, or waiting for a child that is itself part of
// the machine, and every input seen by some poll.
bool Session::settled() {
    Machine& m = machine();
    std::vector<const ProgramSlot*> live;
    for (const ProgramSlot& slot : m.session.programs)
        if (slot.pid.load() != 0 && process_alive(slot.pid.load())) live.push_back(&slot);
    auto attached = [&](std::int32_t pid) {
        return std::any_of(live.begin(), live.end(), [&](const ProgramSlot* s) { return s->pid.load() == pid; });
    };
    // Without this look, the time between the spawn and the program taking its slot would pass for
    // a settled machine with nobody in it.
    if (!exit_status() && !attached(pid_)) return false; // started, not yet attached
    for (const ProgramSlot* slot : live) {
        switch (slot->state.load()) {
        case ProgramState::WaitingInput:
            break;
        case ProgramState::WaitingChild:
            if (!attached(slot->child_pid.load())) return false; // e.g. a sound still playing
            break;
        default:
            return false;
        }
    }
    // A sleeping program may not have woken yet for the last input, so the counters must agree
    // too. With no program left nobody can see it, and the machine counts as settled.
    return live.empty() || newer_or_same(m.session.input_seen.load(), m.session.input_seq.load());
}

StepResult Session::idle(int quiet_ms) {
    Machine& m = machine();
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.timeout_ms);
    std::uint32_t generation = m.hardware.video.generation.load();
    auto quiet_since = Clock::now();
    for (;;) {
        const auto now = Clock::now();
        const std::uint32_t g = m.hardware.video.generation.load();
        // Any screen change or unsettled look starts the quiet time afresh. With quiet_ms 40 and a
        // change at 30 ms, the step holds at 70 ms at the earliest. The quiet test comes before
        // the deadline, so a screen that settles at the last look still holds.
        if (!settled() || g != generation) {
            generation = g;
            quiet_since = now;
        } else if (now - quiet_since >= std::chrono::milliseconds(quiet_ms)) {
            return StepResult::held();
        }
        if (now >= deadline) {
            std::string states;
            for (const ProgramSlot& slot : m.session.programs)
                if (slot.pid.load() != 0 && process_alive(slot.pid.load()))
                    states += std::string(" ") + slot.name + " (" + std::to_string(slot.pid.load()) + ") " +
                              state_name(slot.state.load()) + ";";
            if (states.empty()) states = " no program attached;";
            return StepResult::error("idle: not settled after " + std::to_string(options_.timeout_ms) +
                                     " ms:" + states);
        }
        pump_output(1);
    }
}

// Waits until seen reaches seq, pumping output meanwhile so that a program blocked on a full pipe
// can go on. It is an error when nobody is left to see the input or when the timeout runs out.
StepResult Session::wait_seen(const std::atomic<std::uint32_t>& seen, std::uint32_t seq, const char* what) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.timeout_ms);
    while (!newer_or_same(seen.load(), seq)) {
        // the last program may have seen it and ended between the two looks
        if (!anything_alive() && !newer_or_same(seen.load(), seq)) {
            const std::optional<int> status = exit_status();
            return StepResult::error(
                std::string(what) + ": no program is running to see it" +
                (status ? " (the program ended with status " + std::to_string(*status) + ")" : ""));
        }
        if (Clock::now() >= deadline)
            return StepResult::error(std::string(what) + ": no program read it within " +
                                     std::to_string(options_.timeout_ms) + " ms");
        pump_output(1);
    }
    return StepResult::held();
}

StepResult Session::move(int x, int y) {
    move_pointer(machine(), x, y);
    return StepResult::held();
}

StepResult Session::press(MouseButton button) {
    press_mouse_button(machine(), button);
    // The number is read after the press, so that the wait is for this press and not for an
    // earlier input. Mouse steps watch mouse_seen, while key watches input_seen.
    return wait_seen(machine().session.mouse_seen, machine().session.input_seq.load(), "press");
}

StepResult Session::release(MouseButton button) {
    release_mouse_button(machine(), button);
    return wait_seen(machine().session.mouse_seen, machine().session.input_seq.load(), "release");
}

StepResult Session::click(int x, int y, MouseButton button) {
    move(x, y);
    if (StepResult r = press(button); !r) return r;
    // Sent only once the press has been seen, so a program that polls gets to look while the
    // button is down. tap sends its input in one call and waits once.
    StepResult r = release(button);
    // A press that ended every program (the last click of a lesson run on its own) leaves its
    // release nobody to reach, and that is no failure.
    if (r.outcome == Outcome::Error && !anything_alive()) return StepResult::held();
    return r;
}

StepResult Session::tap(int x, int y, MouseButton button) {
    move(x, y);
    tap_mouse_button(machine(), button);
    return wait_seen(machine().session.mouse_seen, machine().session.input_seq.load(), "tap");
}

StepResult Session::key(std::uint16_t code) {
    Machine& m = machine();
    auto waiting = [&m] {
        // Adding the ring's size keeps the sum from going negative once tail has wrapped. In a
        // ring of 16 words, head 14 and tail 2 give (2 - 14 + 16) % 16 = 4 keys.
        return (m.hardware.keyboard.tail - m.hardware.keyboard.head + kKeyRingWords) % kKeyRingWords;
    };
    // Counted before the push, so an unread key leaves one more than this. With 0 before, 0
    // afterwards means the key was taken, while 1 means it still waits and the error stands.
    const int before = waiting();
    if (!push_key(m, code)) return StepResult::failed("key: the keyboard buffer is full (15 keys wait)");
    StepResult r = wait_seen(m.session.input_seen, m.session.input_seq.load(), "key");
    // A program that takes the key in the moment it arrives may count its look as one before the
    // key and end on it (the Esc that ends a program): a key gone from the buffer was read.
    if (r.outcome == Outcome::Error && !anything_alive() && waiting() <= before) return StepResult::held();
    return r;
}

StepResult Session::type(std::string_view text) {
    for (char c : text) {
        auto code = character_key(c);
        if (!code)
            return StepResult::error(std::string("type: no key types the byte ") +
                                     std::to_string(static_cast<unsigned char>(c)));
        // Each character waits until it has been seen before the next is sent. The first that
        // fails ends the step, and those before it stay typed.
        if (StepResult r = key(*code); !r) return r;
    }
    return StepResult::held();
}

StepResult Session::sleep(int ms) {
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < end) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        // Output arriving ends the poll early, so the loop goes by the clock. The lower bound of 1
        // ms matters when less than a millisecond is left: that rounds to 0, and the loop would
        // spin.
        pump_output(static_cast<int>(std::clamp<long long>(left, 1, 20)));
    }
    return StepResult::held();
}

StepResult Session::exit(std::optional<int> code) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.timeout_ms);
    // Waits for the program that start launched, not for others it may have left running.
    while (!exit_status()) {
        if (Clock::now() >= deadline)
            return StepResult::error("exit: still running after " + std::to_string(options_.timeout_ms) + " ms");
        pump_output(1);
    }
    // Collects what the program wrote just before it ended, so that a later look at the output
    // finds it.
    pump_output(0);
    // A wrong status is a failed expectation, whereas a program that is still running is an error.
    if (code && *status_ != *code) return StepResult::failed("exit: status " + std::to_string(*status_));
    return StepResult::held();
}

void Session::shutdown() {
    // Does its work once, so it may be called before the destructor calls it again.
    if (pid_ <= 0 || shut_down_) return;
    shut_down_ = true;
    power_off(machine());
    const auto deadline = Clock::now() + std::chrono::milliseconds(kShutdownGraceMs);
    while (anything_alive() && Clock::now() < deadline)
        pump_output(1);
    // whatever did not end at its poll (or never polls) ends now, with all it started
    if (kill(-pid_, 0) == 0) kill(-pid_, SIGKILL);
    // After the kill this wait may block, since the program is bound to end. If its status was
    // already collected there is no child left to wait for.
    if (!status_) {
        int status = 0;
        if (waitpid(pid_, &status, 0) == pid_) status_ = host::exit_code(status);
    }
    pump_output(0);
    recorder_.reset(); // the recording holds everything up to the last program's end
}

} // namespace zelvane::drive
