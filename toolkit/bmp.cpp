// showbmp as modtour and handson link it: the picture is drawn with the 16 colours in force,
// whatever colours its own table holds.  The launcher links toolkit_bmp_palette instead.
#include "bmp.h"

#include "bmprows.h"

void showbmp(const char* fn, int x, int y) {
    BmpFile bmp;
    if (!open_bmp(fn, &bmp)) return;
    draw_bmp(&bmp, x, y);
}
