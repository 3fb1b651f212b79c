// Chinese text on the graphics screen: 16x16 glyphs read one at a time from the font file
// "hzk16" and plotted pixel by pixel, 17 pixels apart.
#pragma once
#include <cstdio>

// The one stream on the font file, opened by Openlib and closed only by quit.
extern FILE* fp;

// Opens "hzk16"; 1 when open, 0 (after closing graphics and printing the message) when not.
int Openlib(void);
// Closes graphics and every open stream and ends the program with status 0.
[[noreturn]] void quit(void);

// Draws a GB2312 text with its first glyph's top-left corner at (x, y) in colour `color`.
void hz(int x, int y, const char* str, char color);
// The name every control and program calls: the same as hz.
void disp_hz(int hx, int hy, const char* hstr, char hcolor);
