// Programs started for a test or a benchmark and a session's processes seen from outside: a
// child started with the streams, directory and environment asked for (as a user starts one from
// a shell, for instance), a look at the processes in /proc, the machine another process made,
// its program slots and a click that a program has read.  No test framework here: the
// benchmarks use it as well as the tests.
#pragma once
#include "zelvane/machine.h"

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zelvane::test {

// How a child's standard streams are given: a descriptor of ours, or one of these.
inline constexpr int kOurStream = -1; // the stream stays the one we have
inline constexpr int kDevNull = -2;   // the stream is /dev/null

struct Spawning {
    int in = kOurStream, out = kOurStream, err = kOurStream;
    std::string dir = {};  // where the child starts (empty: where we are)
    bool own_group = true; // a process group of its own, so that it and all it starts end together
    bool on_path = true;   // a first word without a slash names a program on our PATH; otherwise one in dir
};

// Starts words (the first a path, or a name found as Spawning says) with env as its whole
// environment; the child's pid, or -1.
pid_t spawn(const std::vector<std::string>& words, const std::vector<std::string>& env, const Spawning& how = {});

// Ends a process we started: SIGTERM, then SIGKILL once grace has passed, and reaps it.
void end_process(pid_t pid, std::chrono::milliseconds grace = std::chrono::seconds(1));

// Our environment without the variables whose entries start with one of the prefixes ("DISPLAY=").
std::vector<std::string> environment_without(const std::vector<std::string>& prefixes);

// What differs between programs started as a user starts them from a shell.
struct AsFromShell {
    std::string dir = {};              // where it starts (empty: where we are)
    std::vector<std::string> env = {}; // entries added to our environment
    bool keep_errors = false;          // standard error stays ours; otherwise thrown away with the output
    bool on_path = true;               // a first word without a slash is found on PATH; otherwise in dir
};

// A program started as a user starts it from a shell: a process group of its own, nothing on
// standard input, its output thrown away, and no machine in its environment, so that it makes
// the machine itself.  The child's pid, or -1.
pid_t start_as_from_shell(const std::vector<std::string>& words, const AsFromShell& how = {});

// Asks done every step until it says yes (true) or limit has passed (false).
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit,
                std::chrono::microseconds step = std::chrono::milliseconds(2));

// A process that is running: not gone, and not a zombie waiting for its parent.
bool running(pid_t pid);

// Whether a process or thread (by its kernel id) sleeps in a futex wait now, as every wait of the
// machine does; where the kernel hides the wait's name, whether it sleeps at all.
bool asleep_in_a_wait(pid_t task);

// One process as /proc shows it now.
struct ProcessInfo {
    pid_t pid = 0, ppid = 0, group = 0;
    char state = '?'; // 'Z' a zombie, 'X' ending
    std::string name; // the command name, as long as the kernel keeps it
};
std::vector<ProcessInfo> all_processes();

// The processes of a process group that have not ended (zombies not counted).
std::vector<pid_t> live_processes(pid_t group);
// Every process of the group, zombies too.
std::vector<pid_t> processes_in(pid_t group);
// The children of a process, ended or not (a child that was never waited for shows here).
std::vector<pid_t> children_of(pid_t parent);

// The machine of another process, found among its descriptors and mapped here too.
std::optional<MachineMapping> attach_to_machine_of(pid_t pid);

// The machine's slot of the program of that name, or null.
const ProgramSlot* slot_of(Machine& machine, const std::string& name);
// Whether the program of that name waits for input.
bool waits_for_input(Machine& machine, const std::string& name);

// A left click at (x, y) that a program of the session has read, press and release each within
// limit; false when one of them was not read.
bool click_read(Machine& machine, int x, int y, std::chrono::milliseconds limit);

} // namespace zelvane::test
