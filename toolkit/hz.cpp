// Chinese text output: nothing of the font is kept in memory, each character costs one seek
// and one 32-byte read of "hzk16", and its set bits are plotted one by one.
#include "hz.h"

#include <cstdio>
#include <cstdlib>

#include "dos.h"
#include "graphics.h"

FILE* fp = nullptr;

int Openlib(void) {
    fp = dos_fopen("hzk16", "rb");
    if (fp == nullptr) {
        closegraph();
        printf("Error:can't open chinese font!");
        fflush(stdout);
        return 0;
    }
    return 1;
}

void quit(void) {
    closegraph();
    fcloseall();
    fp = nullptr;
    exit(0);
}

namespace {

constexpr int wid = 17;      // a glyph and the one-pixel gap after it
constexpr long nothing = -1; // a byte that has no glyph: its cell stays empty

long record_of(unsigned char b0, unsigned char b1) {
    return ((b0 - 0xA1) & 0x7F) * 94L + ((b1 - 0xA1) & 0x7F);
}

// Plain Latin letters (the package's name in the window titles) are drawn as their full-width
// forms, and a space as the ideographic space, one cell each like every other letter on screen.
long record_of_single(unsigned char b) {
    if (b >= 0x21 && b <= 0x7E) return record_of(0xA3, b + 0x80);
    if (b == 0x20) return record_of(0xA1, 0xA1);
    return nothing;
}

void draw_glyph(int x, int y, long record, unsigned char color) {
    if (record == nothing || fp == nullptr) return;
    unsigned char buffer[32];
    // a failed seek or a short read draws nothing rather than a stale glyph
    if (fseek(fp, record * 32, SEEK_SET) != 0) return;
    if (fread(buffer, 1, sizeof buffer, fp) != sizeof buffer) return;
    for (int r = 0; r < 16; r++)
        for (int k = 0; k < 2; k++)
            for (int i = 0; i < 8; i++)
                if (buffer[2 * r + k] & (0x80 >> i)) putpixel(x + 8 * k + i, y + r, color);
}

} // namespace

void hz(int x, int y, const char* str, char color) {
    const auto* s = reinterpret_cast<const unsigned char*>(str);
    while (*s != 0) {
        long record;
        if (s[0] >= 0xA1 && s[0] <= 0xFE && s[1] != 0) {
            record = record_of(s[0], s[1]);
            s += 2;
        } else {
            // a lone lead byte before the terminating 0 lands here too: the text ends after it
            record = record_of_single(s[0]);
            s += 1;
        }
        draw_glyph(x, y, record, static_cast<unsigned char>(color));
        x += wid;
    }
}

void disp_hz(int hx, int hy, const char* hstr, char hcolor) {
    hz(hx, hy, hstr, hcolor);
}
