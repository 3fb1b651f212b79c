// Any bytes as a BMP picture shown by name (the launcher's variant, which also loads the
// file's colour table) at one of the places the programs use: its rows land on y + 1 to
// y + height and x to x + width - 1, and the colour registers stay 6-bit.
#include <cstddef>
#include <cstdint>
#include <span>

#include "bmp.h"
#include "fuzz_screen.h"

namespace {

struct Origin {
    int x, y;
};
constexpr Origin origins[] = {{0, 0}, {304, 172}, {553, 386}, {620, 470}};

int short_at(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<short>(b[at] | b[at + 1] << 8);
}

fuzz::Box promised(std::span<const std::uint8_t> file, Origin at) {
    if (file.size() < 118) return {0, 0, -1, -1};
    return {at.x, at.y + 1, at.x + short_at(file, 18) - 1, at.y + short_at(file, 22)};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_screen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const std::string path = fuzz::write_input("picture.dat", file);
    const Origin at = origins[size % std::size(origins)];
    fuzz::fill_screen();
    showbmp(path.c_str(), at.x, at.y);
    fuzz::expect_drawn_within("showbmp", promised(file, at));
    fuzz::expect_sane_colour_registers("showbmp");
    return 0;
}
