// Input from outside the programs: the display (or the test driver) moves the pointer, presses
// and releases buttons and types keys into the machine.  Each call takes the machine's lock,
// bumps input_seq and wakes every program asleep in a poll.
#pragma once
#include "zelvane/machine.h"

#include <cstdint>

namespace zelvane {

enum class MouseButton : int { Left = 0, Right = 1, Middle = 2 };

// Moves the pointer to (x, y) in screen pixels, clamped to the driver's limits.
void move_pointer(Machine& m, int x, int y);
// A button goes down (or up): the button state changes and the button's press (or release)
// record counts one more and remembers the pointer's position.  Pressing a button that is
// already down, or releasing one that is up, changes nothing.
void press_mouse_button(Machine& m, MouseButton button);
void release_mouse_button(Machine& m, MouseButton button);
// A press and its release at once, under one hold of the lock: no program can look between them,
// as when a touchpad tap or an input tool gives both within microseconds.  A button that is down
// already is only released.
void tap_mouse_button(Machine& m, MouseButton button);
// Puts a key (scan code << 8 | character) into the BIOS buffer; false when the buffer holds
// its 15 keys already and the key is dropped.
bool push_key(Machine& m, std::uint16_t code);
// The BIOS shift flags (bit 0 right shift, 1 left shift, 2 Ctrl, 3 Alt, 4-7 the locks).
void set_shift_flags(Machine& m, std::uint8_t flags);

} // namespace zelvane
