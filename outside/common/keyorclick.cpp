// The waits' beginning and the opening's look for a skip: the keyboard emptied, the clicks taken
// from the toolkit's click helper and the right button's presses from the driver's record.  Apart
// from the task wait, so that the opening links nothing of the lessons' way out (nor its music).
#include "bios.h"
#include "mouse.h"
#include "mouseclick.h"
#include "taskwait.h"

int rightpresses(void) {
    const short ax = globax, bx = globbx, cx = globcx, dx = globdx;
    push_button(1);
    const int count = globbx;
    globax = ax;
    globbx = bx;
    globcx = cx;
    globdx = dx;
    return count;
}

void beginwait(void) {
    forgetclicks();
    rightpresses();
}

int keyorclick(void) {
    if (bioskey(1) != 0) {
        bioskey(0);
        return 1;
    }
    int x = 0, y = 0;
    return leftclick(&x, &y) || rightpresses() > 0;
}
