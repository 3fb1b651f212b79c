// What the hardware interrupts did on a PC: the mouse's and the keyboard's events reach the
// driver's state and the BIOS buffer.  Here they come from the display or the test driver,
// from another process, and wake the programs that sleep in their polls.
#include "zelvane/input.h"

#include "machine_shared.h"

#include <algorithm>

namespace zelvane {

namespace {

constexpr unsigned button_bit(MouseButton b) {
    return 1u << static_cast<int>(b);
}

void record(ButtonRecord& r, const MouseDriver& mouse) {
    if (r.count < 0xFFFF) ++r.count;
    r.x = mouse.x;
    r.y = mouse.y;
}

// Counts the input while the state it changed is still under the lock: a poll that reads the
// state under the same lock reads the count with it, so what it saw and the count it reports as
// seen always belong together.
void count_input(Machine& m) {
    m.session.input_seq.fetch_add(1, std::memory_order_acq_rel);
}

// Wakes the programs asleep in their polls once the lock is free again.
void wake_after(Machine& m) {
    futex_wake_all(m.session.input_seq);
}

} // namespace

void move_pointer(Machine& m, int x, int y) {
    {
        MachineLock lock(m);
        MouseDriver& mouse = m.hardware.mouse;
        mouse.x = static_cast<std::int16_t>(std::clamp<int>(x, mouse.min_x, mouse.max_x));
        mouse.y = static_cast<std::int16_t>(std::clamp<int>(y, mouse.min_y, mouse.max_y));
        count_input(m);
    }
    wake_after(m);
}

void press_mouse_button(Machine& m, MouseButton button) {
    {
        MachineLock lock(m);
        MouseDriver& mouse = m.hardware.mouse;
        if (mouse.buttons & button_bit(button)) return;
        mouse.buttons = static_cast<std::uint16_t>(mouse.buttons | button_bit(button));
        record(mouse.press[static_cast<int>(button)], mouse);
        count_input(m);
    }
    wake_after(m);
}

void release_mouse_button(Machine& m, MouseButton button) {
    {
        MachineLock lock(m);
        MouseDriver& mouse = m.hardware.mouse;
        if (!(mouse.buttons & button_bit(button))) return;
        mouse.buttons = static_cast<std::uint16_t>(mouse.buttons & ~button_bit(button));
        record(mouse.release[static_cast<int>(button)], mouse);
        count_input(m);
    }
    wake_after(m);
}

void tap_mouse_button(Machine& m, MouseButton button) {
    {
        MachineLock lock(m);
        MouseDriver& mouse = m.hardware.mouse;
        const unsigned bit = button_bit(button);
        if (!(mouse.buttons & bit)) record(mouse.press[static_cast<int>(button)], mouse);
        mouse.buttons = static_cast<std::uint16_t>(mouse.buttons & ~bit);
        record(mouse.release[static_cast<int>(button)], mouse);
        count_input(m);
    }
    wake_after(m);
}

bool push_key(Machine& m, std::uint16_t code) {
    {
        MachineLock lock(m);
        Keyboard& k = m.hardware.keyboard;
        const auto next = static_cast<std::uint8_t>((k.tail + 1) % kKeyRingWords);
        if (next == k.head) return false; // full: the BIOS beeps and forgets the key
        k.ring[k.tail] = code;
        k.tail = next;
        count_input(m);
    }
    wake_after(m);
    return true;
}

void set_shift_flags(Machine& m, std::uint8_t flags) {
    {
        MachineLock lock(m);
        m.hardware.keyboard.shift_flags = flags;
        count_input(m);
    }
    wake_after(m);
}

} // namespace zelvane
