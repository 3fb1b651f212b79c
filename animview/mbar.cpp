// The flat bar and the status bar built on it.
#include "mbar.h"
#include "app.h"

#include <graphics.h>

namespace {

void draw_bar(int x1, int y1, int x2, int y2) {
    Mouse m(1);
    setfillstyle(SOLID_FILL, 7);
    bar(x1, y1, x2, y2);
    setcolor(0);
    line(x1, y1, x2, y1);
    line(x1, y2, x2, y2);
    setcolor(15);
    line(x1, y1 + 1, x2, y1 + 1);
    setbkcolor(0);
}

} // namespace

MBar::MBar(int x, int y, int w, int h, const char* idname) : MObj(x, y, w, h, idname) {
    firstrun = 1;
}

void MBar::UnFocus() {
    draw_bar(X, Y, X + W - 1, Y + H - 1);
}

int MBar::Process() {
    if (firstrun) {
        UnFocus();
        firstrun = 0;
    }
    return 1;
}

MStatus::MStatus(int x, int y, int w, int h) : MBar(x, y, w, h, "STATUSBAR") {}

void MStatus::UnFocus() {
    draw_bar(X, Y, X + W - 1, Y + H - 1);
}

// The hint replaces the previous one and stays until the next; the pointer is not hidden.
void MStatus::GetFocus() {
    setfillstyle(SOLID_FILL, 7);
    bar(X, Y + 2, X + W - 1, Y + H - 2);
    if (Mp) Write(static_cast<const char*>(Mp), X + 20, Y + 4, 4);
}

int MStatus::Process() {
    if (firstrun) {
        UnFocus();
        firstrun = 0;
    } else if (Mes == MES_SHOW) {
        Mes = MES_NORMAL;
        GetFocus();
    }
    return 1;
}
