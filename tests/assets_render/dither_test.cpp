// From true colour to palette indices.
#include "zelvane/render/dither.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include "zelvane/test/case_name.h"

using namespace zelvane::render;

namespace {

// Checks the step from true-colour images to palette indices by feeding small synthetic images
// through it and counting how often an index turns up in the result. Flat images have predictable
// totals, so the tests compare counts and never depend on where the dither places its dots.
// Palette building is checked separately, by comparing the returned colours as a set.
int count(const Canvas& c, std::uint8_t v) {
    return static_cast<int>(std::count(c.pixels().begin(), c.pixels().end(), v));
}

class ExactColours : public ::testing::TestWithParam<int> {};

// A flat 16x16 image gives 256 pixels, so a count of 256 means not one pixel strayed to a
// neighbouring colour.
TEST_P(ExactColours, APaletteColourStaysItselfWithoutDither) {
    const auto i = static_cast<std::uint8_t>(GetParam());
    RgbImage img(16, 16, vga_palette()[i]);
    EXPECT_EQ(count(dither(img, vga_palette()), i), 256);
    EXPECT_EQ(count(map_nearest(img, vga_palette()), i), 256);
}

INSTANTIATE_TEST_SUITE_P(Vga, ExactColours, ::testing::Values(0, 1, 6, 7, 8, 14, 15),
                         zelvane::test::CaseName{"Colour"});

// The expected share is the grey level over 255, taken of 64 pixels: 191/255 of 64 is about 47.9,
// hence 48 whites.
TEST(Dither, MixesTheTwoColoursInProportion) {
    struct Case {
        Rgb colour;
        int whites; // of 64 pixels in one 8x8 cell
    };
    const std::uint8_t black_white[] = {0, 15};
    for (Case c : {Case{{64, 64, 64}, 16}, Case{{128, 128, 128}, 32}, Case{{191, 191, 191}, 48}}) {
        Canvas out = dither(RgbImage(8, 8, c.colour), vga_palette(), black_white);
        EXPECT_EQ(count(out, 15), c.whites) << int(c.colour.r);
        EXPECT_EQ(count(out, 0), 64 - c.whites);
    }
}

TEST(Dither, UsesOnlyTheColoursItIsGiven) {
    RgbImage img(32, 8);
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 8; ++y)
            img.at(x, y) = {static_cast<std::uint8_t>(x * 8), static_cast<std::uint8_t>(y * 30), 40};
    const std::uint8_t golds[] = {0, 6, 14, 15};
    Canvas out = dither(img, vga_palette(), golds);
    for (std::uint8_t v : out.pixels())
        EXPECT_TRUE(v == 0 || v == 6 || v == 14 || v == 15) << int(v);
}

TEST(Dither, GreyComesFromNeighbouringGreysNotBlackAndWhite) {
    // 0x80 lies between dark grey (0x55) and light grey (0xAA)
    Canvas out = dither(RgbImage(8, 8, {0x80, 0x80, 0x80}), vga_palette());
    EXPECT_EQ(count(out, 7) + count(out, 8), 64);
}

// Four entries hold three distinct colours. Going through a set ignores order and repeats in the
// result.
TEST(MedianCut, KeepsFewColoursExactlyAndStaysWithinTheCount) {
    std::vector<Rgb> few{{10, 20, 30}, {200, 0, 0}, {10, 20, 30}, {0, 0, 250}};
    auto p = median_cut(few, 8);
    using Colours = std::set<std::tuple<int, int, int>>;
    Colours got;
    for (Rgb c : p)
        got.insert({c.r, c.g, c.b});
    EXPECT_EQ(got, (Colours{{10, 20, 30}, {200, 0, 0}, {0, 0, 250}}));
    // All 1000 ramp entries differ, so this palette really has to be reduced to 16.
    std::vector<Rgb> ramp;
    for (int i = 0; i < 1000; ++i)
        ramp.push_back({static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>(i / 4), 0});
    auto q = median_cut(ramp, 16);
    EXPECT_EQ(q.size(), 16u);
    EXPECT_EQ(q, median_cut(ramp, 16)); // the same palette every time
}

} // namespace
