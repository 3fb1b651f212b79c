// The classic controls: buttons with a two-pixel bevel drawn from rectangle outlines and a
// black outline, windows with a white client area, scroll-bar frames, screen save and restore,
// and the spray effects that scatter single pixels around a point.
#include <cstdlib>
#include <cstring>

#include "caption.h"
#include "dos.h"
#include "graphics.h"
#include "hz.h"
#include "winx.h"

namespace {

// Later rectangles overwrite earlier ones where they meet at the corners.
void bevel(int x, int y, int mx, int my, int top_left, int bottom_right) {
    setcolor(top_left);
    rectangle(x + 1, y + 1, x + 1, my - 1);
    rectangle(x + 2, y + 1, x + 2, my - 2);
    rectangle(x + 1, y + 1, mx - 1, y + 1);
    rectangle(x + 1, y + 2, mx - 2, y + 2);
    setcolor(bottom_right);
    rectangle(x + 1, my - 1, mx - 1, my - 1);
    rectangle(x + 2, my - 2, mx - 1, my - 2);
    rectangle(mx - 2, my - 1, mx - 1, y + 2);
    rectangle(mx - 1, my - 1, mx - 1, y + 1);
}

void raised_bevel(int x, int y, int mx, int my) {
    bevel(x, y, mx, my, 15, 8);
}

void sunken_bevel(int x, int y, int mx, int my) {
    bevel(x, y, mx, my, 8, 15);
}

void outline(int x, int y, int mx, int my) {
    setcolor(0);
    rectangle(x, y, mx, my);
}

void face(int x, int y, int mx, int my, int color) {
    setfillstyle(SOLID_FILL, color);
    bar(x, y, mx, my);
}

void text_at(int x, int y, int color, const char* text) {
    setcolor(color);
    outtextxy(x, y, text);
}

// The BGI caption is centred both ways on the button's middle.
struct Centre {
    int cx, cy;
};
Centre centre_of(int x, int y, int mx, int my) {
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    return {mx / 2 + x / 2, my / 2 + y / 2};
}

void raised_caption(int x, int y, int mx, int my, int namecolor, const char* name, int shadowed) {
    Centre c = centre_of(x, y, mx, my);
    if (shadowed == 1) text_at(c.cx + 1, c.cy + 1, 8, name);
    text_at(c.cx, c.cy, namecolor, name);
}

// A sunken caption without a shadow moves down and right by `shift`; any other style but 1
// draws no caption at all.
void sunken_caption(int x, int y, int mx, int my, int namecolor, const char* name, int shadowed, int shift) {
    Centre c = centre_of(x, y, mx, my);
    if (shadowed == 1) {
        text_at(c.cx + 3, c.cy + 3, 8, name);
        text_at(c.cx, c.cy, namecolor, name);
    } else if (shadowed == 0) {
        text_at(c.cx + shift, c.cy + shift, namecolor, name);
    }
}

void hz_caption(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed) {
    int tx = caption_x(x, mx, name);
    int ty = caption_y(y, my);
    if (shadowed == 1) disp_hz(tx + 1, ty + 1, name, 8);
    disp_hz(tx, ty, name, namecolor);
}

} // namespace

void drawbutton(int x, int y, int mx, int my, int namecolor, const char* name, int shadowed) {
    face(x, y, mx, my, 7);
    raised_bevel(x, y, mx, my);
    raised_caption(x, y, mx, my, namecolor, name, shadowed);
    outline(x, y, mx, my);
}

void drawfilledbutton(int x, int y, int mx, int my, int color, int namecolor, const char* name, int shadowed) {
    face(x + 2, y + 2, mx - 2, my - 2, color);
    raised_bevel(x, y, mx, my);
    raised_caption(x, y, mx, my, namecolor, name, shadowed);
    outline(x, y, mx, my);
}

void drawclickedbutton(int x, int y, int mx, int my, int namecolor, const char* name, int shadowed) {
    face(x, y, mx, my, 7);
    sunken_bevel(x, y, mx, my);
    sunken_caption(x, y, mx, my, namecolor, name, shadowed, 2);
    outline(x, y, mx, my);
}

void drawclickedfilledbutton(int x, int y, int mx, int my, int color, int namecolor, const char* name, int shadowed) {
    face(x + 2, y + 2, mx - 2, my - 2, color);
    sunken_bevel(x, y, mx, my);
    sunken_caption(x, y, mx, my, namecolor, name, shadowed, 1);
    outline(x, y, mx, my);
}

void drawhzbutton(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed) {
    face(x, y, mx, my, 7);
    raised_bevel(x, y, mx, my);
    hz_caption(x, y, mx, my, namecolor, name, shadowed);
    outline(x, y, mx, my);
}

void drawhzclickedbutton(int x, int y, int mx, int my, char namecolor, const char* name, int shadowed) {
    face(x, y, mx, my, 7);
    sunken_bevel(x, y, mx, my);
    hz_caption(x, y, mx, my, namecolor, name, shadowed);
    outline(x, y, mx, my);
}

// The end buttons carry no arrows.
void drawvertscrollbar(int x, int y, int length) {
    face(x, y, x + 14, length, 7);
    setcolor(0);
    rectangle(x, y, x + 14, length);
    rectangle(x, y, x + 14, y + 14);
    rectangle(x, length - 14, x + 14, length);
    drawbutton(x, y, x + 14, y + 14, 0, "", 0);
    drawbutton(x, length - 14, x + 14, length, 0, "", 0);
}

void drawhorzscrollbar(int x, int y, int length) {
    face(x, y, length, y + 14, 7);
    setcolor(0);
    rectangle(x, y, length, y + 14);
    rectangle(x, y, x + 14, y + 14);
    rectangle(x, y, length - 14, y + 14);
    drawbutton(x, y, x + 14, y + 14, 0, "", 0);
    drawbutton(length - 14, y, length, y + 14, 0, "", 0);
}

void drawscrollbox(int x, int y) {
    drawbutton(x, y, x + 14, y + 14, 0, "", 0);
}

// The system box left of the title bar holds a small bar with a dark-grey shadow.
void drawwindow(int x, int y, int mx, int my, const char* title, int scrollbar) {
    face(x, y, mx, my, 15);
    face(x + 16, y, mx, y + 16, 1);
    settextjustify(CENTER_TEXT, CENTER_TEXT);
    text_at(mx / 2 + x / 2, y / 2 * 2 + 10, 15, title);
    setcolor(0);
    rectangle(x, y, mx, my);
    rectangle(x, y, x + 16, y + 16);
    rectangle(x + 4, y + 6, x + 12, y + 9);
    rectangle(x + 16, y, mx, y + 16);
    setcolor(8);
    line(x + 6, y + 10, x + 13, y + 10);
    line(x + 13, y + 10, x + 13, y + 7);
    if (scrollbar == 1) {
        drawhorzscrollbar(x, my - 14, mx - 14);
        drawvertscrollbar(mx - 14, y + 16, my - 14);
    }
}

void drawhzwindow(int x, int y, int mx, int my, const char* title, int scrollbar) {
    face(x, y, mx, my, 15);
    face(x + 20, y, mx, y + 20, 1);
    disp_hz(caption_x(x, mx, title), y / 2 * 2 + 3, title, 15);
    setcolor(0);
    rectangle(x, y, mx, my);
    rectangle(x, y, x + 20, y + 20);
    rectangle(x + 6, y + 9, x + 14, y + 11);
    rectangle(x + 20, y, mx, y + 20);
    setcolor(8);
    line(x + 8, y + 12, x + 15, y + 12);
    line(x + 15, y + 12, x + 15, y + 10);
    if (scrollbar == 1) {
        drawhorzscrollbar(x, my - 14, mx - 14);
        drawvertscrollbar(mx - 14, y + 20, my - 14);
    }
}

void messagebox(const char* title, const char* message, int textcolor, int mode) {
    int n = static_cast<int>(strlen(message));
    int msgx = (static_cast<unsigned short>(640 - 8 * n) >> 1) - 40;
    drawhzwindow(msgx, 170, msgx + 8 * n + 80, 290, title, 0);
    drawhzbutton(msgx, 190, msgx + 8 * n + 80, 290, 0, "", 0);
    disp_hz(msgx + 40, 215, message, static_cast<char>(textcolor));
    if (mode == 1) {
        drawhzbutton(290, 250, 360, 280, 0, "\xC8\xB7\xA1\xA1\xB6\xA8", 0); // "确　定"
        delay(300);
        drawhzclickedbutton(290, 250, 360, 280, 0, "\xC8\xB7\xA1\xA1\xB6\xA8", 0);
    }
}

void textfield(int x, int y, int mx, int my) {
    outline(x, y, mx, my);
}

void getmenu(void** menuname, int x, int y, int mx, int my) {
    unsigned imsize = imagesize(x, y, mx, my);
    void* buffer = malloc(imsize);
    *menuname = buffer;
    if (buffer == nullptr) return; // no memory: nothing saved, and drawmenu restores nothing
    getimage(x, y, mx, my, buffer);
}

void drawmenu(const void* menuname, int x, int y, int type) {
    if (menuname == nullptr) return;
    putimage(x, y, menuname, type);
}

namespace {

// The 5x5 square around the point without its corners; position 0 plots nothing.
struct Offset {
    signed char dx, dy;
};
// clang-format off
constexpr Offset spray_pattern[22] = {
    {0, 0}, // unused: position 0
    {-1, -2}, {0, -2}, {1, -2},
    {-2, -1}, {-1, -1}, {0, -1}, {1, -1}, {2, -1},
    {-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0},
    {-2, 1}, {-1, 1}, {0, 1}, {1, 1}, {2, 1},
    {-1, 2}, {0, 2}, {1, 2},
};
// clang-format on

int random_below(int n) {
    return static_cast<int>(static_cast<long>(dos_rand()) * n / 32768);
}

void spray_at(int x, int y, int pos, int color) {
    if (pos < 1 || pos > 21) return;
    putpixel(x + spray_pattern[pos].dx, y + spray_pattern[pos].dy, color);
}

} // namespace

void spray(int x, int y, int color) {
    spray_at(x, y, random_below(22), color);
}

// The position is drawn before the colour.
void multispray(int x, int y) {
    int pos = random_below(22);
    int color = random_below(16);
    spray_at(x, y, pos, color);
}
