// Stand-in for the two lessons that are not part of this package ("open" and "ending"): it takes
// the screen, says so in a message box and returns to the launcher after a click, a key or a few
// seconds.
#include <cstdio>

#include "bios.h"
#include "dos.h"
#include "graphics.h"
#include "hz.h"
#include "mouse.h"
#include "mouseclick.h"
#include "winx.h"

namespace {

const char kTitle[] = "\xCC\xE1\xCA\xBE";                                                      // 提示
const char kMessage[] = "\xD5\xE2\xD2\xBB\xBF\xCE\xB2\xBB\xD4\xDA\xB1\xBE\xC8\xED\xBC\xFE\xB0\xFC\xD6\xD0\xA1\xA3"; // 这一课不在本软件包中。
constexpr unsigned kWaitMs = 5000;
constexpr unsigned kStepMs = 20;

} // namespace

int main() {
    if (!Openlib()) quit();
    int driver = VGA, mode = VGAHI;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) return 1;
    reset_mouse();
    w95messagebox(kTitle, kMessage, 0, 1);
    show_mouse();
    forgetclicks(); // a press from before the box does not count
    for (unsigned waited = 0; waited < kWaitMs; waited += kStepMs) {
        if (bioskey(1)) {
            bioskey(0);
            break;
        }
        int x = 0, y = 0;
        if (leftclick(&x, &y)) break; // anywhere, and a quick click that is already over too
        delay(kStepMs);
    }
    hide_mouse();
    return 0; // graphics stay on: the launcher rebuilds its screen
}
