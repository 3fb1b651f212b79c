/*
 * Checks the INT 10h video services: setting and reporting the mode, and loading palette and DAC
 * registers. Most requests go in as register records through int86 or int86x, a few straight to
 * video_bios or load_dac, and the effects are read back from the shared state in video(). A
 * 16-colour pixel reaches the screen in two steps: its palette entry names a DAC register, and
 * that register holds red, green and blue of six bits each.
 */
#include "screen_fixture.h"
#include "services.h"
#include "zelvane/dac.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "zelvane/test/case_name.h"

namespace zelvane::testing {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// The sixteen colours of the 16-colour modes as they reach the screen.
const std::array<Rgb, 16> kStandardColours{{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

Rgb shown(const Video& v, int colour) {
    // At power on colour 6 goes through palette entry 20 to DAC register 20, which holds {42, 21,
    // 0}.
    return v.dac[v.palette[colour]];
}

REGS regs(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0, std::uint16_t dx = 0) {
    REGS r{};
    r.x.ax = ax;
    r.x.bx = bx;
    r.x.cx = cx;
    r.x.dx = dx;
    return r;
}

// Through the interrupt, as the programs call it.
void call(REGS r, const void* far_data = nullptr) {
    // The record is a copy, so results are lost to the caller; a test that needs them calls int86
    // itself. A far pointer travels in ES:DX and replaces any DX given.
    SREGS s{};
    if (far_data) {
        s.es = FP_SEG(far_data);
        r.x.dx = FP_OFF(far_data);
    }
    int86x(0x10, &r, &r, &s);
}

int current_mode() {
    REGS r = regs(0x0F00);
    int86(0x10, &r, &r);
    return r.h.al;
}

using VideoBios = BareMachine;

TEST_F(VideoBios, PowerOnShowsTheSixteenStandardColours) {
    EXPECT_EQ(video().palette[6], 20) << "brown comes from DAC 20";
    EXPECT_EQ(video().palette[8], 56);
    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(shown(video(), c), kStandardColours[c]) << "colour " << c;
    // A register number is itself a colour code: the low three bits add 42 to blue, green and red,
    // the high three add 21. So 7 is light grey, 63 is white and 20 (binary 010100) is brown.
    EXPECT_EQ(video().dac[63], (Rgb{63, 63, 63}));
    EXPECT_EQ(video().dac[7], (Rgb{42, 42, 42}));
}

TEST_F(VideoBios, Mode13hMapsColoursStraightToTheDefault256ColourSet) {
    video().memory[100] = 9;
    call(regs(0x0013));
    EXPECT_EQ(current_mode(), 0x13);
    EXPECT_EQ(video().memory[100], 0) << "a mode set clears memory";
    for (int c = 0; c < 16; ++c) {
        // With a straight palette, the first sixteen DAC registers must hold the standard colours
        // themselves, with no detour through 20 or 56.
        EXPECT_EQ(video().palette[c], c);
        EXPECT_EQ(video().dac[c], kStandardColours[c]) << "colour " << c;
    }
    EXPECT_EQ(video().dac[16], (Rgb{0, 0, 0})) << "grey ramp from black";
    EXPECT_EQ(video().dac[31], (Rgb{63, 63, 63})) << "to white";
    // Each ring has 24 registers, and four steps lead from one main hue to the next.
    EXPECT_EQ(video().dac[32], (Rgb{0, 0, 63})) << "bright ring starts at blue";
    EXPECT_EQ(video().dac[36], (Rgb{63, 0, 63})) << "magenta";
    EXPECT_EQ(video().dac[40], (Rgb{63, 0, 0})) << "red";
    EXPECT_EQ(video().dac[44], (Rgb{63, 63, 0})) << "yellow";
    EXPECT_EQ(video().dac[48], (Rgb{0, 63, 0})) << "green";
    EXPECT_EQ(video().dac[52], (Rgb{0, 63, 63})) << "cyan";
    EXPECT_EQ(video().dac[56], (Rgb{31, 31, 63})) << "paler ring";
    // Ring seven starts at 32 + 6 * 24 = 176, and red lies 8 further on. Nine rings end at 247, so
    // 248 is black.
    EXPECT_EQ(video().dac[176 + 8], (Rgb{16, 0, 0})) << "dimmest ring's red";
    EXPECT_EQ(video().dac[248], (Rgb{0, 0, 0}));
}

struct ModeCase {
    std::string name;
    std::uint8_t mode;
    int columns;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.name;
}

class ModeSet : public BareMachine, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeSet, ResetsPaletteAndDacAndReportsItself) {
    // Spoils a palette entry, a DAC register and the very last memory byte, so that a partial
    // reset shows.
    video().palette[3] = 33;
    video().dac[5] = {1, 2, 3};
    video().memory[kVideoBytes - 1] = 4;
    auto generation = video().generation.load();
    call(regs(GetParam().mode));
    // BH goes in as 0x77, so the 0 expected below must have been written by the service.
    REGS r = regs(0x0F00, 0x7700);
    int86(0x10, &r, &r);
    EXPECT_EQ(r.h.al, GetParam().mode);
    EXPECT_EQ(r.h.ah, GetParam().columns);
    EXPECT_EQ(r.h.bh, 0);
    EXPECT_EQ(shown(video(), 3), kStandardColours[3]);
    EXPECT_EQ(shown(video(), 5), kStandardColours[5]);
    EXPECT_EQ(video().memory[kVideoBytes - 1], 0);
    EXPECT_GT(video().generation.load(), generation);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeSet,
                         ::testing::Values(ModeCase{"Text", 0x03, 80}, ModeCase{"Vga16", 0x12, 80},
                                           ModeCase{"Vga256", 0x13, 40}),
                         zelvane::test::case_name);

TEST_F(VideoBios, UnknownModeChangesNothing) {
    call(regs(0x0012));
    video().memory[5] = 7;
    video().palette[1] = 9;
    // Mode 4 is refused as a whole: the old mode, the memory and even the altered palette entry
    // stay.
    call(regs(0x0004));
    EXPECT_EQ(current_mode(), 0x12);
    EXPECT_EQ(video().memory[5], 7);
    EXPECT_EQ(video().palette[1], 9);
}

TEST_F(VideoBios, ModeWithBitSevenKeepsMemory) {
    call(regs(0x0012));
    video().memory[5] = 7;
    // 0x92 is 0x12 with bit seven set. The bit is only a request and does not appear in the
    // reported mode.
    call(regs(0x0092));
    EXPECT_EQ(current_mode(), 0x12);
    EXPECT_EQ(video().memory[5], 7);
}

TEST_F(VideoBios, SetOneDacRegisterKeepsSixBits) {
    // BX names the register; DH, CH and CL carry red, green and blue. 0xFF is cut to 63 and 0x41
    // to 1.
    REGS r = regs(0x1010, 7);
    r.h.dh = 49;
    r.h.ch = 0xFF;
    r.h.cl = 0x41;
    call(r);
    EXPECT_EQ(video().dac[7], (Rgb{49, 63, 1}));
    // Cut to eight bits, 256 would turn into register 0, which is why that one is checked.
    r.x.bx = 256; // no such register
    call(r);
    EXPECT_EQ(video().dac[0], (Rgb{0, 0, 0}));
}

TEST_F(VideoBios, SetDacBlockLoadsRegistersFromTheFarPointer) {
    // The values run from 1 to 48, all below 64, so the six-bit cut leaves them as they are.
    std::array<std::uint8_t, 48> dac{};
    for (int i = 0; i < 48; ++i)
        dac[i] = static_cast<std::uint8_t>(i + 1);
    auto untouched = video().dac[16];
    // BX is the first register and CX the count; call() fills in DX.
    call(regs(0x1012, 0, 16), dac.data());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(video().dac[i], (Rgb{dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]})) << "register " << i;
    EXPECT_EQ(video().dac[16], untouched);
}

TEST_F(VideoBios, SetDacBlockStopsAtTheLastRegister) {
    // 10 registers from 250: only 250-255 exist; the source holds exactly six triples.
    std::vector<std::uint8_t> six(18, 0x7F);
    auto before = video().dac;
    // Ten triples would take 30 bytes from an 18-byte buffer, so the count must be clipped before
    // the source is read.
    call(regs(0x1012, 250, 10), six.data());
    for (int i = 250; i < 256; ++i)
        EXPECT_EQ(video().dac[i], (Rgb{63, 63, 63}));
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(video().dac[i], before[i]) << i;
    call(regs(0x1012, 256, 1), six.data()); // starts beyond the end: nothing
    EXPECT_EQ(video().dac[0], before[0]);
}

TEST_F(VideoBios, PaletteRegistersOneAndAll) {
    REGS r = regs(0x1000);
    r.h.bl = 2;
    r.h.bh = 0xC9; // six bits: 9
    call(r);
    EXPECT_EQ(video().palette[2], 9);
    // Register 16 must not wrap round to entry 0.
    r.h.bl = 16; // the border, not shown
    call(r);
    EXPECT_EQ(video().palette[0], 0);

    // Sixteen palette entries and then the border, whose byte has no place in the palette.
    std::array<std::uint8_t, 17> all{};
    for (int i = 0; i < 17; ++i)
        all[i] = static_cast<std::uint8_t>(63 - i);
    call(regs(0x1002), all.data());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(video().palette[i], 63 - i);
}

TEST_F(VideoBios, DacBlockWithoutAFarPointerLoadsNothing) {
    auto before = video().dac;
    REGS r = regs(0x1012, 0, 16);
    int86(0x10, &r, &r); // int86 passes no segment registers
    SREGS s{};
    s.es = 0x0777; // a segment that names no buffer
    int86x(0x10, &r, &r, &s);
    EXPECT_EQ(video().dac, before);
}

// The typed call that both the BIOS service and the FLI player load colours through.
TEST_F(VideoBios, LoadDacTakesWholeTriplesUpToTheLastRegister) {
    auto before = video().dac;
    const auto generation = video().generation.load();
    const std::vector<std::uint8_t> rgb{1, 2, 3, 0xC4, 0x85, 0x46, 7, 8}; // a partial triple at the end
    // Eight bytes make two whole triples, for 254 and 255; the last two bytes are dropped.
    load_dac(video(), 254, rgb);
    EXPECT_EQ(video().dac[254], (Rgb{1, 2, 3}));
    EXPECT_EQ(video().dac[255], (Rgb{4, 5, 6})) << "components keep six bits";
    for (int i = 0; i < 254; ++i)
        ASSERT_EQ(video().dac[i], before[i]) << i;
    // Here there is room for a third register, so only the shortage of bytes can stop the load.
    load_dac(video(), 5, std::span(rgb).first(7));
    EXPECT_EQ(video().dac[5], (Rgb{1, 2, 3}));
    EXPECT_EQ(video().dac[6], (Rgb{4, 5, 6}));
    EXPECT_EQ(video().dac[7], before[7]) << "one byte is no colour";
    before = video().dac;
    load_dac(video(), 256, rgb);
    EXPECT_EQ(video().dac, before);
    EXPECT_EQ(video().generation.load(), generation) << "the caller counts its whole change once";
}

TEST_F(VideoBios, InAndOutMayBeDifferentRecords) {
    call(regs(0x0013));
    // The answer must go to the second record alone, leaving the request as it was.
    REGS in = regs(0x0F00), out{};
    video_bios(in, out, nullptr);
    EXPECT_EQ(out.h.al, 0x13);
    EXPECT_EQ(in.x.ax, 0x0F00);
}

} // namespace
} // namespace zelvane::testing
