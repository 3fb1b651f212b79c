// Any bytes as a PCX picture shown by name at one of the places the lessons use or at the
// screen's far corner, with its own palette or with the one in force: the pixels must land in
// the rectangle the header gives and the palette registers must stay 6-bit.
#include <cstddef>
#include <cstdint>
#include <span>

#include "fuzz_screen.h"
#include "pcx.h"

namespace {

struct Origin {
    int x, y;
};
constexpr Origin origins[] = {{10, 230}, {30, 200}, {400, 140}, {0, 0}, {630, 470}};

int word_at(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8;
}

// Where a picture may draw: its header's size, no wider than its plane rows hold.
fuzz::Box promised(std::span<const std::uint8_t> file, Origin at) {
    if (file.size() < 128) return {0, 0, -1, -1};
    const int width = word_at(file, 8) - word_at(file, 4) + 1;
    const int depth = word_at(file, 10) - word_at(file, 6) + 1;
    const int shown = width < 8 * word_at(file, 66) ? width : 8 * word_at(file, 66);
    return {at.x, at.y, at.x + shown - 1, at.y + depth - 1};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::start_screen();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const std::string path = fuzz::write_input("picture.dat", file);
    const std::size_t n = std::size(origins);
    const Origin at = origins[size % n];
    palette_changed = static_cast<int>(size / n % 2);
    fuzz::fill_screen();
    showpcx(path.c_str(), at.x, at.y);
    fuzz::expect_drawn_within("showpcx", promised(file, at));
    fuzz::expect_sane_colour_registers("showpcx");
    return 0;
}
