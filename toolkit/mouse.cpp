// The mouse routines of every program: one int 33h call each through the shared request
// record; a wrapper sets only the registers its function needs.
#include "mouse.h"

#include "dos.h"

union REGS inregs, outregs;
short globax, globbx, globcx, globdx;

unsigned short MouseCur1[32] = {
    // screen mask: all ones, so the shape is drawn entirely by inversion
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    0xFFFF,
    // cursor mask
    0x1FFC,
    0x1FFC,
    0x0808,
    0x0808,
    0x0808,
    0x0550,
    0x02A0,
    0x0140,
    0x0220,
    0x0220,
    0x0490,
    0x0948,
    0x0AA8,
    0x0D58,
    0x1FFC,
    0x1FFC,
};

unsigned short MouseCur4[32] = {
    // screen mask
    0xE1FF,
    0xE1FF,
    0xE1FF,
    0xE1FF,
    0xE1FF,
    0xE000,
    0xE000,
    0xE000,
    0x0000,
    0x0000,
    0x0000,
    0x0000,
    0x0000,
    0x0000,
    0x0000,
    0x0000,
    // cursor mask
    0x1E00,
    0x1200,
    0x1200,
    0x1200,
    0x1200,
    0x13FF,
    0x1249,
    0x1249,
    0xF249,
    0x9001,
    0x9001,
    0x9001,
    0x8001,
    0x8001,
    0x8001,
    0xFFFF,
};

namespace {

void mouse_call_into_inregs(int function) {
    inregs.x.ax = static_cast<unsigned short>(function);
    int86(0x33, &inregs, &inregs);
}

void mouse_query(int function) {
    inregs.x.ax = static_cast<unsigned short>(function);
    int86(0x33, &inregs, &outregs);
    globax = static_cast<short>(outregs.x.ax);
    globbx = static_cast<short>(outregs.x.bx);
    globcx = static_cast<short>(outregs.x.cx);
    globdx = static_cast<short>(outregs.x.dx);
}

unsigned short word(int value) {
    return static_cast<unsigned short>(value);
}

} // namespace

void reset_mouse(void) {
    mouse_call_into_inregs(0);
    globax = static_cast<short>(inregs.x.ax);
}

void show_mouse(void) {
    mouse_call_into_inregs(1);
}

void hide_mouse(void) {
    mouse_call_into_inregs(2);
}

int monitor_mouse(void) {
    mouse_query(3);
    return globdx;
}

int push_button(int button) {
    inregs.x.bx = word(button);
    mouse_query(5);
    return globdx;
}

void release_button(int button, int hor, int ver) {
    (void)hor; // the release position is reported in globcx and globdx only
    (void)ver;
    inregs.x.bx = word(button);
    mouse_query(6);
}

void put_mouse(int mousex, int mousey) {
    inregs.x.cx = word(mousex);
    inregs.x.dx = word(mousey);
    mouse_query(4);
}

void max_hor(int min, int max) {
    inregs.x.cx = word(min);
    inregs.x.dx = word(max);
    mouse_call_into_inregs(7);
}

void max_ver(int min, int max) {
    inregs.x.cx = word(min);
    inregs.x.dx = word(max);
    mouse_call_into_inregs(8);
}

void max_ver_hor(int left, int top, int right, int bottom) {
    max_hor(left, right);
    max_ver(top, bottom);
}

void setcursor(int XHotSpot, int YHotSpot, const unsigned short* shape_tables) {
    struct SREGS segregs = {};
    inregs.x.ax = 9;
    inregs.x.bx = word(XHotSpot);
    inregs.x.cx = word(YHotSpot);
    inregs.x.dx = FP_OFF(shape_tables);
    segregs.es = FP_SEG(shape_tables);
    int86x(0x33, &inregs, &inregs, &segregs);
}

void mouse_move_ratio(int ratio) {
    inregs.x.cx = word(ratio);
    inregs.x.dx = word(ratio);
    mouse_query(0x0F);
}

void hidden_area(int left, int top, int right, int bottom) {
    inregs.x.cx = word(left);
    inregs.x.dx = word(top);
    inregs.x.si = word(right);
    inregs.x.di = word(bottom);
    mouse_query(0x10);
}
