// The services behind int86: each file that stands in for a piece of hardware or firmware
// answers its own interrupt.
#pragma once
#include "dos.h"

namespace zelvane {

void video_bios(REGS& in, REGS& out, SREGS* seg);   // interrupt 10h
void keyboard_bios(REGS& in, REGS& out);            // interrupt 16h
void mouse_driver(REGS& in, REGS& out, SREGS* seg); // interrupt 33h

// The VGA power-on state of palette registers and DAC (also restored by initgraph).
void reset_video_state(struct Video& video);
// The mouse driver's state after a reset (function 0), with the driver's own arrow.
void reset_mouse_state(struct MouseDriver& mouse);
const struct MouseShape& default_mouse_shape();

// After a process died while it changed the state: the limits in order and on the screen, the
// pointer inside them, only real buttons down, a show counter the driver could have set; a
// keyboard ring whose ends lie outside it is emptied.
void repair_mouse_state(struct MouseDriver& mouse);
void repair_keyboard_state(struct Keyboard& keyboard);

} // namespace zelvane
