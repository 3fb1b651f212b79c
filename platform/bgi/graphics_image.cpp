// The graphics library's screen images in the plane-row layout of the 16-colour mode: 16-bit
// width - 1, 16-bit height - 1, then per row four plane rows of ceil(width / 8) bytes, plane 3
// first, most significant bit leftmost.  The PCX reader builds its bands in this layout.
#include "graphics.h"
#include "graphics_state.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <cstdint>
#include <utility>

using namespace zelvane;
using namespace zelvane::bgi;

namespace {

constexpr int kHeaderBytes = 4;
constexpr int kPlanes = 4;

unsigned long long bytes_per_plane_row(long long width) {
    return static_cast<unsigned long long>((width + 7) / 8);
}

void normalise(int& left, int& top, int& right, int& bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
}

std::uint8_t combine(std::uint8_t screen, std::uint8_t image, int op) {
    switch (op) {
    case XOR_PUT:
        return screen ^ image;
    case OR_PUT:
        return screen | image;
    case AND_PUT:
        return screen & image;
    case NOT_PUT:
        return static_cast<std::uint8_t>(~image & 0x0F);
    default:
        return image; // COPY_PUT
    }
}

} // namespace

unsigned imagesize(int left, int top, int right, int bottom) {
    normalise(left, top, right, bottom);
    long long width = static_cast<long long>(right) - left + 1, height = static_cast<long long>(bottom) - top + 1;
    unsigned long long size =
        kHeaderBytes + static_cast<unsigned long long>(height) * kPlanes * bytes_per_plane_row(width);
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
    const unsigned header[2] = {static_cast<unsigned>(width - 1),
                                static_cast<unsigned>(static_cast<long long>(bottom) - top)};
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

namespace {

// The eight pixels of one plane byte as eight bytes of 0 or 1, most significant bit first (the
// first pixel is the lowest byte, so the word is stored as the pixels in order).
static_assert(std::endian::native == std::endian::little);
constexpr std::array<std::uint64_t, 256> kSpread = [] {
    std::array<std::uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b)
        for (int i = 0; i < 8; ++i)
            if (b & (0x80 >> i)) t[b] |= std::uint64_t{1} << (8 * i);
    return t;
}();

} // namespace

// Eight pixels at a time: the four plane bytes of a column of eight become eight colour bytes.
void putimage(int left, int top, const void* bitmap, int op) {
    Machine* m = screen();
    if (!m || !bitmap || op < COPY_PUT || op > NOT_PUT) return;
    const auto* in = static_cast<const std::uint8_t*>(bitmap);
    const int width = (in[0] | in[1] << 8) + 1, height = (in[2] | in[3] << 8) + 1;
    const int row_bytes = (width + 7) / 8;
    // the columns that land on the screen
    const long long first = std::max<long long>(0, -static_cast<long long>(left));
    const long long end = std::min<long long>(width, static_cast<long long>(kScreenWidth) - left);
    const std::uint8_t* row = in + kHeaderBytes;
    for (int r = 0; r < height && first < end; ++r, row += kPlanes * row_bytes) {
        const long long y = static_cast<long long>(top) + r;
        if (y < 0) continue;
        if (y >= kScreenHeight) break;
        std::uint8_t* line = &pixel_at(m->hardware.video, 0, static_cast<int>(y));
        for (long long k = first / 8; k * 8 < end; ++k) {
            const std::uint64_t eight = kSpread[row[k]] << 3 | kSpread[row[row_bytes + k]] << 2 |
                                        kSpread[row[2 * row_bytes + k]] << 1 | kSpread[row[3 * row_bytes + k]];
            std::uint8_t colours[8];
            std::memcpy(colours, &eight, sizeof colours);
            for (long long c = std::max(k * 8, first), last = std::min(k * 8 + 8, end); c < last; ++c) {
                std::uint8_t& pixel = line[left + c];
                pixel = combine(pixel, colours[c - k * 8], op);
            }
        }
    }
    video_changed(*m);
}
