// The monitor's picture: colour indices through palette registers and DAC, the two graphics
// modes' sizes, text mode's black screen and the pointer laid over the picture.
#include "machine_fixture.h"
#include "services.h"
#include "zelvane/screen.h"

namespace zelvane {
namespace {

class ScreenTest : public testing::MachineTest {
  protected:
    Video& video() { return m().hardware.video; }
    // Reads one pixel from a rendered picture of three bytes a pixel, row after row: 1, 0 starts
    // at byte 3. width must be that of the picture, 640 or 320 by mode, and the point must lie
    // inside it.
    Rgb at(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

TEST_F(ScreenTest, SixBitLevelsSpanTheFullRange) {
    // The scale is level * 255 / 63, rounded down: 1 gives 4, 62 gives 250 and 63 gives exactly
    // 255.
    const std::pair<int, int> levels[] = {{0, 0}, {1, 4}, {21, 85}, {42, 170}, {62, 250}, {63, 255}};
    for (auto [six, eight] : levels) {
        // Red rises while blue falls, so mixed-up channels would show at once.
        video().dac[200] = {static_cast<std::uint8_t>(six), 0, static_cast<std::uint8_t>(63 - six)};
        EXPECT_EQ(dac_colour(video(), 200),
                  (Rgb{static_cast<std::uint8_t>(eight), 0, static_cast<std::uint8_t>(255 * (63 - six) / 63)}))
            << six;
    }
}

TEST_F(ScreenTest, SixteenColourModeGoesThroughPaletteRegisterThenDac) {
    video().mode = 0x12;
    // The chain for index 3 is palette register 3, then DAC entry 40, whose blue of 32 becomes 32
    // * 255 / 63 = 129. Entry 3 holds another colour to catch a look-up that skips the register.
    video().palette[3] = 40;
    video().dac[40] = {63, 0, 32};
    video().dac[3] = {0, 63, 0}; // not shown: register 3 points elsewhere
    video().memory[479 * 640 + 639] = 3;
    // 0x13 cut to its low four bits is 3, so this pixel must look the same as the last one on the
    // screen.
    video().memory[0] = 0x13; // only the four plane bits count
    EXPECT_EQ(screen_size(video()), (ScreenSize{640, 480}));
    EXPECT_EQ(screen_pixel(video(), 639, 479), (Rgb{255, 0, 129}));
    auto rgb = render_screen(video());
    ASSERT_EQ(rgb.size(), 640u * 480 * 3);
    EXPECT_EQ(at(rgb, 640, 639, 479), (Rgb{255, 0, 129}));
    EXPECT_EQ(at(rgb, 640, 0, 0), (Rgb{255, 0, 129}));
    EXPECT_EQ(at(rgb, 640, 1, 0), (Rgb{0, 0, 0}));
}

// Palette and DAC are left as the new machine has them. Index 6 is the odd one, a brown whose
// green is 85, half of its red.
TEST_F(ScreenTest, PowerOnPaletteShowsTheStandardColours) {
    video().mode = 0x12;
    const std::pair<int, Rgb> colours[] = {{0, {0, 0, 0}},       {1, {0, 0, 170}},     {6, {170, 85, 0}},
                                           {7, {170, 170, 170}}, {8, {85, 85, 85}},    {9, {85, 85, 255}},
                                           {14, {255, 255, 85}}, {15, {255, 255, 255}}};
    for (auto [index, rgb] : colours) {
        video().memory[0] = static_cast<std::uint8_t>(index);
        EXPECT_EQ(screen_pixel(video(), 0, 0), rgb) << index;
    }
}

TEST_F(ScreenTest, TwoHundredFiftySixColourModeIsDacOnlyAt320By200) {
    video().mode = 0x13;
    // If the register were used, index 5 would show entry 0 and not the yellow put into entry 5.
    video().palette[5] = 0; // the attribute registers play no part
    video().dac[200] = {10, 20, 30};
    video().dac[5] = {63, 63, 0};
    video().memory[199 * 320 + 319] = 200;
    video().memory[1] = 5;
    EXPECT_EQ(screen_size(video()), (ScreenSize{320, 200}));
    auto rgb = render_screen(video());
    ASSERT_EQ(rgb.size(), 320u * 200 * 3);
    // 10, 20 and 30 scale to 40, 80 and 121, rounded down.
    EXPECT_EQ(at(rgb, 320, 319, 199), (Rgb{40, 80, 121}));
    EXPECT_EQ(at(rgb, 320, 1, 0), (Rgb{255, 255, 0}));
    EXPECT_EQ(screen_pixel(video(), 320, 0), (Rgb{0, 0, 0})); // outside the picture
}

TEST_F(ScreenTest, TextModeIsABlack640By480Screen) {
    video().mode = 0x03;
    // Index 15 would be white in a graphics mode, so the black can only come from the mode.
    video().memory.fill(15);
    auto rgb = render_screen(video());
    ASSERT_EQ(rgb.size(), 640u * 480 * 3);
    EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST_F(ScreenTest, ShownPointerIsAndedThenXoredOntoTheColourIndex) {
    video().mode = 0x12;
    video().memory.fill(6);
    MouseDriver& mouse = m().hardware.mouse;
    reset_mouse_state(mouse);
    // A screen mask of all ones and a cursor mask of zeros leave each pixel as it is; only the two
    // words set next make part of the top row visible.
    mouse.shape.screen_mask.fill(0xFFFF);
    mouse.shape.cursor_mask.fill(0);
    // The highest bit is the leftmost pixel. 0x3FFF clears the first two, and 0x6000 sets the
    // second and third.
    mouse.shape.screen_mask[0] = 0x3FFF; // two pixels forced to 0
    mouse.shape.cursor_mask[0] = 0x6000; // the second and third inverted
    // The hot spot lies on the pointer's position, so the shape's left edge is at 101 - 1 = 100
    // and its top row at 50.
    mouse.shape.hot_x = 1;
    mouse.shape.hot_y = 0;
    mouse.x = 101;
    mouse.y = 50;
    EXPECT_EQ(at(render_screen(video(), &mouse), 640, 100, 50), (Rgb{170, 85, 0})); // hidden after reset
    // The pointer is drawn when the counter is 0; the reset had left it at -1.
    mouse.visible = 0;
    auto rgb = render_screen(video(), &mouse);
    EXPECT_EQ(at(rgb, 640, 100, 50), (Rgb{0, 0, 0}));       // 6 AND 0
    EXPECT_EQ(at(rgb, 640, 101, 50), (Rgb{255, 255, 255})); // 6 AND 0 XOR 15
    EXPECT_EQ(at(rgb, 640, 102, 50), (Rgb{85, 85, 255}));   // 6 XOR 15 = 9
    EXPECT_EQ(at(rgb, 640, 103, 50), (Rgb{170, 85, 0}));    // untouched
    EXPECT_EQ(video().memory[50 * 640 + 100], 6);           // video memory never holds the pointer
}

} // namespace
} // namespace zelvane
