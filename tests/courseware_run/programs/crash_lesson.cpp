// A lesson that takes the screen, paints it and then dies of a signal, as a faulty program
// would: the launcher must rebuild its menu all the same.
#include <csignal>

#include "graphics.h"

int main() {
    int driver = VGA, mode = VGAHI;
    registerbgidriver(EGAVGA_driver);
    initgraph(&driver, &mode, "");
    setfillstyle(SOLID_FILL, 2);
    bar(0, 0, 639, 479);
    std::signal(SIGSEGV, SIG_DFL); // a sanitizer's handler would turn the death into an exit status
    std::raise(SIGSEGV);
    return 0;
}
