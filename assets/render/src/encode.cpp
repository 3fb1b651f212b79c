// Writers for the two picture formats the programs read, and for files.
#include "zelvane/render/encode.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include "zelvane/little_endian.h"

namespace zelvane::render {

namespace {

// Turns an indexed Canvas and a 16-entry palette into the bytes of a BMP or PCX file in memory,
// and puts a byte span on disk. Both encoders start with the same index check, since a pixel has
// four bits in either format, then check the size and append header, palette and rows. The BMP
// packs two pixels per byte, bottom row first; the PCX splits each row into four run-length
// encoded bit planes. Bad input to an encoder throws, while a failed disk write comes back as a
// message.
void check_sixteen(const Canvas& canvas, const char* format) {
    if (canvas.max_index() > 15)
        throw std::invalid_argument(std::string(format) + " holds 16 colours; the canvas uses index " +
                                    std::to_string(canvas.max_index()));
}

} // namespace

std::vector<std::uint8_t> encode_bmp4(const Canvas& canvas, const Palette16& palette) {
    check_sixteen(canvas, "a 4-bit BMP");
    const int w = canvas.width(), h = canvas.height();
    if (w > 0x7FFF || h > 0x7FFF) throw std::invalid_argument("the readers take BMP sizes below 32768");
    // 4 bytes for every started group of 8 pixels: the 4-byte padding of 4-bit rows
    const std::uint32_t row_bytes = 4 * ((static_cast<std::uint32_t>(w) + 7) / 8);
    // The size limit above keeps this product within 32 bits: at most 16384 bytes times 32767
    // rows.
    const std::uint32_t pixel_bytes = row_bytes * static_cast<std::uint32_t>(h);
    std::vector<std::uint8_t> out;
    out.reserve(118 + pixel_bytes);
    out.push_back('B');
    out.push_back('M');
    put_le32(out, 118 + pixel_bytes);
    put_le32(out, 0);
    put_le32(out, 118);
    put_le32(out, 40);
    put_le32(out, static_cast<std::uint32_t>(w));
    put_le32(out, static_cast<std::uint32_t>(h)); // positive: bottom row first
    put_le16(out, 1);
    put_le16(out, 4);
    put_le32(out, 0); // no compression
    put_le32(out, pixel_bytes);
    put_le32(out, 2835); // 72 dots per inch
    put_le32(out, 2835);
    put_le32(out, 16);
    put_le32(out, 16);
    for (const Rgb& c : palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = h - 1; y >= 0; --y) {
        auto row = canvas.row(y);
        for (std::uint32_t i = 0; i < row_bytes; ++i) {
            // Padding comes out of the same loop, because nibbles past the end of the row are
            // zero. A 9-pixel row takes 8 bytes, five with pixels and three of padding.
            std::size_t x = 2 * i;
            std::uint8_t hi = x < row.size() ? row[x] : 0;
            std::uint8_t lo = x + 1 < row.size() ? row[x + 1] : 0;
            out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
        }
    }
    return out;
}

std::vector<std::uint8_t> encode_pcx4(const Canvas& canvas, const Palette16& palette) {
    check_sixteen(canvas, "a 4-plane PCX");
    const int w = canvas.width(), h = canvas.height();
    if (w > 0xFFFF || h > 0xFFFF) throw std::invalid_argument("a PCX is at most 65536 pixels across and down");
    // bytes per plane row: whole bytes, rounded up to an even count as PCX readers expect
    const unsigned bytes = ((static_cast<unsigned>(w) + 15) / 16) * 2;
    std::vector<std::uint8_t> out;
    out.push_back(10); // manufacturer: ZSoft
    out.push_back(5);  // version 5
    out.push_back(1);  // run-length encoded
    out.push_back(1);  // one bit per pixel in each plane
    put_le16(out, 0);
    put_le16(out, 0);
    put_le16(out, static_cast<unsigned>(w - 1));
    put_le16(out, static_cast<unsigned>(h - 1));
    put_le16(out, 72);
    put_le16(out, 72);
    for (const Rgb& c : palette) {
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    out.push_back(0);
    out.push_back(4); // colour planes
    put_le16(out, bytes);
    put_le16(out, 1); // colour palette
    out.resize(128, 0);

    std::vector<std::uint8_t> plane(bytes);
    for (int y = 0; y < h; ++y) {
        auto row = canvas.row(y);
        // Plane k collects bit k of each pixel, with the leftmost pixel in the top bit: colour 13,
        // binary 1101, sets planes 0, 2 and 3.
        for (int k = 0; k < 4; ++k) {
            std::fill(plane.begin(), plane.end(), 0);
            for (std::size_t x = 0; x < row.size(); ++x)
                if (row[x] & (1 << k)) plane[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            // each plane row is encoded on its own: no run continues into the next one
            for (std::size_t i = 0; i < plane.size();) {
                std::size_t run = 1;
                // A run stops at 63 because the count has six bits; 70 equal bytes become a run of
                // 63 and one of 7.
                while (i + run < plane.size() && run < 63 && plane[i + run] == plane[i])
                    ++run;
                // A lone byte of 0xC0 or more also needs a count in front, or a reader would take
                // it for a count itself: 0xC5 is written as 0xC1 0xC5.
                if (run > 1 || (plane[i] & 0xC0) == 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
                out.push_back(plane[i]);
                i += run;
            }
        }
    }
    return out;
}

std::optional<std::string> write_file(const std::string& path, std::span<const std::uint8_t> bytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!f) return path + ": " + std::strerror(errno);
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) return path + ": " + std::strerror(errno);
    // Closing flushes buffered bytes and can fail, so its result is checked too. release() takes
    // the file from the pointer first, which would otherwise close it a second time.
    if (std::fclose(f.release()) != 0) return path + ": " + std::strerror(errno);
    return std::nullopt;
}

} // namespace zelvane::render
