// The lessons' own waits: the keyboard peeked and emptied, the clicks taken from the toolkit's
// click helper, and the right button's presses from the driver's record of them.
#include "taskwait.h"

#include "bios.h"
#include "learnwait.h"
#include "mouse.h"
#include "mouseclick.h"

namespace {

constexpr int kEsc = 0x011B;

bool onexitbutton(int x, int y) { return 540 < x && x < 600 && 380 < y && y < 445; }

// Presses of the right button counted since the last look; the mouse globals keep what the
// last monitor_mouse left in them.
int rightpresses() {
    const short ax = globax, bx = globbx, cx = globcx, dx = globdx;
    push_button(1);
    const int count = globbx;
    globax = ax;
    globbx = bx;
    globcx = cx;
    globdx = dx;
    return count;
}

} // namespace

void beginwait(void) {
    forgetclicks();
    rightpresses();
}

int taskclick(int* x, int* y) {
    for (;;) {
        const int keya = bioskey(1);
        if (keya == kEsc) {
            bioskey(0);      // left in the buffer, the menu would take it for its own Esc
            monitor_mouse(); // Esc with the pointer resting on the exit button is a click on it
            leavelesson(onexitbutton(globcx, globdx) ? 0 : 1);
        }
        if (keya != 0) bioskey(0);
        if (leftclick(x, y)) { // where the press was made, wherever the pointer is now
            if (onexitbutton(*x, *y)) leavelesson(0);
            return LEFT_PRESS;
        }
        if (rightpresses() > 0) return RIGHT_PRESS;
    }
}

int keyorclick(void) {
    if (bioskey(1) != 0) {
        bioskey(0);
        return 1;
    }
    int x = 0, y = 0;
    return leftclick(&x, &y) || rightpresses() > 0;
}
