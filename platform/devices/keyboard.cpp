// The BIOS keyboard service behind int 16h and bioskey: a ring of 16 words that holds 15 keys,
// each scan code << 8 | character.  Peeking leaves the key where it is; reading waits for one,
// asleep rather than spinning.
#include "bios.h"
#include "services.h"
#include "zelvane/machine.h"

#include <optional>

namespace zelvane {

namespace {

constexpr unsigned short kZeroFlag = 1u << 6;
constexpr int kReadSleepMs = 50; // a waiting read wakes now and then to look at the power

// The key at the head of the buffer (taken out when `take`), and in `seq` the input count that
// the buffer as read belongs to (read under the same lock as the buffer).
std::optional<std::uint16_t> head_key(Machine& m, bool take, std::uint32_t& seq) {
    MachineLock lock(m);
    seq = m.session.input_seq.load(std::memory_order_acquire);
    Keyboard& k = m.hardware.keyboard;
    if (k.head == k.tail) return std::nullopt;
    std::uint16_t code = k.ring[k.head % kKeyRingWords];
    if (take) k.head = static_cast<std::uint8_t>((k.head + 1) % kKeyRingWords);
    return code;
}

std::uint16_t read_key(Machine& m) {
    for (;;) {
        std::uint32_t seq = input_poll();
        auto code = head_key(m, true, seq);
        input_read(PollKind::Keyboard, seq);
        if (code) {
            program_busy();
            return *code;
        }
        wait_for_input(seq, kReadSleepMs);
    }
}

} // namespace

void repair_keyboard_state(Keyboard& k) {
    if (k.head < kKeyRingWords && k.tail < kKeyRingWords) return; // a key more or less, but whole
    k.head = k.tail = 0;
}

void keyboard_bios(REGS& in, REGS& out) {
    Machine& m = machine();
    switch (in.h.ah) {
    case 0x00:
    case 0x10:
        out.x.ax = read_key(m);
        break;
    case 0x01:
    case 0x11: {
        std::uint32_t seq = input_poll();
        auto code = head_key(m, false, seq);
        input_read(PollKind::Keyboard, seq);
        out.x.ax = code.value_or(0);
        out.x.flags = static_cast<unsigned short>(code ? out.x.flags & ~kZeroFlag : out.x.flags | kZeroFlag);
        break;
    }
    case 0x02:
    case 0x12:
        out.h.al = m.hardware.keyboard.shift_flags;
        break;
    default:
        break;
    }
}

} // namespace zelvane

int bioskey(int cmd) {
    REGS regs{};
    regs.h.ah = static_cast<unsigned char>(cmd);
    zelvane::keyboard_bios(regs, regs);
    switch (cmd) {
    case 1:
        return (regs.x.flags & (1u << 6)) ? 0 : regs.x.ax;
    case 2:
        return regs.h.al;
    default:
        return regs.x.ax;
    }
}
