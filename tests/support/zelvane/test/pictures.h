// Picture files made byte by byte for the tests, little-endian as DOS wrote them: 16-colour PCX
// (version 5, run-length coded, four bit planes a row) and 4-bit BMP, whole or header only, so
// that a fixture holds exactly the pixels (or the fault) a case is about.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace zelvane::test {

using Bytes = std::vector<std::uint8_t>;

struct PcxHeader {
    int width = 16, height = 10;
    int planes = 4;
    int bytes_per_line = -1; // -1: as many as the width needs
    int manufacture = 10;
    std::array<std::array<std::uint8_t, 3>, 16> palette{}; // red, green, blue
};

// The 128 bytes before the picture rows.
Bytes pcx_header(const PcxHeader& header);
// One plane's row: runs of up to 63 equal bytes as a count byte and the value; a single byte
// below 0xC0 stands for itself.
void pcx_encode_row(Bytes& out, std::span<const std::uint8_t> row);
// A picture of one colour (the width a multiple of 8).
Bytes pcx_block(int width, int height, int colour);

struct BmpColour {
    std::uint8_t blue, green, red;
};

// A 4-bit BMP: the 118 bytes of the headers and palette, then the pixel rows as given (bottom
// row first, each padded to four bytes).
Bytes bmp_file(std::uint32_t width, std::uint32_t height, const std::array<BmpColour, 16>& colours,
               const Bytes& pixel_bytes);
// A picture of one colour, with a black palette.
Bytes bmp_block(int width, int height, int colour);

} // namespace zelvane::test
