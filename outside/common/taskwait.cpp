// The lessons' task wait: the keyboard peeked and emptied, the clicks taken from the toolkit's
// click helper, the exit button and Esc left to the learner wait's way out.
#include "taskwait.h"

#include "bios.h"
#include "dos.h"
#include "learnwait.h"
#include "mouse.h"
#include "mouseclick.h"

namespace {

constexpr int kEsc = 0x011B;

bool onexitbutton(int x, int y) {
    return 540 < x && x < 600 && 380 < y && y < 445;
}

} // namespace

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

int lessonclick(int* x, int* y) {
    beginwait();
    show_mouse();
    const int pressed = taskclick(x, y);
    hide_mouse();
    return pressed;
}

void holdmoment(int ms) {
    show_mouse();
    delay(ms);
    hide_mouse();
}
