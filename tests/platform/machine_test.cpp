// The shared machine: attaching, the table of programs, idle waits and the power switch.
#include "bios.h"
#include "graphics.h"
#include "machine_fixture.h"
#include "machine_shared.h"
#include "zelvane/input.h"
#include "zelvane/random.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include "zelvane/test/case_name.h"
#include "zelvane/test/processes.h"

namespace zelvane {
namespace {

using namespace std::chrono_literals;

// Waits (boundedly) for a condition that another process brings about.
bool eventually(const std::function<bool()>& condition) {
    // The limit turns a condition that does not come true into a failed check instead of a test
    // that hangs.
    return test::wait_until(condition, 10s, 1ms);
}

// A program of the session: a child process that attaches through the environment, as one
// started by the command interpreter does, and runs body.
pid_t start_program(int fd, const std::function<void()>& body) {
    // There is no exec after the fork, so the child still has the descriptor under the same
    // number, even one marked close-on-exec, and body can use what the test had in memory.
    pid_t pid = fork();
    if (pid == 0) {
        setenv(kMachineFdVariable, std::to_string(fd).c_str(), 1);
        // The fork copied the test's own choice of machine. It is dropped so that machine() has to
        // find one through the variable set just above.
        use_machine(nullptr);
        machine();
        body();
        // std::exit runs the exit handlers, which _exit would skip. Most bodies here loop without
        // end, so those children leave only when the power goes off.
        std::exit(0);
    }
    return pid;
}

// Blocks until the child has ended and reaps it. A death by signal is folded into the number as a
// shell does it: SIGKILL, signal 9, gives 137, so it cannot pass for a clean 0.
int exit_status(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The result points into the shared table, not to a copy, so its state goes on changing under the
// reader. Null means that no slot holds this pid now, which is normal before the child has
// registered and after it has left.
const ProgramSlot* slot_of(const Machine& m, pid_t pid) {
    for (const ProgramSlot& s : m.session.programs)
        if (s.pid.load() == pid) return &s;
    return nullptr;
}

TEST(MachineAttach, SecondMappingSharesTheState) {
    MachineMapping created = testing::make_machine({.mouse = false, .vga = false, .time_scale = 0});
    std::string error;
    auto attached = attach_machine(created.fd(), &error);
    ASSERT_TRUE(attached) << error;
    EXPECT_EQ((*attached)->hardware.has_vga, 0);
    EXPECT_EQ((*attached)->hardware.mouse.present, 0);
    // Written through one mapping and read through the other: a private copy of the machine would
    // pass the checks above but not this one.
    created->hardware.video.memory[1234] = 9;
    EXPECT_EQ((*attached)->hardware.video.memory[1234], 9);
}

// A file that attach_machine must refuse, given by its size and the four bytes at its start.
struct NotAMachine {
    const char* name;
    std::size_t size;
    std::uint32_t magic;
    friend std::ostream& operator<<(std::ostream& os, const NotAMachine& c) { return os << c.name; }
};

class MachineAttachRefusal : public ::testing::TestWithParam<NotAMachine> {};

TEST_P(MachineAttachRefusal, SaysWhy) {
    int fd = memfd_create("not-a-machine", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(GetParam().size)), 0);
    // The empty case gets no magic, because writing four bytes would make the file four bytes long
    // and no longer empty.
    if (GetParam().size >= sizeof(std::uint32_t)) {
        std::uint32_t magic = GetParam().magic;
        ASSERT_EQ(pwrite(fd, &magic, sizeof magic, 0), static_cast<ssize_t>(sizeof magic));
    }
    std::string error;
    EXPECT_FALSE(attach_machine(fd, &error));
    EXPECT_FALSE(error.empty());
    close(fd);
}

// Each of the last two cases has one thing wrong: TooSmall carries the right magic, so only its
// size can refuse it, and WrongMagic has the full size, so only its magic can.
INSTANTIATE_TEST_SUITE_P(Descriptors, MachineAttachRefusal,
                         ::testing::Values(NotAMachine{"Empty", 0, 0}, NotAMachine{"TooSmall", 4096, kMachineMagic},
                                           NotAMachine{"WrongMagic", sizeof(Machine), 0x12345678}),
                         zelvane::test::case_name);

TEST(MachineAttach, ChildAttachesThroughTheEnvironmentAndTakesASlot) {
    MachineMapping m = testing::make_machine({.time_scale = 0});
    pid_t pid = start_program(m.fd(), [] {
        for (;;)
            bioskey(1);
    });
    ASSERT_TRUE(eventually([&] { return slot_of(*m.get(), pid) != nullptr; }));
    EXPECT_STREQ(slot_of(*m.get(), pid)->name, "platform_tests");
    power_off(*m.get());
    // Waiting for the child's end comes before the look at the table. Checked earlier, the slot
    // could still be in use.
    EXPECT_EQ(exit_status(pid), 0);
    EXPECT_EQ(slot_of(*m.get(), pid), nullptr); // freed at exit
}

TEST(MachineAttach, SlotOfAProcessThatDiedIsTakenAgain) {
    MachineMapping m = testing::make_machine({.time_scale = 0});
    pid_t dead = fork();
    if (dead == 0) _exit(0);
    // Reaping matters here: until then the dead child is a zombie and its pid still exists.
    exit_status(dead);
    // Every slot is filled with the dead pid and marked running, so none is free and the new
    // program can only get in by taking over one of these.
    for (ProgramSlot& s : m->session.programs) {
        s.pid.store(dead);
        s.state.store(ProgramState::Running);
    }
    pid_t pid = start_program(m.fd(), [] {
        for (;;)
            bioskey(1);
    });
    ASSERT_TRUE(eventually([&] { return slot_of(*m.get(), pid) != nullptr; }));
    power_off(*m.get());
    EXPECT_EQ(exit_status(pid), 0);
}

TEST(MachineIdle, PollingProgramFallsAsleepAndSeesInjectedInput) {
    MachineMapping m = testing::make_machine({.time_scale = 0});
    pid_t pid = start_program(m.fd(), [] {
        for (;;) {
            REGS r{};
            // Function 3 of the mouse interrupt asks for position and buttons. With the key peek
            // after it, each turn of the loop looks at both kinds of input.
            r.x.ax = 3;
            int86(0x33, &r, &r);
            bioskey(1);
        }
    });
    ASSERT_TRUE(eventually([&] {
        // The slot may not be taken yet on the first tries, hence the null check before its state
        // is read.
        const ProgramSlot* s = slot_of(*m.get(), pid);
        return s && s->state.load() == ProgramState::WaitingInput;
    }));
    press_mouse_button(*m.get(), MouseButton::Left);
    // The number is read after the press, so it counts that press. The program has caught up once
    // the seen number equals it; the key below is followed the same way through input_seen.
    const std::uint32_t pressed = m->session.input_seq.load();
    EXPECT_TRUE(eventually([&] { return m->session.mouse_seen.load() == pressed; }));
    push_key(*m.get(), 0x1E61);
    const std::uint32_t typed = m->session.input_seq.load();
    EXPECT_TRUE(eventually([&] { return m->session.input_seen.load() == typed; }));
    // and it settles again once nothing more happens
    EXPECT_TRUE(eventually([&] { return slot_of(*m.get(), pid)->state.load() == ProgramState::WaitingInput; }));
    power_off(*m.get());
    EXPECT_EQ(exit_status(pid), 0);
}

// Two watchers of one screen (a learner's page and the teacher's view of it): one that returns
// at once, having missed nothing, must not leave the other asleep through the next change.
TEST(MachineIdle, AWatcherThatWakesLeavesTheOtherMarkedForTheNextChange) {
    MachineMapping m = testing::make_machine({.time_scale = 0});
    Machine& machine = *m.get();
    // Read before the thread starts, so a change made at any time after this differs from what the
    // sleeper was told is on screen.
    const std::uint32_t shown = machine.hardware.video.generation.load();
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        wait_video_change(machine, shown, -1);
        woke = true;
    });
    // A nonzero display_waiting shows that the sleeper has marked itself as waiting, but not yet
    // that it is asleep, which is why a short pause follows.
    ASSERT_TRUE(eventually([&] { return machine.session.display_waiting.load() != 0; }));
    std::this_thread::sleep_for(20ms);         // into its futex wait, past the generation it read
    // Any number other than the current one will do. If shown is 0, the unsigned subtraction wraps
    // to the largest value, which still differs.
    wait_video_change(machine, shown - 1, -1); // returns at once: that generation is long gone
    video_changed(machine);
    // Kept in a variable and checked only after the join: leaving the test here with the thread
    // still joinable would end the whole process.
    const bool heard = eventually([&] { return woke.load(); });
    if (!heard) { // let the sleeper go so that the test ends
        // Puts back by hand the mark that the other watcher took away, so that the next change
        // wakes the sleeper and the join below can return.
        machine.session.display_waiting.fetch_add(1);
        video_changed(machine);
    }
    sleeper.join();
    EXPECT_TRUE(heard) << "the change after the other watcher's return woke nobody";
}

TEST(MachineIdle, DrawingKeepsAPollingProgramBusy) {
    MachineMapping m = testing::make_machine({.time_scale = 0});
    pid_t pid = start_program(m.fd(), [] {
        for (;;) {
            bioskey(1);
            // The flip makes the picture really differ on each turn, and video_changed then
            // announces it. Without this drawing the loop would be the polling that falls asleep
            // in the test above.
            machine().hardware.video.memory[0] ^= 1;
            video_changed(machine());
        }
    });
    ASSERT_TRUE(eventually([&] { return slot_of(*m.get(), pid) != nullptr; }));
    // Time for many polls, so a program that was going to be put to sleep would be asleep by now.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(slot_of(*m.get(), pid)->state.load(), ProgramState::Running);
    power_off(*m.get());
    EXPECT_EQ(exit_status(pid), 0);
}

// Compared as a whole with the error text, so a change of wording in the program has to be made
// here too.
constexpr const char* kNoScreen = "there is no display to open the window on (DISPLAY is not set); "
                                  "set ZELVANE_HEADLESS=1 to run without one";

// One environment and what must come of it. When refused is set the test stops after checking that
// sentence, so started counts only for cases that get a machine.
struct DisplayCase {
    const char* name;
    const char* display; // DISPLAY, or nullptr: unset
    bool headless;       // ZELVANE_HEADLESS set
    bool started;
    const char* answer = "ready";  // what the window tells its creator once it tried to open
    const char* refused = nullptr; // the whole sentence when no machine is made
    friend std::ostream& operator<<(std::ostream& os, const DisplayCase& c) { return os << c.name; }
};

class MachineDisplay : public ::testing::TestWithParam<DisplayCase> {};

// The creator of a machine starts zelvane-display (here a stand-in on PATH that notes its
// arguments and answers as the case says) only when there is a screen and nobody asked for a
// headless run; a window that could not open leaves no machine and a sentence that says why.
TEST_P(MachineDisplay, StartsOnlyWithAScreen) {
    namespace fs = std::filesystem;
    // The pid in the name keeps test processes that run at the same time out of each other's
    // folder.
    const fs::path dir = fs::temp_directory_path() / ("zv-display-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path noted = dir / "arguments";
    // The script gets --fd N --creator P --ready-fd R, so $6 is R, the descriptor on which the
    // creator waits for the answer. The arguments are noted before the answer is sent.
    std::ofstream(dir / "zelvane-display")
        << "#!/bin/sh\necho \"$@\" > " << noted.string() << "\neval \"echo '" << GetParam().answer << "' >&$6\"\n";
    fs::permissions(dir / "zelvane-display", fs::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* old_display = std::getenv("DISPLAY");
    // Copied because the text behind getenv's pointer may not outlive the setenv calls below. The
    // pointer itself is used later only to tell unset from empty.
    const std::string kept_display = old_display ? old_display : "";
    const bool was_headless = std::getenv("ZELVANE_HEADLESS") != nullptr;
    setenv("PATH", (dir.string() + ":" + old_path).c_str(), 1);
    // Without this a Wayland session on the test computer could count as a screen in the cases
    // that are to have none.
    unsetenv("WAYLAND_DISPLAY");
    if (GetParam().display)
        setenv("DISPLAY", GetParam().display, 1);
    else
        unsetenv("DISPLAY");
    if (GetParam().headless)
        setenv("ZELVANE_HEADLESS", "1", 1);
    else
        unsetenv("ZELVANE_HEADLESS");

    std::string error;
    auto m = create_machine({.time_scale = 0, .start_display = true}, &error);
    const pid_t display = m ? (*m)->session.display_pid.load() : 0;
    if (display > 0) exit_status(display);

    // The environment is put back before the first check, since a failing ASSERT returns at once
    // and would leave the changes to later tests.
    setenv("PATH", old_path.c_str(), 1);
    if (old_display)
        setenv("DISPLAY", kept_display.c_str(), 1);
    else
        unsetenv("DISPLAY");
    if (was_headless)
        setenv("ZELVANE_HEADLESS", "1", 1);
    else
        unsetenv("ZELVANE_HEADLESS");
    if (GetParam().refused) {
        EXPECT_FALSE(m);
        EXPECT_EQ(error, GetParam().refused);
        fs::remove_all(dir);
        return;
    }
    ASSERT_TRUE(m) << error;
    EXPECT_EQ(display > 0, GetParam().started);
    if (GetParam().started) {
        std::ifstream in(noted);
        std::string line;
        std::getline(in, line);
        // rfind from position 0 tests for a prefix. The line is compared only up to --ready-fd
        // because the number after it is not known to the test.
        EXPECT_EQ(line.rfind(
                      "--fd " + std::to_string(m->fd()) + " --creator " + std::to_string(getpid()) + " --ready-fd ", 0),
                  0u)
            << line;
    } else {
        // The script writes this file first of all, so its absence shows that it was not run.
        EXPECT_FALSE(fs::exists(noted));
    }
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Screens, MachineDisplay,
                         ::testing::Values(DisplayCase{"WithAScreen", ":7", false, true},
                                           DisplayCase{
                                               "UnreachableScreen", ":7", false, false, "No available video device",
                                               "the window could not open on display :7 (No available video device); "
                                               "set ZELVANE_HEADLESS=1 to run without one"},
                                           DisplayCase{"HeadlessAsked", ":7", true, false},
                                           DisplayCase{"HeadlessWithoutScreen", nullptr, true, false},
                                           DisplayCase{"EmptyDisplay", "", false, false, "ready", kNoScreen},
                                           DisplayCase{"NoScreen", nullptr, false, false, "ready", kNoScreen}),
                         zelvane::test::case_name);

struct WaitCase {
    const char* name;
    void (*wait)();
    friend std::ostream& operator<<(std::ostream& os, const WaitCase& c) { return os << c.name; }
};

class MachinePower : public ::testing::TestWithParam<WaitCase> {};

// Whatever a program is waiting in, switching the power off ends it with status 0.
TEST_P(MachinePower, OffEndsAProgramWaitingIn) {
    // Scale 1 where the other tests use 0: the delay of 60000 ms is then a real minute, well
    // beyond the 10 s limit, so the program cannot leave it by itself in the meantime.
    MachineMapping m = testing::make_machine({.time_scale = 1});
    pid_t pid = start_program(m.fd(), [] {
        for (;;)
            GetParam().wait();
    });
    // The slot is asked for first, so that a sleep while the child is still attaching is not taken
    // for the wait under test.
    ASSERT_TRUE(eventually([&] { return slot_of(*m.get(), pid) != nullptr && test::asleep_in_a_wait(pid); }))
        << "the program never fell asleep in its wait";
    power_off(*m.get());
    EXPECT_EQ(exit_status(pid), 0);
}

INSTANTIATE_TEST_SUITE_P(Waits, MachinePower,
                         ::testing::Values(WaitCase{"KeyboardPeek", [] { bioskey(1); }},
                                           WaitCase{"KeyRead", [] { bioskey(0); }},
                                           WaitCase{"MousePressQuery",
                                                    [] {
                                                        REGS r{};
                                                        r.x.ax = 5;
                                                        int86(0x33, &r, &r);
                                                    }},
                                           WaitCase{"LongDelay", [] { delay(60000); }}),
                         zelvane::test::case_name);

TEST(MachinePower, OffBeforeADelayEndsItAtOnce) {
    MachineMapping m = testing::make_machine({.time_scale = 0});
    pid_t pid = start_program(m.fd(), [] {
        // The program switches itself off, so the power is surely gone before the delay starts.
        // Status 3 would show that delay had returned.
        power_off(machine());
        delay(0);
        std::exit(3); // not reached
    });
    EXPECT_EQ(exit_status(pid), 0);
}

// A process killed while it holds the machine's lock, in the middle of an update that left the
// keyboard ring and the mouse limits broken: a program waiting for the lock goes on once the holder
// is gone, and finds the mouse and the keyboard whole again.
TEST(MachineLock, OutlivesAHolderKilledInsideIt) {
    MachineMapping m = testing::make_machine({.time_scale = 0});
    Machine& machine = *m.get();
    // Through this pipe the holder tells that it has the lock and has done its damage. The waiter
    // is forked only after that byte, so it cannot get the lock first.
    int inside[2];
    ASSERT_EQ(pipe(inside), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        MachineLock lock(machine);
        machine.hardware.keyboard.tail = 200;
        machine.hardware.mouse.min_x = 600;
        machine.hardware.mouse.max_x = 20;
        machine.hardware.mouse.x = 900;
        machine.hardware.mouse.buttons = 0xFF;
        (void)!write(inside[1], "i", 1);
        // The lock stays in scope for as long as this loop runs, and SIGKILL runs no destructors,
        // so it is never released in the normal way.
        for (;;)
            pause();
    }
    char c = 0;
    ASSERT_EQ(read(inside[0], &c, 1), 1);
    close(inside[0]);
    close(inside[1]);
    const pid_t waiter = fork();
    // The status carries push_key's answer. _exit keeps the child from running the exit handlers
    // it inherited from the test process.
    if (waiter == 0) _exit(push_key(machine, 0x1C0D) ? 0 : 1);
    std::this_thread::sleep_for(50ms);
    // With WNOHANG, waitpid gives 0 while the child is still running.
    EXPECT_EQ(waitpid(waiter, nullptr, WNOHANG), 0) << "the waiter went past a lock that was held";

    kill(holder, SIGKILL);
    EXPECT_EQ(exit_status(holder), 128 + SIGKILL);
    int status = -1;
    const bool went_on = eventually([&] { return waitpid(waiter, &status, WNOHANG) == waiter; });
    if (!went_on) {
        // A stuck waiter is killed and reaped before the check fails, so that it does not outlive
        // the test.
        kill(waiter, SIGKILL);
        exit_status(waiter);
    }
    ASSERT_TRUE(went_on) << "the waiter is still stuck at the lock";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    {
        MachineLock lock(machine); // taken again at once: it is consistent now
        const Keyboard& k = machine.hardware.keyboard;
        // Adding the ring's length before the remainder keeps the count right when the tail has
        // wrapped: head on the last word and tail on 0 give 1. The holder's tail of 200 must be
        // gone for this to hold.
        EXPECT_EQ((k.tail - k.head + kKeyRingWords) % kKeyRingWords, 1) << "the emptied ring holds the new key";
        EXPECT_EQ(k.ring[k.head], 0x1C0D);
        const MouseDriver& mouse = machine.hardware.mouse;
        // The limits 600 and 20 come back in order as 20 to 600, x at 900 is pulled in to 600, and
        // of the buttons 0xFF only the low three bits stay, which is 7.
        EXPECT_EQ(mouse.min_x, 20);
        EXPECT_EQ(mouse.max_x, 600);
        EXPECT_EQ(mouse.x, 600);
        EXPECT_EQ(mouse.buttons, 7);
    }
    move_pointer(machine, 10, 10);
    // The mended limits are in force as well: a move to 10 stops at the lower limit of 20.
    EXPECT_EQ(machine.hardware.mouse.x, 20);
}

// Everything a program keeps for itself goes with one reset, so a test starts as a fresh program.
TEST(ProcessContext, ResetForgetsWhatTheProgramKeptForItself) {
    MachineMapping m = testing::make_machine({.time_scale = 0});
    // Earlier tests in this process may have drawn random numbers or used far pointers, so the
    // first value is taken from a fresh start.
    reset_process_context();
    const int first_random = dos_rand();
    use_machine(m.get());
    register_program(*m.get(), "context-test");
    ASSERT_NE(program_slot(), nullptr);
    int a = 0, b = 0;
    // Segments are handed out as addresses are first asked for: a gets the first and b another.
    // After the reset b is asked for first and must get the number a had.
    const unsigned short segment_a = FP_SEG(&a);
    EXPECT_NE(FP_SEG(&b), segment_a);
    dos_srand(77);
    // Both a new seed and a fixed source are set, so the value after the reset matches the first
    // one only if both are forgotten.
    set_rand_source([] { return 5; });
    setcolor(3);

    reset_process_context();
    EXPECT_EQ(machine_if_any(), nullptr);
    EXPECT_EQ(program_slot(), nullptr);
    EXPECT_EQ(slot_of(*m.get(), getpid()), nullptr) << "the slot is given back";
    EXPECT_EQ(FP_SEG(&b), segment_a) << "the far pointers start again";
    EXPECT_EQ(dos_rand(), first_random) << "the generator starts from its first seed, without the test's source";
    EXPECT_EQ(getcolor(), WHITE);
}

} // namespace
} // namespace zelvane
