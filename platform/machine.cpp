// The machine's shared-memory block: created as a memfd by the first program of a session and
// mapped by every program that attaches to it through the inherited descriptor; the power
// switch and the short lock that mouse and keyboard updates take.
#include "zelvane/machine.h"
#include "services.h"
#include "machine_shared.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

namespace zelvane {

MachineMapping::MachineMapping(MachineMapping&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), machine_(std::exchange(other.machine_, nullptr)) {}

MachineMapping& MachineMapping::operator=(MachineMapping&& other) noexcept {
    if (this != &other) {
        this->~MachineMapping();
        fd_ = std::exchange(other.fd_, -1);
        machine_ = std::exchange(other.machine_, nullptr);
    }
    return *this;
}

MachineMapping::~MachineMapping() {
    if (machine_) munmap(machine_, sizeof(Machine));
    if (fd_ >= 0) close(fd_);
}

Machine* MachineMapping::release() {
    fd_ = -1;
    return std::exchange(machine_, nullptr);
}

namespace {

void set_error(std::string* error, const std::string& text) {
    if (error) *error = text;
}

} // namespace

std::optional<MachineMapping> create_machine(const MachineOptions& options, std::string* error) {
    int fd = memfd_create("zelvane-machine", 0); // inheritable on purpose: children attach to it
    if (fd < 0) {
        set_error(error, std::string("memfd_create: ") + std::strerror(errno));
        return std::nullopt;
    }
    if (ftruncate(fd, sizeof(Machine)) != 0) {
        set_error(error, std::string("ftruncate: ") + std::strerror(errno));
        close(fd);
        return std::nullopt;
    }
    void* p = mmap(nullptr, sizeof(Machine), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        set_error(error, std::string("mmap: ") + std::strerror(errno));
        close(fd);
        return std::nullopt;
    }
    auto* m = new (p) Machine{}; // the block is zero-filled; construct over it
    m->magic = kMachineMagic;
    m->size = sizeof(Machine);
    m->has_vga = options.vga ? 1 : 0;
    m->power.store(1);
    m->time_scale.store(options.time_scale);
    m->creator_pid.store(getpid());
    m->video.mode = static_cast<std::uint8_t>(VideoMode::Text);
    reset_video_state(m->video);
    reset_mouse_state(m->mouse);
    m->mouse.present = options.mouse ? 1 : 0;
    if (options.start_display) start_display(*m, fd);
    return MachineMapping(fd, m);
}

std::optional<MachineMapping> attach_machine(int fd, std::string* error) {
    if (fd < 0 || lseek(fd, 0, SEEK_END) < static_cast<off_t>(sizeof(Machine))) {
        set_error(error, "descriptor " + std::to_string(fd) + " holds no machine");
        return std::nullopt;
    }
    void* p = mmap(nullptr, sizeof(Machine), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) {
        set_error(error, std::string("mmap: ") + std::strerror(errno));
        return std::nullopt;
    }
    auto* m = static_cast<Machine*>(p);
    if (m->magic != kMachineMagic || m->size != sizeof(Machine)) {
        munmap(p, sizeof(Machine));
        set_error(error, "not a machine of this version");
        return std::nullopt;
    }
    return MachineMapping(-1, m); // the descriptor stays open for our own children
}

namespace {

Machine* current = nullptr;

} // namespace

Machine* machine_if_any() { return current; }

void use_machine(Machine* m) { current = m; }

Machine& machine() {
    if (current) return *current;
    std::string error;
    std::optional<MachineMapping> mapping;
    if (const char* fd_text = std::getenv(kMachineFdVariable)) {
        char* end = nullptr;
        long fd = std::strtol(fd_text, &end, 10);
        if (end == fd_text || *end != '\0' || fd < 0 || fd > 1 << 20)
            error = std::string(kMachineFdVariable) + " is not a descriptor: " + fd_text;
        else
            mapping = attach_machine(static_cast<int>(fd), &error);
    } else {
        mapping = create_machine(MachineOptions{}, &error);
        if (mapping) setenv(kMachineFdVariable, std::to_string(mapping->fd()).c_str(), 1);
    }
    if (!mapping) {
        std::fprintf(stderr, "zelvane: no machine: %s\n", error.c_str());
        std::exit(1);
    }
    // Kept for the whole run: code that runs at exit (the slot's release, closegraph) still
    // reaches the machine, and children inherit the descriptor.
    current = mapping->release();
    register_program(*current, executable_name());
    return *current;
}

MachineLock::MachineLock(Machine& m) : m_(m) {
    // Held for a few dozen instructions; a holder that lost its processor gets it back by yielding.
    for (int spins = 0; m_.lock.exchange(1, std::memory_order_acquire) != 0; ++spins) {
        while (m_.lock.load(std::memory_order_relaxed) != 0) {
            if (++spins > 100) sched_yield();
        }
    }
}

MachineLock::~MachineLock() { m_.lock.store(0, std::memory_order_release); }

void wake_programs(Machine& m) {
    m.input_seq.fetch_add(1, std::memory_order_acq_rel);
    futex_wake_all(m.input_seq);
}

void power_off(Machine& m) {
    m.power.store(0);
    wake_programs(m);
}

void check_power() {
    Machine* m = current;
    if (m && m->power.load(std::memory_order_acquire) == 0) std::exit(0);
}

} // namespace zelvane
