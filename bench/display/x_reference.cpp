// The least a window can do on this X server, for the window's benchmarks to stand beside: a
// plain Xlib window as large as the courseware's that fills itself grey when exposed, draws a
// 32x32 black square under the pointer whenever it moves (erasing the last one), and fills
// itself with the other of two greys at each button press.
#include <X11/Xlib.h>

#include <cstdlib>

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 1280, height = argc > 2 ? std::atoi(argv[2]) : 960;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 1;
    const int screen = DefaultScreen(d);
    const int x = (DisplayWidth(d, screen) - width) / 2, y = (DisplayHeight(d, screen) - height) / 2;
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, static_cast<unsigned>(width),
                                         static_cast<unsigned>(height), 0, 0, 0);
    XStoreName(d, w, "reference");
    XSelectInput(d, w, ExposureMask | PointerMotionMask | ButtonPressMask);
    XMapWindow(d, w);
    const GC grey = XCreateGC(d, w, 0, nullptr), black = XCreateGC(d, w, 0, nullptr);
    XSetForeground(d, grey, 0x808080);
    XSetForeground(d, black, 0x000000);
    bool light = false;
    int last_x = -100, last_y = -100;
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type == Expose && e.xexpose.count == 0) {
            XFillRectangle(d, w, grey, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        } else if (e.type == ButtonPress) {
            light = !light;
            XSetForeground(d, grey, light ? 0xA0A0A0 : 0x808080);
            XFillRectangle(d, w, grey, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height));
        } else if (e.type == MotionNotify) {
            XFillRectangle(d, w, grey, last_x, last_y, 32, 32);
            last_x = e.xmotion.x;
            last_y = e.xmotion.y;
            XFillRectangle(d, w, black, last_x, last_y, 32, 32);
        }
        XFlush(d);
    }
}
