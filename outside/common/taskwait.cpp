// The lessons' own waits: the keyboard peeked and emptied, the mouse driver's press counts read.
#include "taskwait.h"

#include "bios.h"
#include "learnwait.h"
#include "mouse.h"

namespace {

constexpr int kEsc = 0x011B;

bool onexitbutton(int x, int y) { return 540 < x && x < 600 && 380 < y && y < 445; }

// Presses of one button counted since the last look, and where the last of them was; the mouse
// globals keep what the last monitor_mouse left in them.
int pressessince(int button, int* x, int* y) {
    const short bx = globbx, cx = globcx, dx = globdx;
    push_button(button);
    const int count = globbx;
    if (count > 0) {
        *x = globcx;
        *y = globdx;
    }
    globbx = bx;
    globcx = cx;
    globdx = dx;
    return count;
}

} // namespace

void beginwait(void) {
    int x = 0, y = 0;
    pressessince(0, &x, &y);
    pressessince(1, &x, &y);
}

int taskclick(int* x, int* y) {
    for (;;) {
        const int keya = bioskey(1);
        monitor_mouse();
        if (keya == kEsc) {
            bioskey(0); // left in the buffer, the menu would take it for its own Esc
            leavelesson(onexitbutton(globcx, globdx) ? 0 : 1);
        }
        if (keya != 0) bioskey(0);
        if (pressessince(0, x, y) > 0) {
            if (onexitbutton(*x, *y)) leavelesson(0);
            return LEFT_PRESS;
        }
        if (pressessince(1, x, y) > 0) return RIGHT_PRESS;
    }
}

int keyorclick(void) {
    if (bioskey(1) != 0) {
        bioskey(0);
        return 1;
    }
    int x = 0, y = 0;
    return pressessince(0, &x, &y) > 0 || pressessince(1, &x, &y) > 0;
}
