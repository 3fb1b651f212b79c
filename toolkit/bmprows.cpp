// BMP pictures of 4 bits per pixel, read byte by byte through the buffered stream and drawn
// one putpixel per pixel; the header is taken as it stands (no check of depth or compression).
#include "bmprows.h"

#include <cstdio>

#include "dos.h"
#include "graphics.h"

namespace {

constexpr int header_bytes = 118;

short short_at(const unsigned char* p) {
    return static_cast<short>(p[0] | p[1] << 8);
}

} // namespace

bool open_bmp(const char* fn, BmpFile* bmp) {
    bmp->in = dos_fopen(fn, "rb");
    if (bmp->in == nullptr) {
        printf("error in open file\n");
        fflush(stdout);
        return false;
    }
    unsigned char header[header_bytes];
    // nothing is drawn from, or coloured by, bytes the file does not have
    if (fread(header, 1, sizeof header, bmp->in) != sizeof header) {
        fclose(bmp->in);
        bmp->in = nullptr;
        return false;
    }
    bmp->width = short_at(header + 18);
    bmp->heigh = short_at(header + 22);
    for (int i = 0; i < 64; i++) bmp->colours[i] = header[54 + i];
    return true;
}

// The first stored row lands on y + heigh, not y + heigh - 1: a full-screen picture at (0, 0)
// covers rows 1-479 and leaves row 0 as it was.  Bytes missing at the end read as 255.
void draw_bmp(BmpFile* bmp, int x, int y) {
    int width = bmp->width;
    int row_bytes = width > 0 ? 4 * ((width + 7) / 8) : 0;
    for (int j = y + bmp->heigh; j >= y + 1; j--) {
        // a row off the screen is passed over, so that a tall picture costs no more than the screen
        if (j < 0 || j > getmaxy()) {
            fseek(bmp->in, row_bytes, SEEK_CUR);
            continue;
        }
        int i = x;
        while (i < x + width) {
            for (int b = 0; b < 4; b++) {
                int c = getc(bmp->in) & 0xFF;
                if (i < x + width) putpixel(i++, j, c >> 4);
                if (i < x + width) putpixel(i++, j, c & 0x0F);
            }
        }
    }
    fclose(bmp->in);
    bmp->in = nullptr;
}
