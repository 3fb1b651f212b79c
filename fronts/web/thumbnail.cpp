// Box-averaging the picture down: each thumbnail pixel covers the screen pixels between its
// edges scaled up, so a one-pixel line still shows as a faint one.
#include "thumbnail.h"

#include <algorithm>

namespace zelvane::web {

// Always returns a full-sized RGB image: an empty picture, or one with fewer indices than its size
// calls for, gives black.
std::vector<std::uint8_t> thumbnail_pixels(const Picture& picture) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(kThumbnailWidth) * kThumbnailHeight * 3, 0);
    const int w = picture.size.width, h = picture.size.height;
    if (w <= 0 || h <= 0 || picture.indices.size() < static_cast<std::size_t>(w) * h) return out;
    for (int ty = 0; ty < kThumbnailHeight; ++ty) {
        const int y0 = ty * h / kThumbnailHeight, y1 = std::max(y0 + 1, (ty + 1) * h / kThumbnailHeight);
        for (int tx = 0; tx < kThumbnailWidth; ++tx) {
            const int x0 = tx * w / kThumbnailWidth, x1 = std::max(x0 + 1, (tx + 1) * w / kThumbnailWidth);
            unsigned sum[3] = {0, 0, 0};
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const Rgb& c = picture.colours[picture.indices[static_cast<std::size_t>(y) * w + x]];
                    sum[0] += c[0], sum[1] += c[1], sum[2] += c[2];
                }
            const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
            std::uint8_t* p = &out[(static_cast<std::size_t>(ty) * kThumbnailWidth + tx) * 3];
            // Half of n is added to round to the nearest: a sum of 255 over 4 pixels gives 257 / 4
            // = 64, not 63.
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

// The type byte, the seat in four bytes and the width and height in two each, low byte first, then
// the pixels. Equal pictures of a seat give equal messages, which room_loop relies on to skip a
// send.
std::vector<std::uint8_t> thumbnail_message(std::uint32_t seat, const Picture& picture) {
    std::vector<std::uint8_t> out{kThumbnailMessage};
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(seat >> (8 * i)));
    for (int v : {kThumbnailWidth, kThumbnailHeight}) {
        out.push_back(static_cast<std::uint8_t>(v & 0xFF));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    const auto pixels = thumbnail_pixels(picture);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

} // namespace zelvane::web
