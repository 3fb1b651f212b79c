// BMP pictures of 4 bits per pixel, read a row at a time through the buffered stream and drawn
// a row at a time; the header is taken as it stands (no check of depth or compression).
#include "bmprows.h"

#include <array>
#include <cstdint>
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
    for (int i = 0; i < 64; i++)
        bmp->colours[i] = header[54 + i];
    return true;
}

namespace {

constexpr int screen_width = 640;
constexpr int max_row_bytes = 4 * ((32767 + 7) / 8); // the widest row a 16-bit width can ask for
constexpr int planes = 4;

// The two pixels of a stored byte as two bytes, the left one (the high four bits) first.
constexpr std::array<std::uint16_t, 256> pixel_pairs = [] {
    std::array<std::uint16_t, 256> t{};
    for (int b = 0; b < 256; b++)
        t[b] = static_cast<std::uint16_t>(b >> 4 | (b & 0x0F) << 8);
    return t;
}();

// Eight pixels of a stored row, starting at pixel i, as eight bytes (the first pixel lowest).
std::uint64_t eight_pixels(const unsigned char* row, int i) {
    const unsigned char* b = row + i / 2;
    std::uint64_t v = 0;
    for (int k = 0; k < 4; k++)
        v |= static_cast<std::uint64_t>(pixel_pairs[b[k]]) << (16 * k);
    if (i % 2) v = v >> 8 | static_cast<std::uint64_t>(b[4] >> 4) << 56;
    return v;
}

// One plane's bits of eight pixel bytes gathered into one byte, the first pixel leftmost.
unsigned char plane_byte(std::uint64_t pixels, int plane) {
    return static_cast<unsigned char>((((pixels >> plane) & 0x0101010101010101ULL) * 0x8040201008040201ULL) >> 56);
}

// One screen row in the graphics library's image layout (four plane rows, plane 3 first, most
// significant bit leftmost), made from the visible pixels of a stored row: the row goes on the
// screen with one putimage instead of one putpixel per pixel, with the same pixels.
struct RowImage {
    unsigned char bytes[4 + planes * screen_width / 8];

    void set(const unsigned char* row, int from, int count) {
        const int plane_bytes = (count + 7) / 8;
        bytes[0] = static_cast<unsigned char>(count - 1);
        bytes[1] = static_cast<unsigned char>((count - 1) >> 8);
        bytes[2] = bytes[3] = 0;
        unsigned char* out = bytes + 4;
        for (int k = 0; k < plane_bytes; k++) {
            const std::uint64_t pixels = eight_pixels(row, from + 8 * k);
            for (int p = 0; p < planes; p++)
                out[p * plane_bytes + k] = plane_byte(pixels, 3 - p);
        }
    }
};

} // namespace

// The first stored row lands on y + heigh, not y + heigh - 1: a full-screen picture at (0, 0)
// covers rows 1-479 and leaves row 0 as it was.  Bytes missing at the end read as 255.  Only
// the rows and columns that land on the screen are visited, so a picture whose header claims a
// huge size costs no more than the screen.
void draw_bmp(BmpFile* bmp, int x, int y) {
    const int width = bmp->width;
    const int top = y + 1, bottom = y + bmp->heigh; // screen rows, the stored rows run bottom to top
    const int left = x > 0 ? x : 0;
    const int right = x + width - 1 < screen_width - 1 ? x + width - 1 : screen_width - 1;
    const int first_row = bottom < getmaxy() ? bottom : getmaxy();
    const int last_row = top > 0 ? top : 0;
    if (width > 0 && left <= right && first_row >= last_row) {
        const long row_bytes = 4L * ((width + 7) / 8);
        // the stored rows below the screen are passed over unread
        if (bottom > first_row) fseek(bmp->in, (bottom - first_row) * row_bytes, SEEK_CUR);
        static unsigned char row[max_row_bytes + 8]; // the last group of eight may look past the row
        RowImage image;
        for (int j = first_row; j >= last_row; j--) {
            const size_t got = fread(row, 1, static_cast<size_t>(row_bytes), bmp->in);
            for (size_t i = got; i < static_cast<size_t>(row_bytes); i++)
                row[i] = 0xFF;
            image.set(row, left - x, right - left + 1);
            putimage(left, j, image.bytes, COPY_PUT);
        }
    }
    fclose(bmp->in);
    bmp->in = nullptr;
}
