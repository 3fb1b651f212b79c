// The teacher's thumbnails: each pixel the average of the screen pixels it covers, for both
// graphics modes, framed with the seat's number.
#include <gtest/gtest.h>

#include "thumbnail.h"

namespace zelvane::web {
namespace {

Picture picture(int width, int height) {
    Picture p;
    p.size = {width, height};
    p.indices.assign(static_cast<std::size_t>(width) * height, 0);
    p.colours[0] = Rgb{0, 0, 0};
    p.colours[1] = Rgb{255, 255, 255};
    p.colours[2] = Rgb{200, 0, 100};
    return p;
}

Rgb at(const std::vector<std::uint8_t>& pixels, int x, int y) {
    const std::size_t p = (static_cast<std::size_t>(y) * kThumbnailWidth + x) * 3;
    return Rgb{pixels[p], pixels[p + 1], pixels[p + 2]};
}

TEST(Thumbnail, AveragesFourByFourBlocksOfTheVgaScreen) {
    Picture p = picture(640, 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 320; ++x)
            p.indices[y * 640 + x] = 2; // the left half in one colour
    for (int x = 0; x < 640; ++x)
        p.indices[401 * 640 + x] = 1; // a one-pixel white line on row 401 (thumbnail row 100)
    const auto pixels = thumbnail_pixels(p);
    ASSERT_EQ(pixels.size(), 160u * 120 * 3);
    EXPECT_EQ(at(pixels, 0, 0), (Rgb{200, 0, 100}));
    EXPECT_EQ(at(pixels, 79, 119), (Rgb{200, 0, 100}));
    EXPECT_EQ(at(pixels, 80, 0), (Rgb{0, 0, 0}));
    // a quarter of a block: the line shows faint, not gone
    EXPECT_EQ(at(pixels, 120, 100), (Rgb{64, 64, 64}));
    EXPECT_EQ(at(pixels, 20, 100), (Rgb{214, 64, 139}));
    EXPECT_EQ(at(pixels, 120, 99), (Rgb{0, 0, 0}));
}

TEST(Thumbnail, ShowsTheAnimationScreenAtFourByThree) {
    Picture p = picture(320, 200);
    for (int x = 0; x < 320; ++x)
        p.indices[199 * 320 + x] = 1; // the last row
    for (int y = 0; y < 200; ++y)
        p.indices[y * 320 + 319] = 1; // the last column
    const auto pixels = thumbnail_pixels(p);
    EXPECT_EQ(at(pixels, 0, 0), (Rgb{0, 0, 0}));
    EXPECT_EQ(at(pixels, 159, 0), (Rgb{128, 128, 128})) << "two columns a pixel, one of them white";
    EXPECT_GT(at(pixels, 0, 119)[0], 0) << "the last row reaches the thumbnail's last row";
    EXPECT_EQ(at(pixels, 159, 119), (Rgb{191, 191, 191})) << "three of the corner's four pixels are white";
}

TEST(Thumbnail, MessageNamesTheSeatAndSize) {
    const auto message = thumbnail_message(0x01020304, picture(640, 480));
    ASSERT_EQ(message.size(), 9u + 160 * 120 * 3);
    EXPECT_EQ(message[0], 'P');
    EXPECT_EQ((std::vector<std::uint8_t>(message.begin() + 1, message.begin() + 9)),
              (std::vector<std::uint8_t>{4, 3, 2, 1, 160, 0, 120, 0}));
    // an empty picture (before the first capture) is a black thumbnail, not a crash
    Picture none;
    EXPECT_EQ(thumbnail_pixels(none), std::vector<std::uint8_t>(160 * 120 * 3, 0));
}

} // namespace
} // namespace zelvane::web
