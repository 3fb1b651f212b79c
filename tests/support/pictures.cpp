#include "zelvane/test/pictures.h"

#include "zelvane/little_endian.h"

namespace zelvane::test {

Bytes pcx_header(const PcxHeader& h) {
    Bytes b(128, 0);
    b[0] = static_cast<std::uint8_t>(h.manufacture);
    b[1] = 5;
    b[2] = 1;
    b[3] = 1;
    set_le16(b, 8, static_cast<std::uint16_t>(h.width - 1));
    set_le16(b, 10, static_cast<std::uint16_t>(h.height - 1));
    for (std::size_t i = 0; i < 16; i++)
        for (std::size_t c = 0; c < 3; c++)
            b[16 + 3 * i + c] = h.palette[i][c];
    b[65] = static_cast<std::uint8_t>(h.planes);
    set_le16(b, 66, static_cast<std::uint16_t>(h.bytes_per_line >= 0 ? h.bytes_per_line : (h.width + 7) / 8));
    set_le16(b, 68, 1);
    return b;
}

void pcx_encode_row(Bytes& out, std::span<const std::uint8_t> row) {
    for (std::size_t i = 0; i < row.size();) {
        std::size_t run = 1;
        while (i + run < row.size() && row[i + run] == row[i] && run < 63)
            run++;
        if (run > 1 || (row[i] & 0xC0) == 0xC0) {
            out.push_back(static_cast<std::uint8_t>(0xC0 | run));
            out.push_back(row[i]);
        } else {
            out.push_back(row[i]);
        }
        i += run;
    }
}

Bytes pcx_block(int width, int height, int colour) {
    PcxHeader header;
    header.width = width;
    header.height = height;
    Bytes b = pcx_header(header);
    const auto row_bytes = static_cast<std::size_t>((width + 7) / 8);
    for (int row = 0; row < height; ++row)
        for (int plane = 0; plane < 4; ++plane) // plane 0 first
            pcx_encode_row(b, Bytes(row_bytes, colour >> plane & 1 ? 0xFF : 0x00));
    return b;
}

Bytes bmp_file(std::uint32_t width, std::uint32_t height, const std::array<BmpColour, 16>& colours,
               const Bytes& pixel_bytes) {
    Bytes b(118, 0);
    b[0] = 'B';
    b[1] = 'M';
    set_le32(b, 2, static_cast<std::uint32_t>(118 + pixel_bytes.size()));
    set_le32(b, 10, 118);
    set_le32(b, 14, 40);
    set_le32(b, 18, width);
    set_le32(b, 22, height);
    b[26] = 1;
    b[28] = 4;
    set_le32(b, 46, 16);
    for (std::size_t i = 0; i < 16; i++) {
        b[54 + 4 * i] = colours[i].blue;
        b[55 + 4 * i] = colours[i].green;
        b[56 + 4 * i] = colours[i].red;
    }
    b.insert(b.end(), pixel_bytes.begin(), pixel_bytes.end());
    return b;
}

Bytes bmp_block(int width, int height, int colour) {
    const int row_bytes = ((width + 1) / 2 + 3) / 4 * 4;
    const auto both = static_cast<std::uint8_t>(colour << 4 | colour);
    Bytes pixels;
    for (int row = 0; row < height; ++row)
        for (int i = 0; i < row_bytes; ++i)
            pixels.push_back(i < (width + 1) / 2 ? both : 0);
    return bmp_file(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), {}, pixels);
}

} // namespace zelvane::test
