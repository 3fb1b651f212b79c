// The launcher's showbmp: the file's 16 colours go into colour registers 0-15 and colour index
// i is made to show register i; a file it cannot use leaves the palette as it was.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bmp.h"
#include "bmp_fixture.h"
#include "graphics.h"
#include "screen_fixture.h"
#include "zelvane/test/case_name.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

const std::array<fixture::BmpColour, 16> cover_colours = [] {
    std::array<fixture::BmpColour, 16> c{};
    for (int i = 0; i < 16; i++)
        c[i] = {static_cast<std::uint8_t>(16 * i + 3), static_cast<std::uint8_t>(255 - 5 * i),
                static_cast<std::uint8_t>(4 * i + 2)};
    return c;
}();

TEST_F(ScreenTest, FileColoursGoIntoColourRegistersZeroToFifteen) {
    setpalette(3, 40);
    setpalette(12, 7);
    std::array<int, 3> register16 = fixture::dac_register(16);
    fixture::write_file("cover.dat", fixture::bmp_file(8, 1, cover_colours, {0x01, 0x23, 0x45, 0x67}));
    showbmp("cover.dat", 0, 0);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(fixture::palette_register(i), i) << "colour " << i;
        std::array<int, 3> expected{cover_colours[i].red / 4, cover_colours[i].green / 4, cover_colours[i].blue / 4};
        EXPECT_EQ(fixture::dac_register(i), expected) << "register " << i;
    }
    EXPECT_EQ(fixture::dac_register(16), register16); // only the first 16 change
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(fixture::pixel(i, 1), i);
}

struct UnusableCase {
    const char* name;
    std::function<void()> make_file;
    const char* message;
};

class BmpPaletteUnusable : public ScreenTest, public ::testing::WithParamInterface<UnusableCase> {};

TEST_P(BmpPaletteUnusable, PaletteAndColourRegistersStayAsTheyWere) {
    const UnusableCase& c = GetParam();
    setpalette(5, 33);
    setrgbpalette(2, 10, 20, 30);
    std::array<int, 16> registers;
    std::array<std::array<int, 3>, 16> dac;
    for (int i = 0; i < 16; i++) {
        registers[i] = fixture::palette_register(i);
        dac[i] = fixture::dac_register(i);
    }
    c.make_file();
    testing::internal::CaptureStdout();
    showbmp("cover.dat", 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    for (int i = 0; i < 16; i++) {
        EXPECT_EQ(fixture::palette_register(i), registers[i]) << "colour " << i;
        EXPECT_EQ(fixture::dac_register(i), dac[i]) << "register " << i;
    }
    EXPECT_TRUE(fixture::all_pixels(0, 0, 639, 479, 0));
}

const UnusableCase unusable_cases[] = {
    {"MissingFile", [] {}, "error in open file\n"},
    {"TooShortForItsColourTable",
     [] {
         Bytes file = fixture::bmp_file(8, 1, cover_colours, {});
         file.resize(100);
         fixture::write_file("cover.dat", file);
     },
     ""},
};

INSTANTIATE_TEST_SUITE_P(Files, BmpPaletteUnusable, ::testing::ValuesIn(unusable_cases), zelvane::test::case_name);

} // namespace
