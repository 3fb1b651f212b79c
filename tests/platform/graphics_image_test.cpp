/*
 * Checks the byte layout of saved images and how they are drawn back. An image has four header
 * bytes with width - 1 and height - 1, low byte first, then for each row four plane rows from
 * plane 3 down to plane 0, each padded to whole bytes. Buffers are sized with imagesize before
 * getimage fills them, or are built by hand to test putimage on its own.
 */
#include "screen_fixture.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "zelvane/test/case_name.h"

namespace zelvane::testing {
namespace {

// The size does not fit in 16 bits for every case: WholeScreen needs 4 + 480 * 4 * 80 = 153604
// bytes.
struct SizeCase {
    std::string name;
    int left, top, right, bottom;
    unsigned size;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageSize : public Screen, public ::testing::WithParamInterface<SizeCase> {};

// The size is 4 + height * 4 * bytes per plane row. Nine pixels need two bytes, so
// NineWideTakesTwoBytes gives 4 + 1 * 4 * 2 = 12.
TEST_P(ImageSize, IsHeaderAndFourPlaneRowsOfWholeBytes) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(imagesize(c.left, c.top, c.right, c.bottom), c.size);
}

// Coordinates are inclusive: the swapped corners 10 and 0 span 11 pixels each way, not 10.
INSTANTIATE_TEST_SUITE_P(Sizes, ImageSize,
                         ::testing::Values(SizeCase{"OnePixel", 5, 5, 5, 5, 8}, SizeCase{"EightWide", 0, 0, 7, 0, 8},
                                           SizeCase{"NineWideTakesTwoBytes", 0, 0, 8, 0, 12},
                                           SizeCase{"CornersSwapped", 10, 10, 0, 0, 4 + 11 * 4 * 2},
                                           SizeCase{"PictureBand", 0, 0, 639, 9, 3204},
                                           SizeCase{"WholeScreen", 0, 0, 639, 479, 4 + 480 * 4 * 80}),
                         zelvane::test::case_name);

using Images = Screen;

TEST_F(Images, GetImageWritesPlaneRowsFromPlaneThreeDown) {
    // The first five colours set each plane alone and then all together; the tenth pixel puts bits
    // into the second byte.
    const std::array<int, 10> first_row{1, 2, 4, 8, 15, 0, 0, 0, 0, 9};
    for (int i = 0; i < 10; ++i)
        putpixel(3 + i, 5, first_row[i]);
    putpixel(12, 6, 6);
    // The 0xAA filling shows up any byte or padding bit that getimage fails to write.
    std::vector<std::uint8_t> image(imagesize(3, 5, 12, 6), 0xAA);
    ASSERT_EQ(image.size(), 20u);
    getimage(3, 5, 12, 6, image.data());
    // The leftmost pixel is the high bit. In row 0 plane 3 is set in pixels 3, 4 and 9 (colours 8,
    // 15 and 9), which gives 0x10 + 0x08 = 0x18 and then 0x40.
    const std::vector<std::uint8_t> expected{
        9,    0,    1,    0,                            // width - 1, height - 1
        0x18, 0x40, 0x28, 0x00, 0x48, 0x00, 0x88, 0x40, // row 0: planes 3, 2, 1, 0
        0x00, 0x00, 0x00, 0x40, 0x00, 0x40, 0x00, 0x00, // row 1
    };
    EXPECT_EQ(image, expected);
}

// The screen is all white, so a read that wrapped round or was clamped to the edge would bring
// ones into the image.
TEST_F(Images, OffScreenPixelsReadAsZero) {
    setfillstyle(SOLID_FILL, WHITE);
    bar(0, 0, 639, 479);
    std::vector<std::uint8_t> image(imagesize(-8, 0, -1, 0));
    getimage(-8, 0, -1, 0, image.data());
    EXPECT_EQ(image, (std::vector<std::uint8_t>{7, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(Images, RoundTripMovesAPictureExactly) {
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            putpixel(100 + x, 50 + y, (x * 7 + y * 3) % 16);
    std::vector<std::uint8_t> image(imagesize(100, 50, 136, 70));
    getimage(100, 50, 136, 70, image.data());
    // The source starts at bit 4 of a screen byte (100 % 8) and the target at bit 5 (301 % 8), so
    // a plain byte copy would shift the picture.
    putimage(301, 203, image.data(), COPY_PUT);
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(at(301 + x, 203 + y), at(100 + x, 50 + y)) << x << "," << y;
    EXPECT_EQ(at(300, 203), 0);
    EXPECT_EQ(at(338, 203), 0) << "nothing past the width, though the plane rows are padded";
    EXPECT_EQ(at(301, 224), 0);
}

// The four screen pixels give each operation different bits to meet; the expected values follow in
// the same order.
struct OpCase {
    std::string name;
    int op;
    std::array<std::uint8_t, 4> expected; // image 6 over screen 10, 0, 15, 5
};

void PrintTo(const OpCase& c, std::ostream* os) {
    *os << c.name;
}

class PutImageOp : public Screen, public ::testing::WithParamInterface<OpCase> {};

TEST_P(PutImageOp, CombinesImageAndScreen) {
    const std::array<int, 4> screen{10, 0, 15, 5};
    for (int i = 0; i < 4; ++i)
        putpixel(20 + i, 20, screen[i]);
    // 4 x 1 image of colour 6 (planes 2 and 1): one byte per plane row.
    const std::array<std::uint8_t, 8> image{3, 0, 0, 0, 0x00, 0xF0, 0xF0, 0x00};
    // The byte 0xF0 covers the four pixels of the width; its low four bits are padding.
    putimage(20, 20, image.data(), GetParam().op);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(at(20 + i, 20), GetParam().expected[i]) << "pixel " << i;
    // Padding must not be drawn. With NOT_PUT the inverted padding bits would otherwise light this
    // pixel.
    EXPECT_EQ(at(24, 20), 0);
}

// Xor gives 6 ^ 10 = 12 and And gives 6 & 10 = 2. Not stores the inverted image, 15 - 6 = 9,
// whatever the screen held.
INSTANTIATE_TEST_SUITE_P(Ops, PutImageOp,
                         ::testing::Values(OpCase{"Copy", COPY_PUT, {6, 6, 6, 6}},
                                           OpCase{"Xor", XOR_PUT, {12, 6, 9, 3}}, OpCase{"Or", OR_PUT, {14, 6, 15, 7}},
                                           OpCase{"And", AND_PUT, {2, 0, 6, 4}}, OpCase{"Not", NOT_PUT, {9, 9, 9, 9}}),
                         zelvane::test::case_name);

// The first put turns every pixel into x ^ (15 - x) = 15, and the second takes it back to 15 - x.
TEST_F(Images, XorPutTwiceRestores) {
    for (int x = 0; x < 16; ++x)
        putpixel(x, 0, x);
    std::vector<std::uint8_t> image(imagesize(0, 0, 15, 0));
    getimage(0, 0, 15, 0, image.data());
    for (int x = 0; x < 16; ++x)
        putpixel(x, 1, 15 - x);
    putimage(0, 1, image.data(), XOR_PUT);
    putimage(0, 1, image.data(), XOR_PUT);
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(at(x, 1), 15 - x);
}

// A band as the PCX reader builds it: 16 pixels wide, 10 rows.  In every row pixel 0 has
// planes 3 and 1 (colour 10), pixels 1-7 plane 1 (colour 2), pixel 15 plane 2 (colour 4),
// pixels 8-14 plane 0 on odd rows only (colour 1).
std::vector<std::uint8_t> hand_built_band() {
    // The header stands for a width of 16 and a height of 10.
    std::vector<std::uint8_t> band{15, 0, 9, 0};
    for (int r = 0; r < 10; ++r) {
        const std::uint8_t odd = (r % 2) ? 0xFE : 0x00;
        // Two bytes for each plane, plane 3 first. 0x80 is pixel 0, 0x01 is pixel 15 and 0xFE is
        // pixels 8 to 14.
        const std::uint8_t rows[4][2] = {{0x80, 0x00}, {0x00, 0x01}, {0xFF, 0x00}, {0x00, odd}};
        for (const auto& plane : rows)
            band.insert(band.end(), plane, plane + 2);
    }
    return band;
}

TEST_F(Images, HandBuiltBandShowsItsPlanesAsColours) {
    auto band = hand_built_band();
    // putimage gets no length, only the header inside the data, so a band of the wrong size must
    // stop the test here.
    ASSERT_EQ(band.size(), 4u + 10 * 4 * 2);
    putimage(10, 230, band.data(), COPY_PUT);
    for (int r = 0; r < 10; ++r) {
        const int y = 230 + r;
        EXPECT_EQ(at(10, y), 10) << "row " << r;
        for (int x = 1; x <= 7; ++x)
            EXPECT_EQ(at(10 + x, y), 2) << "row " << r;
        for (int x = 8; x <= 14; ++x)
            EXPECT_EQ(at(10 + x, y), r % 2 ? 1 : 0) << "row " << r;
        EXPECT_EQ(at(25, y), 4) << "row " << r;
    }
    // The pixels just above, below and to the right of the band must stay dark.
    EXPECT_EQ(at(10, 229), 0);
    EXPECT_EQ(at(10, 240), 0);
    EXPECT_EQ(at(26, 230), 0);
}

// As the loops of the test include both ends, x0 greater than x1 means that nothing lands on the
// screen.
struct ClipCase {
    std::string name;
    int x, y;
    int x0, y0, x1, y1; // the part that lands on the screen
};

void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.name;
}

class PutImageClip : public Screen, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(PutImageClip, KeepsTheOnScreenPart) {
    const ClipCase& c = GetParam();
    // 8 x 4 of colour 5 (planes 2 and 0).
    std::vector<std::uint8_t> image{7, 0, 3, 0};
    // Each row sets all eight pixels in planes 2 and 0, which gives 4 + 1 = 5.
    for (int r = 0; r < 4; ++r)
        image.insert(image.end(), {0x00, 0xFF, 0x00, 0xFF});
    putimage(c.x, c.y, image.data(), COPY_PUT);
    Points expected;
    for (int y = c.y0; y <= c.y1; ++y)
        for (int x = c.x0; x <= c.x1; ++x)
            expected.insert({x, y});
    EXPECT_EQ(lit(), expected);
}

// TopLeft at (-3, -2) loses three columns and two rows, so columns 3 to 7 land on x 0 to 4 and
// rows 2 and 3 on y 0 and 1.
INSTANTIATE_TEST_SUITE_P(Clips, PutImageClip,
                         ::testing::Values(ClipCase{"TopLeft", -3, -2, 0, 0, 4, 1},
                                           ClipCase{"BottomRight", 636, 477, 636, 477, 639, 479},
                                           ClipCase{"Right", 635, 100, 635, 100, 639, 103},
                                           ClipCase{"Bottom", 100, 478, 100, 478, 107, 479},
                                           ClipCase{"Away", 700, 100, 1, 0, 0, 0}),
                         zelvane::test::case_name);

} // namespace
} // namespace zelvane::testing
