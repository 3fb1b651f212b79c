// The graphics library as the programs call it: a BGI-compatible drawing interface over the
// machine's VGA in the 640x480 16-colour mode, with the built-in 8x8 font.  Everything clips
// to the whole screen; lines, rectangles and bars include both end points and corners.
#pragma once

enum graphics_drivers { DETECT = 0, VGA = 9 };
enum graphics_modes { VGALO = 0, VGAMED = 1, VGAHI = 2 };

enum graphics_errors {
    grOk = 0,
    grNoInitGraph = -1,
    grNotDetected = -2,
    grFileNotFound = -3,
    grInvalidDriver = -4,
    grNoLoadMem = -5,
    grNoScanMem = -6,
    grNoFloodMem = -7,
    grFontNotFound = -8,
    grNoFontMem = -9,
    grInvalidMode = -10,
    grError = -11,
    grIOerror = -12,
    grInvalidFont = -13,
    grInvalidFontNum = -14,
    grInvalidVersion = -18,
};

enum COLORS {
    BLACK,
    BLUE,
    GREEN,
    CYAN,
    RED,
    MAGENTA,
    BROWN,
    LIGHTGRAY,
    DARKGRAY,
    LIGHTBLUE,
    LIGHTGREEN,
    LIGHTCYAN,
    LIGHTRED,
    LIGHTMAGENTA,
    YELLOW,
    WHITE
};

enum putimage_ops { COPY_PUT = 0, XOR_PUT = 1, OR_PUT = 2, AND_PUT = 3, NOT_PUT = 4 };

enum fill_patterns {
    EMPTY_FILL,
    SOLID_FILL,
    LINE_FILL,
    LTSLASH_FILL,
    SLASH_FILL,
    BKSLASH_FILL,
    LTBKSLASH_FILL,
    HATCH_FILL,
    XHATCH_FILL,
    INTERLEAVE_FILL,
    WIDE_DOT_FILL,
    CLOSE_DOT_FILL,
    USER_FILL
};

enum text_just { LEFT_TEXT = 0, CENTER_TEXT = 1, RIGHT_TEXT = 2, BOTTOM_TEXT = 0, TOP_TEXT = 2 };
enum font_names { DEFAULT_FONT = 0 };
enum text_directions { HORIZ_DIR = 0, VERT_DIR = 1 };

#define MAXCOLORS 15
struct palettetype {
    unsigned char size;
    signed char colors[MAXCOLORS + 1];
};

// The linked-in VGA driver; registering it is what lets initgraph succeed without a driver file.
void EGAVGA_driver(void);
int registerbgidriver(void (*driver)(void));

void initgraph(int* graphdriver, int* graphmode, const char* pathtodriver);
int graphresult(void);
const char* grapherrormsg(int errorcode);
void closegraph(void);

int getmaxx(void);
int getmaxy(void);

void setcolor(int color);
int getcolor(void);
void setfillstyle(int pattern, int color);
void setwritemode(int mode);
void setbkcolor(int color);
int getbkcolor(void);

void putpixel(int x, int y, int color);
unsigned getpixel(int x, int y);
void line(int x1, int y1, int x2, int y2);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);

// Images: 16-bit width - 1, 16-bit height - 1, then per row four plane rows of ceil(width / 8)
// bytes in the order plane 3, 2, 1, 0, most significant bit leftmost.
unsigned imagesize(int left, int top, int right, int bottom);
void getimage(int left, int top, int right, int bottom, void* bitmap);
void putimage(int left, int top, const void* bitmap, int op);

void setpalette(int colornum, int color);
void setallpalette(const struct palettetype* palette);
void getpalette(struct palettetype* palette);
void setrgbpalette(int colornum, int red, int green, int blue);

void settextstyle(int font, int direction, int charsize);
void settextjustify(int horiz, int vert);
void outtextxy(int x, int y, const char* textstring);
int textwidth(const char* textstring);
int textheight(const char* textstring);
