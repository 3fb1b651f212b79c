// BMP pictures as modtour and handson draw them: where the rows land, how much of each row is
// read, heights that draw nothing, bytes missing at the end, and agreement with netpbm.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bmp.h"
#include "bmp_fixture.h"
#include "graphics.h"
#include "screen_fixture.h"
#include "winx.h"
#include "zelvane/test/case_name.h"

using fixture::all_pixels;
using fixture::pixel;
using Bytes = std::vector<std::uint8_t>;

namespace {

const std::array<fixture::BmpColour, 16> some_colours = [] {
    std::array<fixture::BmpColour, 16> c{};
    for (int i = 0; i < 16; i++)
        c[i] = {static_cast<std::uint8_t>(16 * i + 1), static_cast<std::uint8_t>(255 - 4 * i),
                static_cast<std::uint8_t>(4 * i + 3)};
    return c;
}();

struct Drawn {
    int dx, dy, colour; // relative to the position showbmp is given
};

struct ShapeCase {
    const char* name;
    Bytes file; // empty: no file at all
    std::vector<Drawn> drawn;
    const char* message;
};

class BmpShapes : public ScreenTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(BmpShapes, DrawsExactlyTheseAndLeavesTheRest) {
    const ShapeCase& c = GetParam();
    constexpr int x = 100, y = 50;
    cls(9);
    if (!c.file.empty()) fixture::write_file("pic.dat", c.file);
    testing::internal::CaptureStdout();
    showbmp("pic.dat", x, y);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    std::vector<int> expected(640 * 480, 9);
    for (const Drawn& d : c.drawn)
        expected[static_cast<std::size_t>((y + d.dy) * 640 + x + d.dx)] = d.colour;
    int mismatches = 0;
    for (int py = 0; py < 480; py++)
        for (int px = 0; px < 640; px++)
            if (pixel(px, py) != expected[static_cast<std::size_t>(py * 640 + px)] && mismatches++ < 5)
                ADD_FAILURE() << "at " << px << ", " << py << ": " << int(pixel(px, py));
    EXPECT_EQ(mismatches, 0);
}

std::vector<Drawn> row_of(int dy, std::vector<int> colours) {
    std::vector<Drawn> row;
    for (std::size_t i = 0; i < colours.size(); i++)
        row.push_back({static_cast<int>(i), dy, colours[i]});
    return row;
}

std::vector<Drawn> joined(std::vector<std::vector<Drawn>> parts) {
    std::vector<Drawn> all;
    for (auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

const Bytes two_rows_of_eight = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};

const ShapeCase shape_cases[] = {
    // stored bottom row first, the first one on y + height
    {"RowsBottomUpEndingOneBelowY", fixture::bmp_file(8, 2, some_colours, two_rows_of_eight),
     joined({row_of(2, {1, 2, 3, 4, 5, 6, 7, 8}), row_of(1, {9, 10, 11, 12, 13, 14, 15, 0})}), ""},
    {"WidthOneReadsFourBytesARowAndDrawsTheHighNibble",
     fixture::bmp_file(1, 3, some_colours,
                       {0xA5, 0x66, 0x77, 0x88, 0xB4, 0x66, 0x77, 0x88, 0xC3, 0x66, 0x77, 0x88}),
     {{0, 3, 0xA}, {0, 2, 0xB}, {0, 1, 0xC}},
     ""},
    {"NineWideReadsEightBytesARow",
     fixture::bmp_file(
         9, 2, some_colours,
         {0x12, 0x34, 0x56, 0x78, 0x9A, 0x00, 0x00, 0x00, 0x21, 0x43, 0x65, 0x87, 0xA9, 0x00, 0x00, 0x00}),
     joined({row_of(2, {1, 2, 3, 4, 5, 6, 7, 8, 9}), row_of(1, {2, 1, 4, 3, 6, 5, 8, 7, 10})}), ""},
    {"HighHalfOfTheWidthIsNotRead", fixture::bmp_file(0x10004, 1, some_colours, {0x12, 0x34, 0x56, 0x78}),
     row_of(1, {1, 2, 3, 4}), ""},
    {"BytesMissingAtTheEndReadAs15", fixture::bmp_file(8, 2, some_colours, {0x12, 0x34, 0x56, 0x78}),
     joined({row_of(2, {1, 2, 3, 4, 5, 6, 7, 8}), row_of(1, {15, 15, 15, 15, 15, 15, 15, 15})}), ""},
    {"ZeroHeightDrawsNothing", fixture::bmp_file(8, 0, some_colours, two_rows_of_eight), {}, ""},
    {"TopDownHeightDrawsNothing",
     fixture::bmp_file(8, static_cast<std::uint32_t>(-2), some_colours, two_rows_of_eight),
     {},
     ""},
    {"HeightWithTheSignBitOfItsLowHalfDrawsNothing",
     fixture::bmp_file(8, 0x8000, some_colours, two_rows_of_eight),
     {},
     ""},
    {"NegativeWidthDrawsNothing", fixture::bmp_file(0xFFF8, 2, some_colours, two_rows_of_eight), {}, ""},
    {"FileTooShortForItsHeaderDrawsNothing", Bytes(117, 0x11), {}, ""},
    {"MissingFileIsReported", {}, {}, "error in open file\n"},
    // a header that claims 30000 columns: the part on the screen, in 15 where the file ends
    {"ClaimedWidthFarPastTheScreen", fixture::bmp_file(30000, 2, some_colours, {0x12, 0x34}),
     [] {
         std::vector<Drawn> d = row_of(2, {1, 2, 3, 4});
         for (int dx = 4; dx < 540; dx++) d.push_back({dx, 2, 15});
         for (int dx = 0; dx < 540; dx++) d.push_back({dx, 1, 15});
         return d;
     }(),
     ""},
};

INSTANTIATE_TEST_SUITE_P(Files, BmpShapes, ::testing::ValuesIn(shape_cases), zelvane::test::case_name);

// Pictures written by netpbm's ppmtobmp -bpp=4, against its bmptopnm: the same colours, one
// row lower than the reader of bmptopnm would put them, in the colours in force.
struct NetpbmCase {
    const char* name;
    int width, height, x, y;
};

class BmpNetpbm : public ScreenTest, public ::testing::WithParamInterface<NetpbmCase> {};

TEST_P(BmpNetpbm, SamePixelsAsBmptopnmOneRowLower) {
    const NetpbmCase& c = GetParam();
    fixture::write_ppm("in.ppm", fixture::sixteen_colour_picture(c.width, c.height));
    ASSERT_TRUE(fixture::run("ppmtobmp -bpp=4 in.ppm > pic.dat 2>/dev/null"));
    ASSERT_TRUE(fixture::run("bmptopnm pic.dat > back.ppm 2>/dev/null"));
    auto reference = fixture::read_ppm("back.ppm");
    ASSERT_TRUE(reference);
    Bytes file = fixture::read_file("pic.dat");
    ASSERT_EQ(file[10], 118);
    cls(9);
    std::array<int, 16> palette_before;
    for (int i = 0; i < 16; i++)
        palette_before[i] = fixture::palette_register(i);

    showbmp("pic.dat", c.x, c.y);
    int mismatches = 0;
    for (int row = 0; row < c.height && c.y + 1 + row < 480; row++)
        for (int col = 0; col < c.width && c.x + col < 640; col++) {
            int index = pixel(c.x + col, c.y + 1 + row);
            fixture::Rgb shown{file[56 + 4 * index], file[55 + 4 * index], file[54 + 4 * index]};
            if (!(shown == reference->at(col, row)) && mismatches++ < 5)
                ADD_FAILURE() << "pixel " << col << ", " << row << " is colour " << index;
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(all_pixels(c.x, c.y, c.x + c.width - 1, c.y, 9)); // row y keeps what was there
    if (c.x + c.width < 640) {
        EXPECT_TRUE(all_pixels(c.x + c.width, 0, 639, 479, 9));
    }
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(fixture::palette_register(i), palette_before[i]);
}

const NetpbmCase netpbm_cases[] = {
    {"FullScreenCoversRowsOneTo479", 640, 480, 0, 0},
    {"SlideInThePictureWindow", 252, 218, 304, 172},
    {"ExitIcon", 36, 37, 553, 386},
};

INSTANTIATE_TEST_SUITE_P(Pictures, BmpNetpbm, ::testing::ValuesIn(netpbm_cases), zelvane::test::case_name);

class BmpClipped : public ScreenTest, public ::testing::WithParamInterface<NetpbmCase> {};

// Pictures that lie partly off the screen: every screen pixel is either the picture's pixel
// (as bmptopnm reads it, one row lower) or what was there before.
TEST_P(BmpClipped, ShowsTheVisiblePixelsAndNothingElse) {
    const NetpbmCase& c = GetParam();
    fixture::write_ppm("in.ppm", fixture::sixteen_colour_picture(c.width, c.height));
    ASSERT_TRUE(fixture::run("ppmtobmp -bpp=4 in.ppm > pic.dat 2>/dev/null"));
    ASSERT_TRUE(fixture::run("bmptopnm pic.dat > back.ppm 2>/dev/null"));
    auto reference = fixture::read_ppm("back.ppm");
    ASSERT_TRUE(reference);
    Bytes file = fixture::read_file("pic.dat");
    cls(9);
    showbmp("pic.dat", c.x, c.y);
    int mismatches = 0;
    for (int py = 0; py < 480; py++)
        for (int px = 0; px < 640; px++) {
            const int col = px - c.x, row = py - c.y - 1;
            const int index = pixel(px, py);
            if (col < 0 || col >= c.width || row < 0 || row >= c.height) {
                if (index != 9 && mismatches++ < 5)
                    ADD_FAILURE() << "drawn outside the picture at " << px << ", " << py;
                continue;
            }
            fixture::Rgb shown{file[56 + 4 * index], file[55 + 4 * index], file[54 + 4 * index]};
            if (!(shown == reference->at(col, row)) && mismatches++ < 5)
                ADD_FAILURE() << "pixel " << col << ", " << row << " is colour " << index;
        }
    EXPECT_EQ(mismatches, 0);
}

const NetpbmCase clipped_cases[] = {
    {"OffTheLeftEdgeByAnOddCount", 101, 60, -37, 20},
    {"OffTheLeftEdgeByAnEvenCount", 100, 60, -40, 20},
    {"OffTheRightEdge", 100, 60, 590, 100},
    {"AboveTheTop", 80, 50, 201, -30},
    {"BelowTheBottom", 80, 50, 300, 450},
    {"WiderAndTallerThanTheScreen", 700, 500, -3, -7},
};

INSTANTIATE_TEST_SUITE_P(Pictures, BmpClipped, ::testing::ValuesIn(clipped_cases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
