// The machine's table of programs: which processes of the session are attached, and whether
// each is busy, asleep waiting for input or waiting for a child.  The test driver reads it to
// know when a session has settled.
#include "zelvane/machine.h"
#include "machine_shared.h"
#include "process.h"

#include <cerrno>
#include <errno.h> // program_invocation_name
#include <cstdlib>
#include <cstring>
#include <climits>
#include <csignal>
#include <string>
#include <unistd.h>

namespace zelvane {

namespace {

std::string read_link(const char* path) {
    char buffer[PATH_MAX];
    ssize_t n = readlink(path, buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return std::string(buffer, static_cast<std::size_t>(n));
}

} // namespace

void release_program_slot() {
    // Only the process that took the slot gives it back (a fork copies the exit handler).
    ProcessContext::Slot& own = process().slot;
    if (!own.slot || getpid() != own.pid) return;
    if (Machine* m = machine_if_any()) release_picture(*m); // the screen a program ends on is shown
    own.slot->child_pid.store(0);
    own.slot->state.store(ProgramState::Free);
    own.slot->pid.store(0);
    own.slot = nullptr;
}

bool process_alive(std::int32_t pid) {
    if (pid <= 0) return false;
    return kill(pid, 0) == 0 || errno == EPERM;
}

std::string executable_name() {
    std::string path = read_link("/proc/self/exe");
    if (path.empty()) {
        // the C library keeps argv[0] for us; the basename is all we need
        path = program_invocation_name ? program_invocation_name : "";
    }
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string executable_directory() {
    std::string path = read_link("/proc/self/exe");
    auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

void register_program(Machine& m, const std::string& name) {
    ProcessContext::Slot& own = process().slot;
    if (own.slot) return;
    const std::int32_t me = getpid();
    for (ProgramSlot& slot : m.session.programs) {
        std::int32_t holder = slot.pid.load();
        if (holder != 0 && process_alive(holder)) continue;
        // a slot left behind by a process that died without exiting is free again
        if (!slot.pid.compare_exchange_strong(holder, me)) continue;
        std::size_t n = std::min(name.size(), sizeof slot.name - 1);
        std::memcpy(slot.name, name.data(), n);
        slot.name[n] = '\0';
        slot.child_pid.store(0);
        slot.state.store(ProgramState::Running);
        own.slot = &slot;
        own.pid = me;
        static bool handler_installed = false; // once per process, whatever a test resets
        if (!handler_installed) {
            std::atexit(release_program_slot);
            handler_installed = true;
        }
        return;
    }
    // Every slot taken: the program still runs, only the driver cannot see it settle.
}

ProgramSlot* program_slot() {
    const ProcessContext::Slot& own = process().slot;
    return getpid() == own.pid ? own.slot : nullptr;
}

void set_program_state(ProgramState state, std::int32_t child_pid) {
    ProgramSlot* slot = program_slot();
    if (!slot) return;
    // the child goes in first, so a reader that sees WaitingChild also sees whom it waits for
    slot->child_pid.store(state == ProgramState::WaitingChild ? child_pid : 0);
    slot->state.store(state);
}

} // namespace zelvane
