/*
 * Checks how graphics mode is started, refused and left. The table of cases runs initgraph on
 * machines with and without a VGA card or a registered driver, and compares the driver variable,
 * the result code, its message and the video mode. The other tests begin on a started screen and
 * look at what a restart, a close or a bad call leaves behind.
 */
#include "screen_fixture.h"

#include <cstring>
#include <string>
#include "zelvane/test/case_name.h"

namespace zelvane::testing {
namespace {

// On failure initgraph writes the error code into the driver variable, so driver_after then equals
// result.
struct StartCase {
    std::string name;
    bool vga;
    bool registered;
    int driver, mode;
    int result;          // graphresult after initgraph
    int driver_after;    // *graphdriver after initgraph
    const char* message; // grapherrormsg of the result
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class GraphicsStart : public BareMachine, public ::testing::WithParamInterface<StartCase> {};

TEST_P(GraphicsStart, ReportsTheResultAndEntersTheModeOnlyOnSuccess) {
    const StartCase& c = GetParam();
    // The card must be present or missing before initgraph looks for it, so the machine is
    // replaced first.
    replace_machine(MachineOptions{.vga = c.vga, .time_scale = 0, .start_display = false});
    if (c.registered) {
        EXPECT_EQ(registerbgidriver(EGAVGA_driver), VGA);
    }
    // initgraph writes through both pointers, and the case is const, so it gets copies.
    int driver = c.driver, mode = c.mode;
    initgraph(&driver, &mode, "");
    EXPECT_EQ(driver, c.driver_after);
    // Reading the result resets it to grOk, so it is kept for the message check and the mode
    // checks below.
    int result = graphresult();
    EXPECT_EQ(result, c.result);
    EXPECT_STREQ(grapherrormsg(result), c.message);
    EXPECT_EQ(graphresult(), grOk) << "reading the result resets it";
    // A refused start must leave the machine in text mode, 0x03.
    EXPECT_EQ(video().mode, c.result == grOk ? 0x12 : 0x03);
    if (c.result == grOk) {
        // DetectFindsVga passes mode 0 and must get VGAHI back.
        EXPECT_EQ(mode, VGAHI);
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, GraphicsStart,
                         ::testing::Values(StartCase{"RegisteredVga", true, true, VGA, VGAHI, grOk, VGA, "No error"},
                                           StartCase{"DetectFindsVga", true, true, DETECT, 0, grOk, VGA, "No error"},
                                           StartCase{"NoDriverRegistered", true, false, VGA, VGAHI, grFileNotFound,
                                                     grFileNotFound, "Device driver file not found"},
                                           StartCase{"NoVgaCard", false, true, VGA, VGAHI, grNotDetected, grNotDetected,
                                                     "Graphics hardware not detected"},
                                           StartCase{"DetectWithoutVgaCard", false, true, DETECT, 0, grNotDetected,
                                                     grNotDetected, "Graphics hardware not detected"},
                                           StartCase{"OtherDriver", true, true, 1, 0, grInvalidDriver, grInvalidDriver,
                                                     "Invalid device driver file"},
                                           StartCase{"OtherVgaMode", true, true, VGA, VGALO, grInvalidMode,
                                                     grInvalidMode, "Invalid graphics mode for selected driver"}),
                         zelvane::test::case_name);

using Graphics = Screen;

// The second initgraph comes without closegraph, so the defaults must come from the start itself
// and not from closing.
TEST_F(Graphics, StartRestoresTheDefaultsWhateverCameBefore) {
    // A previous program left its picture, palette, DAC and drawing state behind.
    video().memory.fill(3);
    video().palette[1] = 40;
    video().dac[2] = {1, 1, 1};
    setcolor(RED);
    setfillstyle(HATCH_FILL, GREEN);
    setwritemode(XOR_PUT);
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);

    EXPECT_TRUE(lit().empty()) << "memory cleared";
    EXPECT_EQ(video().palette[1], 1);
    // Colour 2 is back to the default green, which shows that the DAC is reloaded as well as the
    // palette.
    EXPECT_EQ(video().dac[2], (std::array<std::uint8_t, 3>{0, 42, 0}));
    EXPECT_EQ(getcolor(), WHITE);
    bar(0, 0, 7, 7);
    EXPECT_EQ(at(0, 0), WHITE) << "solid fill in white";
    // A second pixel is checked because a leftover hatch could happen to set the first.
    EXPECT_EQ(at(1, 0), WHITE);
    // The line crosses the white bar: left in XOR mode, 15 ^ 15 would turn the pixel black.
    line(0, 0, 7, 0);
    EXPECT_EQ(at(0, 0), WHITE) << "copy mode, not XOR";
}

TEST_F(Graphics, CloseReturnsToTextModeAndTheResultIsClear) {
    closegraph();
    EXPECT_EQ(video().mode, 0x03);
    EXPECT_EQ(graphresult(), grOk);
}

TEST_F(Graphics, ScreenIs640By480) {
    EXPECT_EQ(getmaxx(), 639);
    EXPECT_EQ(getmaxy(), 479);
}

// The error is both returned and kept for graphresult.
TEST_F(Graphics, RegisteringAnythingButTheLinkedDriverFails) {
    EXPECT_EQ(registerbgidriver(nullptr), grInvalidDriver);
    EXPECT_EQ(graphresult(), grInvalidDriver);
}

// The message must be a real, non-empty string even for an unknown code, as callers may print it
// unchecked.
TEST_F(Graphics, UnknownErrorCodeStillHasAMessage) {
    EXPECT_GT(std::strlen(grapherrormsg(-99)), 0u);
}

} // namespace
} // namespace zelvane::testing
