// The parent of a two-program session: draws a red square, and on every click runs the child
// through the command interpreter, reporting the status it returns.  Esc ends it with status 7.
#include "common.h"
#include "graphics.h"

int main() {
    registerbgidriver(EGAVGA_driver);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) {
        std::printf("Graphics error:%s\n", grapherrormsg(graphresult()));
        return 1;
    }
    setfillstyle(SOLID_FILL, RED);
    bar(0, 0, 99, 99);
    std::printf("parent ready\n");
    std::fflush(stdout);
    for (;;) {
        wait_for_click(7);
        int status = run_command("DRIVE_CHILD.EXE -wmz");
        std::printf("child returned %d\n", status);
        std::fflush(stdout);
    }
}
