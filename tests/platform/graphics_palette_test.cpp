/*
 * Checks how a colour becomes visible in two steps: the palette maps it to a DAC register, and
 * that register holds red, green and blue from 0 to 63. The tests change one table or the other
 * and mostly look at the final colour through shown, so they also rely on the default contents of
 * the table they leave alone.
 */
#include "screen_fixture.h"

#include <array>
#include <cstdint>
#include <string>
#include "zelvane/test/case_name.h"

namespace zelvane::testing {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

class Palette : public Screen {
  protected:
    Rgb shown(int colour) { return video().dac[video().palette[colour]]; }
};

TEST_F(Palette, SetPaletteChoosesTheDacRegisterOfAColour) {
    setpalette(1, 4);
    EXPECT_EQ(shown(1), (Rgb{42, 0, 0})) << "colour 1 now shows red";
    setpalette(2, 0x7F); // six bits: 63
    EXPECT_EQ(video().palette[2], 63);
    // Sixteen is one past the last colour. Register 0 is checked because a masked index would wrap
    // round to it.
    setpalette(16, 3);
    EXPECT_EQ(graphresult(), grError);
    EXPECT_EQ(video().palette[0], 0);
}

TEST_F(Palette, SetRgbPaletteLoadsTheDacWithSixBitValues) {
    setrgbpalette(7, 49, 49, 49); // the player's lighter grey for colour 7
    EXPECT_EQ(shown(LIGHTGRAY), (Rgb{49, 49, 49}));
    // The first argument is a DAC register, not a colour: brown shows register 20. Only six bits
    // count, so 0x40 becomes 0 and 0x41 becomes 1.
    setrgbpalette(20, 0x7F, 0x40, 0x41);
    EXPECT_EQ(shown(BROWN), (Rgb{63, 0, 1}));
    setrgbpalette(256, 1, 1, 1);
    EXPECT_EQ(graphresult(), grError);
}

// The value is a signed char like the palette entries, where -1 means leave unchanged.
struct EgaCase {
    std::string name;
    signed char value;
    Rgb rgb;
};

void PrintTo(const EgaCase& c, std::ostream* os) {
    *os << c.name;
}

class EgaPaletteValue : public Palette, public ::testing::WithParamInterface<EgaCase> {};

// The PCX reader loads palette values rgbRGB (low bits one third, high bits two thirds).
TEST_P(EgaPaletteValue, ShowsItsColourThroughTheDefaultDac) {
    palettetype p{};
    // With every other entry at -1, only colour 9 is changed.
    p.size = 16;
    for (auto& c : p.colors)
        c = -1;
    p.colors[9] = GetParam().value;
    setallpalette(&p);
    EXPECT_EQ(shown(9), GetParam().rgb);
}

// Bits 0 to 2 add 42 to blue, green and red, bits 3 to 5 add 21. Brown, 0x14, has bits 2 and 4, so
// red is 42 and green 21.
INSTANTIATE_TEST_SUITE_P(Values, EgaPaletteValue,
                         ::testing::Values(EgaCase{"Black", 0x00, {0, 0, 0}}, EgaCase{"Blue", 0x01, {0, 0, 42}},
                                           EgaCase{"DimRed", 0x20, {21, 0, 0}},
                                           EgaCase{"LightGrey", 0x07, {42, 42, 42}},
                                           EgaCase{"DarkGrey", 0x38, {21, 21, 21}}, EgaCase{"Brown", 0x14, {42, 21, 0}},
                                           EgaCase{"White", 0x3F, {63, 63, 63}}),
                         zelvane::test::case_name);

// Entries 0, 2 and 3 are taken, entry 1 is skipped, and registers 4 and 5 keep their defaults
// because size is 4. getpalette still reports all 16.
TEST_F(Palette, SetAllPaletteSkipsMinusOneAndStopsAtSize) {
    palettetype p{};
    p.size = 4;
    for (int i = 0; i < 16; ++i)
        p.colors[i] = static_cast<signed char>(40 + i);
    p.colors[1] = -1;
    setallpalette(&p);
    palettetype got{};
    getpalette(&got);
    EXPECT_EQ(got.size, 16);
    const std::array<int, 6> expected{40, 1, 42, 43, 4, 5};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(got.colors[i], expected[i]) << "register " << i;
}

TEST_F(Palette, BackgroundTakesTheDefaultValueOfItsColour) {
    setpalette(BROWN, 1); // a changed palette does not matter
    setbkcolor(BROWN);
    EXPECT_EQ(video().palette[0], 20);
    // The colour number comes back, not the value 20 stored in register 0.
    EXPECT_EQ(getbkcolor(), BROWN);
    setbkcolor(LIGHTBLUE);
    EXPECT_EQ(shown(0), (Rgb{21, 21, 63}));
    setbkcolor(BLACK);
    EXPECT_EQ(shown(0), (Rgb{0, 0, 0}));
}

TEST_F(Palette, ChangesBumpTheGeneration) {
    auto before = video().generation.load();
    setpalette(3, 3);
    auto after_palette = video().generation.load();
    setrgbpalette(3, 1, 2, 3);
    EXPECT_GT(after_palette, before);
    EXPECT_GT(video().generation.load(), after_palette);
}

} // namespace
} // namespace zelvane::testing
