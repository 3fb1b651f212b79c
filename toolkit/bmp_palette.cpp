// showbmp as the launcher links it: before drawing, colour index i is made to show colour
// register i and the file's 16 colours are loaded into registers 0-15, so the cover shows in
// its own colours.  Programs link either this library or toolkit_bmp, never both.
#include "bmp.h"

#include "bmprows.h"
#include "dos.h"
#include "graphics.h"

void showbmp(const char* fn, int x, int y) {
    BmpFile bmp;
    if (!open_bmp(fn, &bmp)) return; // a missing file leaves the palette alone
    for (int i = 0; i < 16; i++)
        setpalette(i, i);
    setbmp16(bmp.colours);
    draw_bmp(&bmp, x, y);
}

void setbmp16(const unsigned char* sac) {
    unsigned char dac[48];
    for (int i = 0; i < 16; i++) {
        dac[3 * i] = sac[4 * i + 2] / 4;
        dac[3 * i + 1] = sac[4 * i + 1] / 4;
        dac[3 * i + 2] = sac[4 * i] / 4;
    }
    setdacreg(dac);
}

// Video BIOS 1012h: set colour registers BX.. BX + CX - 1 from the triples at ES:DX.
void setdacreg(const unsigned char* dac) {
    union REGS regs;
    struct SREGS segregs = {};
    regs.x.ax = 0x1012;
    regs.x.bx = 0;
    regs.x.cx = 16;
    regs.x.dx = FP_OFF(dac);
    segregs.es = FP_SEG(dac);
    int86x(0x10, &regs, &regs, &segregs);
}
