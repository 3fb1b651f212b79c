// The machine's shared-memory block: created as a memfd by the first program of a session and
// mapped by every program that attaches to it through the inherited descriptor; the power
// switch and the short lock that mouse and keyboard updates take.
#include "zelvane/machine.h"
#include "process.h"
#include "services.h"
#include "machine_shared.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <sys/mman.h>
#include <sys/resource.h>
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

// The block takes its size like a file, so the file size limit holds for it too: a soft limit
// that is too small is lifted (as far as the hard one allows) for this one step.
bool size_block(int fd) {
    std::signal(SIGXFSZ, SIG_IGN); // over the limit: an error to report, not the end of the program
    if (ftruncate(fd, sizeof(Machine)) == 0) return true;
    rlimit limit{};
    if (errno != EFBIG || getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_max == limit.rlim_cur) return false;
    const rlimit lifted{limit.rlim_max, limit.rlim_max};
    if (setrlimit(RLIMIT_FSIZE, &lifted) != 0) return false;
    const bool sized = ftruncate(fd, sizeof(Machine)) == 0;
    const int why = errno;
    setrlimit(RLIMIT_FSIZE, &limit);
    errno = why;
    return sized;
}

// Shared by every process that maps the machine, and robust: a holder that dies leaves the lock
// to the next taker instead of to nobody.
int init_lock(pthread_mutex_t& lock) {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    int rc = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
    if (rc == 0) rc = pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
    if (rc == 0) rc = pthread_mutex_init(&lock, &attr);
    pthread_mutexattr_destroy(&attr);
    return rc;
}

} // namespace

std::optional<MachineMapping> create_machine(const MachineOptions& options, std::string* error) {
    int fd = memfd_create("zelvane-machine", 0); // inheritable on purpose: children attach to it
    if (fd < 0) {
        set_error(error, std::string("memfd_create: ") + std::strerror(errno));
        return std::nullopt;
    }
    if (!size_block(fd)) {
        if (errno == EFBIG) {
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            set_error(error, "the machine needs " + std::to_string(sizeof(Machine) / 1024 + 1) +
                                 " KB, more than the file size limit lets a file grow (ulimit -f " +
                                 std::to_string(limit.rlim_cur / 1024) + ")");
        } else {
            set_error(error, std::string("ftruncate: ") + std::strerror(errno));
        }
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
    if (int rc = init_lock(m->lock); rc != 0) {
        set_error(error, std::string("the machine's lock: ") + std::strerror(rc));
        munmap(p, sizeof(Machine));
        close(fd);
        return std::nullopt;
    }
    m->magic = kMachineMagic;
    m->size = sizeof(Machine);
    m->hardware.has_vga = options.vga ? 1 : 0;
    m->hardware.power.store(1);
    m->hardware.time_scale.store(options.time_scale);
    m->session.creator_pid.store(getpid());
    m->hardware.sound.epoch_ns = steady_now_ns();
    m->hardware.video.mode = static_cast<std::uint8_t>(VideoMode::Text);
    reset_video_state(m->hardware.video);
    reset_mouse_state(m->hardware.mouse);
    m->hardware.mouse.present = options.mouse ? 1 : 0;
    MachineMapping mapping(fd, m);
    if (options.start_display) {
        if (std::optional<std::string> failure = start_display(*m, fd)) {
            set_error(error, *failure);
            return std::nullopt;
        }
    }
    return mapping;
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

Machine* machine_if_any() {
    return process().machine;
}

void use_machine(Machine* m) {
    process().machine = m;
}

Machine& machine() {
    Machine*& current = process().machine;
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
        mapping = create_machine({.start_display = false}, &error);
        if (mapping) {
            // the window, when there is a screen: without it nobody would see or reach the session
            if (std::optional<std::string> failure = start_display(*mapping->get(), mapping->fd())) {
                std::fprintf(stderr, "%s: %s\n", executable_name().c_str(), failure->c_str());
                std::exit(1);
            }
            setenv(kMachineFdVariable, std::to_string(mapping->fd()).c_str(), 1);
        }
    }
    if (!mapping) {
        std::fprintf(stderr, "zelvane: no machine: %s\n", error.c_str());
        std::exit(1);
    }
    // Kept for the whole run: code that runs at exit (the slot's release, closegraph) still
    // reaches the machine, and children inherit the descriptor.
    current = mapping->release();
    register_program(*current, executable_name());
    prepare_session_ending();
    return *current;
}

MachineLock::MachineLock(Machine& m) : m_(m) {
    const int rc = pthread_mutex_lock(&m_.lock);
    if (rc == 0) return;
    if (rc == EOWNERDEAD) {
        // its holder died in the middle of an update: make what it left whole, then go on
        repair_mouse_state(m_.hardware.mouse);
        repair_keyboard_state(m_.hardware.keyboard);
        pthread_mutex_consistent(&m_.lock);
        return;
    }
    // Not recoverable (only if a taker died while repairing): the session cannot go on safely.
    std::fprintf(stderr, "zelvane: the machine's lock is lost: %s\n", std::strerror(rc));
    power_off(m_);
    std::_Exit(1);
}

MachineLock::~MachineLock() {
    pthread_mutex_unlock(&m_.lock);
}

void wake_programs(Machine& m) {
    m.session.input_seq.fetch_add(1, std::memory_order_acq_rel);
    futex_wake_all(m.session.input_seq);
}

void power_off(Machine& m) {
    m.hardware.power.store(0);
    wake_programs(m);
}

void check_power() {
    Machine* m = process().machine;
    if (!m) return;
    watch_session(*m);
    if (m->hardware.power.load(std::memory_order_acquire) == 0) end_program();
}

} // namespace zelvane
