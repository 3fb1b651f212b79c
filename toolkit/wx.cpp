// The Win95-style controls: light-grey buttons with a two-pixel bevel, sunken and pressed
// forms, windows with a blue title bar and a close box, and the self-pressing message box.
#include <cstring>

#include "caption.h"
#include "dos.h"
#include "graphics.h"
#include "hz.h"
#include "winx.h"

namespace {

// The four edge colours of a bevel: outer top/left, inner top/left, outer bottom/right,
// inner bottom/right.
struct Bevel {
    int outer_lt, inner_lt, outer_rb, inner_rb;
};
constexpr Bevel raised{7, 15, 0, 8};
constexpr Bevel sunken{0, 8, 7, 15};

void frame(int x, int y, int mx, int my, const Bevel& bevel) {
    setfillstyle(SOLID_FILL, 7);
    bar(x, y, mx, my);
    setcolor(bevel.outer_lt);
    line(x, y, mx - 1, y);
    line(x, y, x, my - 1);
    setcolor(bevel.inner_lt);
    line(x + 1, y + 1, mx - 2, y + 1);
    line(x + 1, y + 1, x + 1, my - 2);
    setcolor(bevel.outer_rb);
    line(mx, y, mx, my);
    line(x, my, mx, my);
    setcolor(bevel.inner_rb);
    line(mx - 1, y + 1, mx - 1, my - 1);
    line(x + 1, my - 1, mx - 1, my - 1);
}

void hz_caption(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed) {
    int tx = caption_x(x, mx, name);
    int ty = caption_y(y, my);
    if (shadowed == 1) disp_hz(tx + 1, ty + 1, name, 8);
    if (shadowed == 2) disp_hz(tx + 1, ty + 1, name, 15);
    disp_hz(tx, ty, name, namecolor);
}

void bgi_caption(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed) {
    int cx = mx / 2 + x / 2;
    int cy = my / 2 + y / 2;
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    if (shadowed == 1 || shadowed == 2) {
        setcolor(shadowed == 1 ? 8 : 15);
        outtextxy(cx + 1, cy + 1, name);
    }
    setcolor(namecolor);
    outtextxy(cx, cy, name);
}

} // namespace

void cls(int color) {
    setfillstyle(SOLID_FILL, color);
    bar(0, 0, getmaxx(), getmaxy());
}

void w95hzbutton(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed) {
    frame(x, y, mx, my, raised);
    hz_caption(x, y, mx, my, namecolor, name, shadowed);
}

void w95hzclickedbutton(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed) {
    frame(x, y, mx, my, sunken);
    hz_caption(x, y, mx, my, namecolor, name, shadowed);
}

// The pressed look leaves row y and column x alone and reaches one pixel past mx and my;
// the caption stays where the raised button has it.
void w95hzclickedabutton(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed) {
    setfillstyle(SOLID_FILL, 7);
    bar(x + 1, y + 1, mx + 1, my + 1);
    setcolor(0);
    rectangle(x + 1, y + 1, mx + 1, my + 1);
    setcolor(8);
    rectangle(x + 2, y + 2, mx, my);
    hz_caption(x, y, mx, my, namecolor, name, shadowed);
}

// No program asks for scroll bars here (scrollbar is always 0), and modex has no effect.
void w95hzwindow(int x, int y, int mx, int my, const char* title, int scrollbar, int modex) {
    (void)scrollbar;
    (void)modex;
    setfillstyle(SOLID_FILL, 7);
    bar(x, y, mx, my);
    w95hzbutton(x, y, mx, my, 0, "", 0);
    setfillstyle(SOLID_FILL, 1);
    bar(x + 4, y + 4, mx - 4, y + 20);
    disp_hz(x + 6, y + 4, title, 15); // not clipped to the title bar
    w95hzbutton(mx - 18, y + 5, mx - 5, y + 18, 0, "", 0);
    setcolor(0);
    line(mx - 15, y + 8, mx - 9, y + 14);
    line(mx - 14, y + 8, mx - 8, y + 14);
    line(mx - 9, y + 8, mx - 15, y + 14);
    line(mx - 8, y + 8, mx - 14, y + 14);
}

// Centred on the 640-pixel screen in rows 170-290; the OK button presses itself and stays so.
void w95messagebox(const char* title, const char* message, int textcolor, int mode) {
    int n = static_cast<int>(strlen(message));
    int msgx = (static_cast<unsigned short>(640 - 8 * n) >> 1) - 40;
    w95hzwindow(msgx, 170, msgx + 8 * n + 80, 290, title, 0, 0);
    w95hzbutton(msgx, 190, msgx + 8 * n + 80, 290, 0, "", 0);
    disp_hz(msgx + 40, 215, message, static_cast<char>(textcolor));
    if (mode == 1) {
        w95hzbutton(290, 250, 360, 280, 0, "\xC8\xB7\xA1\xA1\xB6\xA8", 0); // "确　定"
        delay(300);
        w95hzclickedbutton(290, 250, 360, 280, 0, "\xC8\xB7\xA1\xA1\xB6\xA8", 0);
    }
}

void w95button(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed) {
    frame(x, y, mx, my, raised);
    bgi_caption(x, y, mx, my, namecolor, name, shadowed);
}

// The caption sits where w95button puts it, inside the button wherever the button is.
void w95clickedbutton(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed) {
    frame(x, y, mx, my, sunken);
    bgi_caption(x, y, mx, my, namecolor, name, shadowed);
}

void shadowtext(int x, int y, const char* text, int color) {
    setcolor(8);
    outtextxy(x + 1, y + 1, text);
    setcolor(color);
    outtextxy(x, y, text);
}
