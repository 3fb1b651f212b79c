// The machine's shared-memory block: created as a memfd by the first program of a session and
// mapped by every program that attaches to it through the inherited descriptor.
#include "zelvane/machine.h"
#include "services.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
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
    return MachineMapping(fd, m);
}

std::optional<MachineMapping> attach_machine(int fd, std::string* error) {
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
MachineMapping* owned = nullptr; // lives until the process ends

} // namespace

Machine* machine_if_any() { return current; }

void use_machine(Machine* m) { current = m; }

Machine& machine() {
    if (current) return *current;
    std::string error;
    std::optional<MachineMapping> mapping;
    if (const char* fd_text = std::getenv(kMachineFdVariable)) {
        mapping = attach_machine(std::atoi(fd_text), &error);
    } else {
        mapping = create_machine(MachineOptions{}, &error);
        if (mapping) setenv(kMachineFdVariable, std::to_string(mapping->fd()).c_str(), 1);
    }
    if (!mapping) {
        std::fprintf(stderr, "zelvane: no machine: %s\n", error.c_str());
        std::exit(1);
    }
    owned = new MachineMapping(std::move(*mapping));
    current = owned->get();
    return *current;
}

MachineLock::MachineLock(Machine& m) : m_(m) {
    while (m_.lock.exchange(1, std::memory_order_acquire) != 0) {
        while (m_.lock.load(std::memory_order_relaxed) != 0) {
        }
    }
}

MachineLock::~MachineLock() { m_.lock.store(0, std::memory_order_release); }

void input_poll() {
    Machine& m = machine();
    if (m.power.load() == 0) std::exit(0);
    m.input_seen.store(m.input_seq.load());
}

void program_busy() {}

void wake_programs(Machine& m) { m.input_seq.fetch_add(1); }

} // namespace zelvane
