// The browser tests' eye on a session's machine, reached through its launcher's descriptor:
//   web_probe PID idle [QUIET_MS] [SEQ N] waits until the machine has had N inputs since its input
//                                     number was SEQ, every program waits for input and the screen is still
//   web_probe PID seq                 prints the machine's input number
//   web_probe PID seen SEQ N          waits until N inputs since SEQ arrived and a program's poll read them
//   web_probe PID running NAME        status 0 when a program of that name is attached now
//   web_probe PID mode                prints the video mode (03, 12, 13)
//   web_probe PID pointer             prints the pointer's position: X Y
//   web_probe PID buttons             prints the mouse buttons held (bit 0 left, 1 right, 2 middle)
//   web_probe PID snapshot FILE       the screen as shown, pointer not drawn, as PNG
//   web_probe PID progress            prints where the learner is, as the driver says it (modtour 5/35)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "zelvane/drive.h"
#include "zelvane/machine.h"
#include "zelvane/progress.h"
#include "zelvane/screen.h"

namespace {

using namespace zelvane;
using Clock = std::chrono::steady_clock;

bool alive(std::int32_t pid) {
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

bool newer_or_same(std::uint32_t seen, std::uint32_t seq) {
    return static_cast<std::int32_t>(seen - seq) >= 0;
}

// As the test driver's idle: every attached program asleep in a poll, or waiting for a child
// that is itself attached, and every input seen.
bool settled(const Machine& m) {
    std::vector<const ProgramSlot*> live;
    for (const ProgramSlot& slot : m.session.programs)
        if (alive(slot.pid.load())) live.push_back(&slot);
    auto attached = [&](std::int32_t pid) {
        return std::any_of(live.begin(), live.end(), [&](const ProgramSlot* s) { return s->pid.load() == pid; });
    };
    if (live.empty()) return false;
    for (const ProgramSlot* slot : live) {
        const ProgramState state = slot->state.load();
        if (state == ProgramState::WaitingChild && attached(slot->child_pid.load())) continue;
        if (state != ProgramState::WaitingInput) return false;
    }
    return newer_or_same(m.session.input_seen.load(), m.session.input_seq.load());
}

int seen(const Machine& m, std::uint32_t since, std::uint32_t inputs) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (m.session.input_seq.load() - since < inputs ||
           !newer_or_same(m.session.input_seen.load(), m.session.input_seq.load())) {
        if (Clock::now() >= deadline) {
            std::fprintf(
                stderr, "web_probe: no program read the input in 20 s (input %u, read up to %u, %u since %u)\n",
                m.session.input_seq.load(), m.session.input_seen.load(), m.session.input_seq.load() - since, since);
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

int idle(const Machine& m, int quiet_ms, std::uint32_t since, std::uint32_t inputs) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (m.session.input_seq.load() - since < inputs) {
        if (Clock::now() >= deadline) {
            std::fprintf(stderr, "web_probe: %u inputs did not arrive in 20 s\n", inputs);
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::uint32_t generation = m.hardware.video.generation.load();
    auto quiet_since = Clock::now();
    while (Clock::now() < deadline) {
        const std::uint32_t g = m.hardware.video.generation.load();
        if (!settled(m) || g != generation) {
            generation = g;
            quiet_since = Clock::now();
        } else if (Clock::now() - quiet_since >= std::chrono::milliseconds(quiet_ms)) {
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::fprintf(stderr, "web_probe: the session did not settle in 20 s\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: web_probe PID idle [QUIET_MS] | running NAME | mode | snapshot FILE\n");
        return 2;
    }
    // A launcher just started may not have its machine in place yet: it is looked for a while.
    const std::string fd_path = std::string("/proc/") + argv[1] + "/fd/3";
    std::string error;
    std::optional<MachineMapping> mapping;
    for (int tries = 0; tries < 500 && !mapping; ++tries) {
        const int fd = open(fd_path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            mapping = attach_machine(fd, &error);
            close(fd);
        }
        if (!mapping) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!mapping) {
        std::fprintf(stderr, "web_probe: %s: no machine %s\n", fd_path.c_str(), error.c_str());
        return 2;
    }
    Machine& machine = *mapping->get();
    const Machine& m = machine;
    const std::string what = argv[2];
    if (what == "idle") {
        const int quiet = argc > 3 ? std::atoi(argv[3]) : 40;
        const auto since = argc > 5 ? static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 0u;
        const auto inputs = argc > 5 ? static_cast<std::uint32_t>(std::strtoul(argv[5], nullptr, 10)) : 0u;
        return idle(m, quiet, since, inputs);
    }
    if (what == "seen" && argc > 4)
        return seen(m, static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)),
                    static_cast<std::uint32_t>(std::strtoul(argv[4], nullptr, 10)));
    if (what == "seq") {
        std::printf("%u\n", m.session.input_seq.load());
        return 0;
    }
    if (what == "pointer") {
        std::printf("%d %d\n", m.hardware.mouse.x, m.hardware.mouse.y);
        return 0;
    }
    if (what == "buttons") {
        std::printf("%u\n", static_cast<unsigned>(m.hardware.mouse.buttons));
        return 0;
    }
    if (what == "mode") {
        std::printf("%02X\n", m.hardware.video.mode);
        return 0;
    }
    if (what == "running" && argc > 3) {
        for (const ProgramSlot& slot : m.session.programs)
            if (alive(slot.pid.load()) && std::strcmp(slot.name, argv[3]) == 0) return 0;
        return 1;
    }
    if (what == "progress") {
        const std::optional<Progress> progress = read_progress(machine);
        std::printf("%s\n", progress ? describe(*progress).c_str() : "unsettled");
        return 0;
    }
    if (what == "snapshot" && argc > 3) {
        const ScreenSize size = screen_size(m.hardware.video);
        if (!drive::write_png(argv[3], size, render_screen(m.hardware.video), &error)) {
            std::fprintf(stderr, "web_probe: %s\n", error.c_str());
            return 2;
        }
        return 0;
    }
    std::fprintf(stderr, "web_probe: unknown request %s\n", what.c_str());
    return 2;
}
