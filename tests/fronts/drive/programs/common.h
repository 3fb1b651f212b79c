// What the two session programs share: waiting for a fresh left press the way the lessons do,
// through the mouse driver and the BIOS keyboard.
#pragma once
#include "bios.h"
#include "dos.h"

#include <cstdio>
#include <cstdlib>

inline void mouse_call(REGS& r, unsigned function) {
    r.x.ax = static_cast<unsigned short>(function);
    int86(0x33, &r, &r);
}

// Waits for a left press made from now on; Esc ends the program with the given status.
inline void wait_for_click(int status_on_esc) {
    REGS r{};
    mouse_call(r, 0); // a reset forgets earlier presses
    mouse_call(r, 1);
    for (;;) {
        r.x.bx = 0;
        mouse_call(r, 5);
        if (r.x.bx > 0) break;
        if (bioskey(1) == 0x011B) {
            bioskey(0);
            std::printf("esc\n");
            std::exit(status_on_esc);
        }
    }
    mouse_call(r, 2);
}
