// What the machine's own files share inside the platform: the futex on input_seq, the
// program slots and the start of the display process.
#pragma once
#include "zelvane/machine.h"
#include "zelvane/program_lookup.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace zelvane {

// Sleeps while word still holds expected, at most timeout_ms (a negative timeout: no limit).
// The futex is the shared kind: sleepers and wakers live in different processes.
void futex_wait(std::atomic<std::uint32_t>& word, std::uint32_t expected, int timeout_ms);
void futex_wake_all(std::atomic<std::uint32_t>& word);

// Gives this program's slot back (at exit, or when a test resets the process).
void release_program_slot();
// Takes a free slot (or one whose process has gone) for this process under the given name and
// frees it again when the process exits.
void register_program(Machine& m, const std::string& name);
// The basename of the running executable (from /proc/self/exe, else the given argv[0]).
std::string executable_name();
// The directory of the running executable, empty when unknown.
std::string executable_directory();

// Starts zelvane-display for a machine this process has just created, when a display is
// available and the program is found next to the running executable or on PATH, and waits until
// its window is open.  Returns why the window could not open, in one sentence.
std::optional<std::string> start_display(Machine& m, int fd);

// Looks (at most every few milliseconds) whether the machine's creator or its window has ended;
// if so, powers the machine off and returns true.  The creator also reaps a window that died.
bool watch_session(Machine& m);
// Ends this program once the power is off: status 0, or 128 + the termination signal that
// switched the machine off.
[[noreturn]] void end_program();
// SIGTERM, SIGINT and SIGHUP power the machine off (a second one ends the program at once);
// SIGXFSZ is ignored, so a write past the file size limit fails instead of killing the program.
void prepare_session_ending();
// Closes the descriptors of the watch (a test that resets the process).
void close_session_watch();

// The steady clock every process of the machine shares, in nanoseconds.
std::int64_t steady_now_ns();

} // namespace zelvane
