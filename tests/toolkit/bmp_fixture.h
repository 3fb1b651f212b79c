// Hand-made 4-bit BMP files for the picture tests: the 118 bytes before the pixel rows and
// whatever pixel bytes a case needs.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace fixture {

struct BmpColour {
    std::uint8_t blue, green, red;
};

inline std::vector<std::uint8_t> bmp_file(std::uint32_t width, std::uint32_t height,
                                          const std::array<BmpColour, 16>& colours,
                                          const std::vector<std::uint8_t>& pixel_bytes) {
    std::vector<std::uint8_t> b(118, 0);
    auto put32 = [&b](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; i++) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<std::uint32_t>(118 + pixel_bytes.size()));
    put32(10, 118);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    b[26] = 1;
    b[28] = 4;
    put32(46, 16);
    for (int i = 0; i < 16; i++) {
        b[54 + 4 * i] = colours[i].blue;
        b[55 + 4 * i] = colours[i].green;
        b[56 + 4 * i] = colours[i].red;
    }
    b.insert(b.end(), pixel_bytes.begin(), pixel_bytes.end());
    return b;
}

} // namespace fixture
