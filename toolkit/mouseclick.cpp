// The click that ends a wait: the driver's count of left presses since the wait began and the
// position it recorded for the last of them.  Asked through a request record of its own, so that
// the globals the programs read after monitor_mouse stay as they were.
#include "mouseclick.h"

#include "dos.h"

namespace {

constexpr unsigned short kPressRecord = 5;
constexpr unsigned short kLeftButton = 0;
constexpr unsigned short kOtherButtons = 0x06; // right and middle

// Reading the record clears the driver's count.
REGS leftpresses() {
    REGS regs{};
    regs.x.ax = kPressRecord;
    regs.x.bx = kLeftButton;
    int86(0x33, &regs, &regs);
    return regs;
}

} // namespace

void forgetclicks(void) {
    leftpresses();
}

int leftclick(int* x, int* y) {
    const REGS reply = leftpresses();
    if (reply.x.bx == 0) return 0;
    if (reply.x.ax & kOtherButtons) return 0; // two buttons at once choose nothing
    *x = static_cast<short>(reply.x.cx);
    *y = static_cast<short>(reply.x.dx);
    return 1;
}
