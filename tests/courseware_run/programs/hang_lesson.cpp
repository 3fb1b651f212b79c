// A lesson that takes the screen, paints it and then hangs without ever polling the keyboard or
// the mouse, until someone kills it.
#include <unistd.h>

#include "graphics.h"

int main() {
    int driver = VGA, mode = VGAHI;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    setfillstyle(SOLID_FILL, 3);
    bar(0, 0, 639, 479);
    for (;;)
        pause();
}
