// PCX pictures: each group of ten picture rows is decoded into one 3204-byte band image
// (four plane rows per picture row, plane 3 first) and put on the screen with one putimage.
#include "pcx.h"

#include <cstdio>
#include <cstring>

#include "dos.h"
#include "graphics.h"
#include "zelvane/little_endian.h"

int palette_changed = 0;

namespace {

constexpr int band_rows = 10;
constexpr int planes = 4;
constexpr int max_bytes = 80; // 640 pixels
constexpr int band_bytes = 4 + band_rows * planes * max_bytes;

PCXHEAD parse_header(const unsigned char* raw) {
    const std::span<const std::uint8_t> header(raw, 128);
    PCXHEAD h;
    h.manufacture = raw[0];
    h.version = raw[1];
    h.encodeing = raw[2];
    h.bit_per_pixel = raw[3];
    zelvane::read_le16s(header, 4, h.xmin, h.ymin, h.xmax, h.ymax, h.hres, h.vres);
    memcpy(h.palette, raw + 16, sizeof h.palette);
    h.reserved = raw[64];
    h.colour_planes = raw[65];
    zelvane::read_le16s(header, 66, h.bytes_per_line, h.palette_type);
    memcpy(h.filler, raw + 70, sizeof h.filler);
    return h;
}

// The band holds four planes of at most 80 bytes; anything else is not a picture we can show.
bool fits_the_band(const PCXHEAD& h) {
    return h.colour_planes == planes && h.bytes_per_line >= 1 && h.bytes_per_line <= max_bytes;
}

void put_word(unsigned char* p, int value) {
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
}

// The band's plane rows are `bytes` long as decoded; putimage takes ceil(width / 8) bytes per
// plane row, so the rows are closed up first when a file pads its plane rows.
void put_band(unsigned char* p, int x, int y, int rows, int bytes, int row_bytes) {
    put_word(p + 2, rows - 1);
    if (row_bytes != bytes)
        for (int slot = 1; slot < rows * planes; slot++)
            memmove(p + 4 + slot * row_bytes, p + 4 + slot * bytes, row_bytes);
    putimage(x, y, p, COPY_PUT);
}

} // namespace

void showpcx(const char* file, int Org_x, int Org_y) {
    unsigned char band[band_bytes];
    unsigned char raw[128];
    FILE* in = dos_fopen(file, "rb"); // reading is all it does, so a read-only install works
    if (in == nullptr) {
        printf("CAN'T OPEN %s,\n", file);
        fflush(stdout);
        return;
    }
    if (fread(raw, 1, sizeof raw, in) != sizeof raw) {
        printf("ERROR READING %s!\n", file);
        fflush(stdout);
        fclose(in);
        return;
    }
    PCXHEAD header = parse_header(raw);
    if (header.manufacture != 10 || !fits_the_band(header)) {
        printf("%s,NOT an PCX file!\n", file);
        fflush(stdout);
        fclose(in);
        return;
    }
    int width = header.xmax - header.xmin + 1;
    int depth = header.ymax - header.ymin + 1;
    UnpackPcxFile(header, band, in, Org_x, Org_y, width, depth, header.bytes_per_line);
    fclose(in);
}

// A last band shorter than ten rows (a depth that is not a multiple of ten) is drawn too; a band
// cut short by the end of the file is not.
int UnpackPcxFile(PCXHEAD header, unsigned char* p, FILE* fp, int Org_x, int Org_y, int width, int depth, int bytes) {
    if (palette_changed == 0) setEGApalette(header.palette, header.colour_planes);
    // only the pixels the plane rows hold can be shown
    if (width > 8 * bytes) width = 8 * bytes;
    if (width < 1) return 1;
    int row_bytes = (width + 7) / 8;
    put_word(p, width - 1);
    put_word(p + 2, band_rows - 1);
    int n = 0;
    int k = 0;
    for (int i = 0; i < depth; i++) {
        for (int j = planes - 1; j >= 0; j--)
            if (ReadPcxLine(p + 4 + bytes * (n + j), fp, bytes) == 0) return 0;
        n += planes;
        if (n == band_rows * planes) {
            put_band(p, Org_x, Org_y + band_rows * k, band_rows, bytes, row_bytes);
            k++;
            n = 0;
        }
    }
    if (n > 0) put_band(p, Org_x, Org_y + band_rows * k, n / planes, bytes, row_bytes);
    return 1;
}

// Decodes one plane row.  A run that goes past the row's end is cut there and its rest dropped;
// a count byte at the very end of the file repeats 255, the low byte of the end-of-file result.
int ReadPcxLine(unsigned char* p, FILE* fp, int bytes) {
    int i = 0;
    do {
        int c = getc(fp);
        if (c == EOF) return 0;
        if ((c & 0xC0) == 0xC0) {
            int count = c & 0x3F;
            auto value = static_cast<unsigned char>(getc(fp));
            while (count-- > 0 && i < bytes)
                p[i++] = value;
        } else {
            p[i++] = static_cast<unsigned char>(c);
        }
    } while (i < bytes);
    return i;
}

void setEGApalette(const unsigned char* p, int n) {
    struct palettetype palette;
    int size = n >= 4 ? 16 : n <= 0 ? 1 : 1 << n;
    palette.size = static_cast<unsigned char>(size);
    rgb2ega_pal(palette.colors, p, size);
    setallpalette(&palette);
}

void rgb2ega_pal(signed char* dest, const unsigned char* source, int n) {
    for (int i = 0; i < n; i++) {
        *dest = 0;
        pbits(dest, source, 0x20, 4);
        pbits(dest, source + 1, 0x10, 2);
        pbits(dest, source + 2, 8, 1);
        source += 3;
        dest++;
    }
}

// Four levels of a colour component: l is its one-third bit, h its two-thirds bit.
void pbits(signed char* dest, const unsigned char* source, int l, int h) {
    int c = *source;
    int bits = 0;
    if (c >= 188)
        bits = l | h;
    else if (c >= 120)
        bits = h;
    else if (c >= 52)
        bits = l;
    *dest = static_cast<signed char>(*dest | bits);
}
