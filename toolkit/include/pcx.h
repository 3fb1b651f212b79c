// 16-colour PCX pictures (four bit planes, run-length encoded), decoded and drawn in bands of
// ten rows through one small buffer.
#pragma once
#include <cstdio>

struct PCXHEAD {
    unsigned char manufacture; // 10
    unsigned char version;
    unsigned char encodeing;
    unsigned char bit_per_pixel;
    unsigned short xmin, ymin, xmax, ymax;
    unsigned short hres, vres;
    unsigned char palette[48]; // 16 entries of red, green, blue
    unsigned char reserved;
    unsigned char colour_planes;
    unsigned short bytes_per_line;
    unsigned short palette_type;
    unsigned char filler[58];
};

// 0: a picture first loads its own palette; otherwise the palette in force stays.
extern int palette_changed;

void showpcx(const char* file, int Org_x, int Org_y);

int UnpackPcxFile(PCXHEAD header, unsigned char* p, FILE* fp, int Org_x, int Org_y, int width, int depth, int bytes);
int ReadPcxLine(unsigned char* p, FILE* fp, int bytes);
void setEGApalette(const unsigned char* p, int n);
void rgb2ega_pal(signed char* dest, const unsigned char* source, int n);
void pbits(signed char* dest, const unsigned char* source, int l, int h);
