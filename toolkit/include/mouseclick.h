// Waiting for a click.  A wait that asked whether the left button is down at the moment it looks
// would lose a press and release that both come between two of its looks (a touchpad tap, a
// remote desktop, an input tool).  The waits ask the driver's press record instead (int 33h
// function 5), which counts every press and keeps where it was made, whatever the button does
// afterwards.  Neither routine touches inregs, outregs or globax..globdx.
//
//     forgetclicks();              // the wait begins
//     for (;;) {
//         int x, y;
//         if (leftclick(&x, &y)) ...  // pressed at (x, y) since the wait began
//     }
#pragma once

// Forgets the left presses counted so far.  A wait calls it as it begins, so that a button
// still held from the screen before (the click that ended the last wait) is no new press: a
// press counts once.
void forgetclicks(void);

// 1 when the left button was pressed since the last call (or since forgetclicks), whether it is
// still down or already up again, with the position the driver recorded for the last such press
// in *x and *y; 0 otherwise, leaving *x and *y alone.  A left press seen while the right or the
// middle button is down is no click, and it is not kept for later either.
int leftclick(int* x, int* y);
