// What DOS and the run-time library gave the programs beside the hardware: software interrupts
// through int86, far pointers, the millisecond delay on the machine clock, data files opened by
// DOS names (letter case does not matter) and the 15-bit pseudo-random generator.
#include "dos.h"
#include "zelvane/confine.h"
#include "process.h"
#include "services.h"
#include "machine_shared.h"
#include "zelvane/host.h"
#include "zelvane/machine.h"
#include "zelvane/random.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>
#include <memory>
#include <string>
#include <vector>

namespace zelvane {

namespace {

// Far pointers: a segment names one slot of the program's table; offsets count bytes from its
// pointer.  Segment 0 is the null pointer.
constexpr unsigned short kFirstSegment = 0x1000;

int interrupt(int intno, REGS* inregs, REGS* outregs, SREGS* segregs) {
    // As on the processor: the registers go in, the service changes some, all come back.
    REGS regs = *inregs;
    switch (intno) {
    case 0x10: {
        REGS in = regs;
        video_bios(in, regs, segregs);
        break;
    }
    case 0x16: {
        REGS in = regs;
        keyboard_bios(in, regs);
        break;
    }
    case 0x33: {
        REGS in = regs;
        mouse_driver(in, regs, segregs);
        break;
    }
    default:
        break;
    }
    *outregs = regs;
    return regs.x.ax;
}

} // namespace

} // namespace zelvane

int int86(int intno, REGS* inregs, REGS* outregs) {
    return zelvane::interrupt(intno, inregs, outregs, nullptr);
}

int int86x(int intno, REGS* inregs, REGS* outregs, SREGS* segregs) {
    return zelvane::interrupt(intno, inregs, outregs, segregs);
}

unsigned short FP_SEG(const void* p) {
    using namespace zelvane;
    if (!p) return 0;
    auto& [far_pointers, next_far_slot] = process().far_pointers;
    for (std::size_t i = 0; i < far_pointers.size(); ++i)
        if (far_pointers[i] == p) return static_cast<unsigned short>(kFirstSegment + i);
    std::size_t slot = next_far_slot;
    next_far_slot = (next_far_slot + 1) % far_pointers.size();
    far_pointers[slot] = p;
    return static_cast<unsigned short>(kFirstSegment + slot);
}

unsigned short FP_OFF(const void*) {
    return 0;
}

void* MK_FP(unsigned short segment, unsigned short offset) {
    using namespace zelvane;
    const auto& far_pointers = process().far_pointers.table;
    if (segment < kFirstSegment || segment >= kFirstSegment + far_pointers.size()) return nullptr;
    const void* base = far_pointers[segment - kFirstSegment];
    if (!base) return nullptr;
    return const_cast<char*>(static_cast<const char*>(base)) + offset;
}

void delay(unsigned milliseconds) {
    using namespace zelvane;
    using Clock = std::chrono::steady_clock;
    Machine& m = machine();
    check_power();
    program_busy();
    release_picture(m); // a pause shows what is drawn
    const int scale = m.hardware.time_scale.load();
    if (scale <= 0 || milliseconds == 0) return;
    const auto end = Clock::now() + std::chrono::milliseconds(static_cast<long long>(milliseconds) * scale);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) break;
        // asleep on the input word: power off wakes us; input only shortens one nap
        futex_wait(m.session.input_seq, m.session.input_seq.load(), static_cast<int>(std::min<long long>(left, 100)));
        check_power();
    }
}

namespace {

// A data file opened for reading must be a regular file: a FIFO would block the open (and the
// program's window) for ever, a device such as /dev/zero never ends, and a directory reads as
// nothing.  The open does not wait, and what is not a regular file is refused as if missing.
FILE* open_data_file(const char* path, const char* mode) {
    if (mode[0] != 'r') return std::fopen(path, mode);
    const int access_mode = std::strchr(mode, '+') ? O_RDWR : O_RDONLY;
    const int fd = open(path, access_mode | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int why = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = why;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* f = fdopen(fd, mode);
    if (!f) close(fd);
    return f;
}

} // namespace

FILE* dos_fopen(const char* name, const char* mode) {
    // a session run for others reaches only its own folder and the courseware's data
    const auto& folders = zelvane::confined_folders();
    if (!zelvane::name_allowed(name, folders)) {
        errno = EACCES;
        return nullptr;
    }
    // DOS names ignore case: when the exact name is missing, an entry of the current directory
    // that differs only in case is the same file (for writing too, so it is not doubled)
    if (access(name, F_OK) != 0 && !std::strchr(name, '/') && !std::strchr(name, '\\')) {
        if (const auto matches = zelvane::host::entries_ignoring_case(".", name); !matches.empty()) {
            // the same choice every time; found by case, still checked for where it leads
            if (!zelvane::name_allowed(matches.front().c_str(), folders)) {
                errno = EACCES;
                return nullptr;
            }
            return open_data_file(matches.front().c_str(), mode);
        }
    }
    return open_data_file(name, mode);
}

namespace zelvane {

void set_rand_source(std::function<int()> source) {
    process().random.source = std::move(source);
}

} // namespace zelvane

int dos_rand(void) {
    using namespace zelvane;
    auto& [state, source] = process().random;
    if (source) return ((source() % 32768) + 32768) % 32768;
    // a linear congruential generator; the high bits of the state are the better ones
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

void dos_srand(unsigned seed) {
    zelvane::process().random.state = seed;
}
