// What each program keeps for itself beside the shared machine: the machine it uses, its slot in
// the machine's table, the pacing of its idle polls, its far pointers, its random generator and
// its graphics library's state.  One per process, in one place, so that a test can start afresh.
#pragma once
#include "graphics_state.h"
#include "zelvane/machine.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <csignal>
#include <functional>
#include <sys/types.h>

namespace zelvane {

struct ProcessContext {
    Machine* machine = nullptr; // the machine this process uses, once it has one

    struct Slot {
        ProgramSlot* slot = nullptr; // this program's entry in the machine's table
        pid_t pid = 0;               // who took it: a forked copy of the process owns nothing
    } slot;

    struct Pacing {
        std::uint32_t last_input_seq = 0;
        std::uint32_t last_generation = 0;
        int idle_run = 0; // polls in a row that saw nothing new
        std::chrono::steady_clock::time_point paced_until{};
    } pacing;

    struct FarPointers {
        std::array<const void*, 64> table{}; // a segment names one slot; a full table reuses its oldest
        std::size_t next = 0;
    } far_pointers;

    struct Random {
        std::uint32_t state = 1;
        std::function<int()> source; // a test's own values, while set
    } random;

    bgi::State graphics;

    // The processes the session lives with, each watched through a descriptor of its end.
    struct Watched {
        pid_t pid = 0;
        int fd = -1;
    };
    Watched creator, display;
    pid_t own_window = 0; // the window process this program started for the machine it made
    std::chrono::steady_clock::time_point next_watch{};
    volatile std::sig_atomic_t ending_signal = 0; // the termination signal that ended the session
};

// This process's context.
ProcessContext& process();

} // namespace zelvane
