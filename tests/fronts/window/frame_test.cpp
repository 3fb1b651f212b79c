// The window's picture kept row by row: after every kind of change it equals the monitor's whole
// picture drawn afresh (pointer included), and it names the rows that changed, no fewer and,
// for a still screen, none.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "frame.h"
#include "zelvane/screen.h"

namespace {

using zelvane::Machine;
using zelvane::MachineMapping;
using zelvane::display::Frame;
using zelvane::display::row_bands;
using zelvane::display::RowSet;

// The display is not started with the machine: the tests below build their own Frame and call
// update on it directly, so nothing else has to be drawing.
MachineMapping fresh_machine() {
    std::string error;
    auto mapping = zelvane::create_machine({.start_display = false}, &error);
    EXPECT_TRUE(mapping) << error;
    return std::move(*mapping);
}

// One byte holds one pixel. The row length comes from the mode that is set now, so the mode must
// be chosen before the first call: (600, 400) is byte 256600 in the 640-wide mode, and the same
// point would land elsewhere with 320.
void put(Machine& m, int x, int y, int colour) {
    const int width = zelvane::screen_size(m.hardware.video).width;
    m.hardware.video.memory[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(colour);
}

// The 640x480 screen in 16 vertical stripes, the pointer shown at (100, 100).
void stripes(Machine& m) {
    // This comes before the loops because put reads the width from it.
    m.hardware.video.mode = 0x12;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            put(m, x, y, x / 40);
    m.hardware.mouse.present = 1;
    // Zero shows the pointer and a negative value hides it, which the PointerHidden case uses.
    m.hardware.mouse.visible = 0;
    m.hardware.mouse.x = 100;
    m.hardware.mouse.y = 100;
}

// What the monitor shows, as 0x00RRGGBB words.
std::vector<std::uint32_t> monitor(const Machine& m) {
    // The picture comes as three bytes per pixel, red first, and is packed into words here so that
    // it can be compared with the frame's pixels one to one.
    const auto rgb = zelvane::render_screen(m.hardware.video, &m.hardware.mouse);
    std::vector<std::uint32_t> out(rgb.size() / 3);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = std::uint32_t(rgb[i * 3]) << 16 | std::uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return out;
}

// Both ends of a range are included: {400, 400} is one row and {100, 115} is sixteen.
RowSet rows(std::initializer_list<std::pair<int, int>> ranges) {
    RowSet set;
    for (auto [first, last] : ranges)
        for (int y = first; y <= last; ++y)
            set.set(static_cast<std::size_t>(y));
    return set;
}

struct ChangeCase {
    const char* name;
    std::function<void(Machine&)> change;
    // This is left empty where every_row is set, since the count of rows then says it all.
    RowSet changed; // at least these rows
    bool every_row; // and, when set, all of them
};

class FrameUpdate : public testing::TestWithParam<ChangeCase> {};

TEST_P(FrameUpdate, EqualsTheWholePictureDrawnAfreshAndNamesTheChangedRows) {
    MachineMapping mapping = fresh_machine();
    Machine& m = *mapping.get();
    stripes(m);
    Frame frame;
    const RowSet first = frame.update(m.hardware.video, m.hardware.mouse);
    EXPECT_EQ(first.count(), 480u) << "the first picture is converted whole";
    // The screen must be still before the change is made, or the rows named afterwards could not
    // be put down to the change alone.
    EXPECT_EQ(frame.update(m.hardware.video, m.hardware.mouse).count(), 0u) << "a still screen changes no row";

    GetParam().change(m);
    const RowSet changed = frame.update(m.hardware.video, m.hardware.mouse);
    const auto want = monitor(m);
    // The sizes are compared first because the loop indexes both pictures by the same number, and
    // a change of mode changes the size.
    ASSERT_EQ(frame.pixels().size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(frame.pixels()[i], want[i]) << "pixel " << i % frame.size().width << "," << i / frame.size().width;
    // Masking with the expected rows lets the frame name more rows than these but not fewer.
    EXPECT_EQ((changed & GetParam().changed), GetParam().changed) << "rows changed: " << changed.count();
    // The height is read after the update because a case may switch the mode: mode 0x13 leaves 200
    // rows, not 480.
    const auto height = static_cast<std::size_t>(frame.size().height);
    if (GetParam().every_row)
        EXPECT_EQ(changed.count(), height);
    else
        EXPECT_LT(changed.count(), 40u) << "only the rows that changed";
    EXPECT_EQ(frame.update(m.hardware.video, m.hardware.mouse).count(), 0u) << "and then the screen is still again";
}

// The pixels written differ from the stripes below them: x 600 holds 15 and gets 3, x 101 holds 2
// and gets 15. A colour register touches every row because each stripe runs from top to bottom:
// palette entry 3 colours x 120 to 159.
INSTANTIATE_TEST_SUITE_P(
    Changes, FrameUpdate,
    testing::Values(
        ChangeCase{"OnePixelFarFromThePointer", [](Machine& m) { put(m, 600, 400, 3); }, rows({{400, 400}}), false},
        ChangeCase{"PixelUnderThePointer", [](Machine& m) { put(m, 101, 102, 15); }, rows({{102, 102}}), false},
        ChangeCase{"PointerMoved",
                   [](Machine& m) {
                       // The old rows and the new ones do not overlap, so both sets must be named:
                       // one to wipe the pointer, the other to draw it.
                       m.hardware.mouse.x = 300;
                       m.hardware.mouse.y = 250;
                   },
                   rows({{100, 115}, {250, 265}}), false},
        ChangeCase{"PointerHidden", [](Machine& m) { m.hardware.mouse.visible = -1; }, rows({{100, 115}}), false},
        ChangeCase{"PointerShapeChanged", [](Machine& m) { m.hardware.mouse.shape.cursor_mask[3] ^= 0x0F00; },
                   rows({{100, 115}}), false},
        ChangeCase{"PointerAtTheBottomRightCorner",
                   [](Machine& m) {
                       // Only the pointer's first row and column are still on the screen here, so
                       // row 479 is the only new row to expect.
                       m.hardware.mouse.x = 639;
                       m.hardware.mouse.y = 479;
                   },
                   rows({{100, 115}, {479, 479}}), false},
        ChangeCase{"PaletteRegister", [](Machine& m) { m.hardware.video.palette[3] = 0x3F; }, {}, true},
        ChangeCase{"DacRegister", [](Machine& m) { m.hardware.video.dac[20][0] = 0; }, {}, true},
        ChangeCase{"ModeThirteen",
                   [](Machine& m) {
                       // The mode goes first so that put lays the pixels out 320 to a row.
                       m.hardware.video.mode = 0x13;
                       for (int y = 0; y < 200; ++y)
                           for (int x = 0; x < 320; ++x)
                               put(m, x, y, (x + y) & 0xFF);
                   },
                   {},
                   true},
        ChangeCase{"TextMode", [](Machine& m) { m.hardware.video.mode = 0x03; }, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameUpdate, PointerInModeThirteenMovesAtHalfTheDriversX) {
    MachineMapping mapping = fresh_machine();
    Machine& m = *mapping.get();
    stripes(m);
    m.hardware.video.mode = 0x13;
    Frame frame;
    // This takes up the whole first picture, so that the next update names only the rows of the
    // pointer's move.
    frame.update(m.hardware.video, m.hardware.mouse);
    m.hardware.mouse.x = 400; // pixel 200 of the 320-wide picture
    m.hardware.mouse.y = 50;
    const RowSet changed = frame.update(m.hardware.video, m.hardware.mouse);
    std::vector<zelvane::display::RowBand> bands;
    // The pointer goes from y 100 to y 50 and is 16 rows tall, so rows 50 to 65 and 100 to 115
    // stay apart and make two bands.
    row_bands(changed, 200, bands);
    EXPECT_EQ(bands.size(), 2u) << "where it was and where it is";
    const auto want = monitor(m);
    for (std::size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(frame.pixels()[i], want[i]) << "pixel " << i;
}

TEST(RowBands, JoinsNeighbouringRowsIntoRuns) {
    std::vector<zelvane::display::RowBand> bands{{1, 1}}; // what the last frame left is forgotten
    // A band is a first row and a count, so rows 7 to 9 become 7 and 3. The last range ends on the
    // picture's last row, where no unchanged row follows to close the run.
    row_bands(rows({{0, 2}, {5, 5}, {7, 9}, {477, 479}}), 480, bands);
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[0].first, 0);
    EXPECT_EQ(bands[0].count, 3);
    EXPECT_EQ(bands[1].first, 5);
    EXPECT_EQ(bands[1].count, 1);
    EXPECT_EQ(bands[3].first, 477);
    EXPECT_EQ(bands[3].count, 3);
    row_bands(rows({{300, 479}}), 200, bands);
    EXPECT_TRUE(bands.empty()) << "rows below the picture are not its";
}

} // namespace
