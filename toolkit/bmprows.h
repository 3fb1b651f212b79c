// What both showbmp variants share: opening the picture with its header and colour table,
// and drawing its rows.
#pragma once
#include <cstdio>

struct BmpFile {
    FILE* in;
    short width, heigh;
    unsigned char colours[64]; // 16 entries of blue, green, red, reserved
};

// Opens fn and reads the 118 bytes before the pixel rows.  A file that cannot be opened is
// reported; one too short for its header is closed quietly.  False in both cases.
bool open_bmp(const char* fn, BmpFile* bmp);
// Draws the rows bottom first onto y + heigh down to y + 1, then closes the file.
void draw_bmp(BmpFile* bmp, int x, int y);
