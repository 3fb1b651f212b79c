// What the machine's own files share inside the platform: the futex on input_seq, the
// program slots and the start of the display process.
#pragma once
#include "zelvane/machine.h"
#include "zelvane/program_lookup.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace zelvane {

// Sleeps while word still holds expected, at most timeout_ms (a negative timeout: no limit).
// The futex is the shared kind: sleepers and wakers live in different processes.
void futex_wait(std::atomic<std::uint32_t>& word, std::uint32_t expected, int timeout_ms);
void futex_wake_all(std::atomic<std::uint32_t>& word);

// Takes a free slot (or one whose process has gone) for this process under the given name and
// frees it again when the process exits.
void register_program(Machine& m, const std::string& name);
// The basename of the running executable (from /proc/self/exe, else the given argv[0]).
std::string executable_name();
// The directory of the running executable, empty when unknown.
std::string executable_directory();

// Starts zelvane-display for a machine this process has just created, when a display is
// available and the program is found next to the running executable or on PATH.
void start_display(Machine& m, int fd);

} // namespace zelvane
