// The graphics library's screen images in the plane-row layout of the 16-colour mode: 16-bit
// width - 1, 16-bit height - 1, then per row four plane rows of ceil(width / 8) bytes, plane 3
// first, most significant bit leftmost.  The PCX reader builds its bands in this layout.
#include "graphics.h"
#include "graphics_state.h"

#include <climits>
#include <cstdint>
#include <utility>

using namespace zelvane;
using namespace zelvane::bgi;

namespace {

constexpr int kHeaderBytes = 4;
constexpr int kPlanes = 4;

unsigned long long bytes_per_plane_row(long long width) { return static_cast<unsigned long long>((width + 7) / 8); }

void normalise(int& left, int& top, int& right, int& bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

std::uint8_t combine(std::uint8_t screen, std::uint8_t image, int op) {
    switch (op) {
    case XOR_PUT: return screen ^ image;
    case OR_PUT: return screen | image;
    case AND_PUT: return screen & image;
    case NOT_PUT: return static_cast<std::uint8_t>(~image & 0x0F);
    default: return image; // COPY_PUT
    }
}

} // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
    normalise(left, top, right, bottom);
    long long width = static_cast<long long>(right) - left + 1, height = static_cast<long long>(bottom) - top + 1;
    unsigned long long size = kHeaderBytes + static_cast<unsigned long long>(height) * kPlanes * bytes_per_plane_row(width);
    return size > UINT_MAX ? UINT_MAX : static_cast<unsigned>(size);
}

// Pixels off the screen, or a screen in another mode, read as colour 0.
void getimage(int left, int top, int right, int bottom, void* bitmap) {
    if (!bitmap) return;
    normalise(left, top, right, bottom);
    Machine* m = screen();
    const long long width = static_cast<long long>(right) - left + 1;
    const unsigned long long row_bytes = bytes_per_plane_row(width);
    auto* out = static_cast<std::uint8_t*>(bitmap);
    const unsigned header[2] = {static_cast<unsigned>(width - 1), static_cast<unsigned>(static_cast<long long>(bottom) - top)};
    for (int i = 0; i < 2; ++i) {
        *out++ = static_cast<std::uint8_t>(header[i] & 0xFF);
        *out++ = static_cast<std::uint8_t>((header[i] >> 8) & 0xFF);
    }
    for (long long y = top; y <= bottom; ++y) {
        for (int plane = kPlanes - 1; plane >= 0; --plane) {
            for (unsigned long long k = 0; k < row_bytes; ++k) {
                std::uint8_t byte = 0;
                for (int i = 0; i < 8; ++i) {
                    long long x = left + static_cast<long long>(k) * 8 + i;
                    if (x > right || !m || !on_screen(static_cast<int>(x), static_cast<int>(y))) continue;
                    const std::uint8_t colour = pixel_at(m->hardware.video, static_cast<int>(x), static_cast<int>(y));
                    if ((colour >> plane) & 1) byte |= 0x80 >> i;
                }
                *out++ = byte;
            }
        }
    }
}

void putimage(int left, int top, const void* bitmap, int op) {
    Machine* m = screen();
    if (!m || !bitmap || op < COPY_PUT || op > NOT_PUT) return;
    const auto* in = static_cast<const std::uint8_t*>(bitmap);
    const int width = (in[0] | in[1] << 8) + 1, height = (in[2] | in[3] << 8) + 1;
    const int row_bytes = (width + 7) / 8;
    const std::uint8_t* row = in + kHeaderBytes;
    for (int r = 0; r < height; ++r, row += kPlanes * row_bytes) {
        const long long y = static_cast<long long>(top) + r;
        if (y < 0) continue;
        if (y >= kScreenHeight) break;
        for (int c = 0; c < width; ++c) {
            const long long x = static_cast<long long>(left) + c;
            if (x < 0) continue;
            if (x >= kScreenWidth) break;
            const int byte = c / 8, bit = 0x80 >> (c % 8);
            std::uint8_t colour = 0;
            for (int p = 0; p < kPlanes; ++p) // plane 3 is stored first
                if (row[p * row_bytes + byte] & bit) colour |= static_cast<std::uint8_t>(8 >> p);
            std::uint8_t& pixel = pixel_at(m->hardware.video, static_cast<int>(x), static_cast<int>(y));
            pixel = combine(pixel, colour, op);
        }
    }
    video_changed(*m);
}
