/*
 * Drives the VGA memory window through port writes, peeks and pokes, then checks the pixels in
 * video().memory, which holds one byte per pixel. In the 16-colour tests the byte at offset n
 * covers the eight pixels from 8 * n, the leftmost in the high bit. Order matters there: a read
 * fills the latches, and a later masked write takes the pixels it must keep from them.
 */
#include "dos.h"
#include "screen_fixture.h"
#include "services.h"

#include <array>
#include <string>
#include "zelvane/test/case_name.h"

namespace zelvane::testing {
namespace {

constexpr unsigned kA000 = 0xA000;

// What the player's direct text writer does for one glyph byte.
void write_glyph_byte(unsigned offset, unsigned char bits, unsigned char colour, unsigned segment = kA000) {
    // The low byte picks graphics controller register 5, the high byte is its new value.
    outport(0x3CE, 0x0205); // write mode 2
    (void)peekb(segment, offset);
    outportb(0x3CE, 8);
    outportb(0x3CF, bits);
    pokeb(segment, offset, colour);
}

using VgaWindow = Screen;

TEST_F(VgaWindow, WriteModeTwoSetsMaskedPixelsAndKeepsTheOthers) {
    // A row whose eight pixels all differ, so a pixel kept from the wrong latch shows.
    const std::array<std::uint8_t, 8> before{1, 2, 3, 4, 5, 6, 7, 8};
    const int x0 = 80, y0 = 33;
    for (int i = 0; i < 8; ++i)
        video().memory[y0 * 640 + x0 + i] = before[i];
    // The offset is 33 * 80 + 10 = 2650. 0xFE becomes 14, and mask bits 7, 5, 2 and 0 select
    // pixels 0, 2, 5 and 7.
    write_glyph_byte(y0 * 80 + x0 / 8, 0b10100101, 0xFE); // colour: only the low four bits
    const std::array<std::uint8_t, 8> after{14, 2, 14, 4, 5, 14, 7, 14};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(at(x0 + i, y0), after[i]) << "pixel " << i;
    EXPECT_EQ(at(x0 - 1, y0), 0);
    EXPECT_EQ(at(x0 + 8, y0), 0);
}

TEST_F(VgaWindow, WriteModeZeroPutsTheValueIntoAllPlanes) {
    for (int i = 0; i < 8; ++i)
        video().memory[i] = 6;
    (void)peekb(kA000, 0);
    outport(0x3CE, 0x0005);
    outport(0x3CE, 0x0F08); // bit mask: the right four pixels
    pokeb(kA000, 0, 0b01010110);
    // The mask keeps the left four at 6; the low bits 0110 give 0, 15, 15, 0, since a set bit goes
    // to all four planes.
    const std::array<std::uint8_t, 8> after{6, 6, 6, 6, 0, 15, 15, 0};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(at(i, 0), after[i]) << "pixel " << i;
}

TEST_F(VgaWindow, ReadReturnsPlaneZeroAndWriteModeOneCopiesTheLatches) {
    const std::array<std::uint8_t, 8> source{1, 0, 3, 2, 5, 4, 15, 14};
    for (int i = 0; i < 8; ++i)
        video().memory[i] = source[i];
    // Odd colours have plane zero set, hence alternate bits. This read also fills the latches that
    // the poke below copies, whatever value it is given.
    EXPECT_EQ(peekb(kA000, 0), 0b10101010);
    outport(0x3CE, 0x0105);
    pokeb(kA000, 80 * 479 + 79, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(at(632 + i, 479), source[i]);
}

struct AddressCase {
    std::string name;
    unsigned segment, offset;
    int first_pixel; // where the byte's pixels start in memory, or -1: outside the screen
};

void PrintTo(const AddressCase& c, std::ostream* os) {
    *os << c.name;
}

class VgaAddress : public Screen, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(VgaAddress, WritesLandOnTheirByteOrNowhere) {
    const AddressCase& c = GetParam();
    auto before = video().generation.load();
    write_glyph_byte(c.offset, 0xFF, WHITE, c.segment);
    if (c.first_pixel < 0) {
        EXPECT_TRUE(lit().empty());
        EXPECT_EQ(video().generation.load(), before);
        return;
    }
    Points expected;
    // For the last byte, 307192 is 479 * 640 + 632, so x runs from 632 to 639 on row 479.
    for (int i = 0; i < 8; ++i)
        expected.insert({(c.first_pixel + i) % 640, (c.first_pixel + i) / 640});
    EXPECT_EQ(lit(), expected);
    EXPECT_GT(video().generation.load(), before);
}

INSTANTIATE_TEST_SUITE_P(Addresses, VgaAddress,
                         ::testing::Values(AddressCase{"FirstByte", kA000, 0, 0},
                                           AddressCase{"LastByte", kA000, 38399, 307192},
                                           AddressCase{"JustPastTheScreen", kA000, 38400, -1},
                                           AddressCase{"EndOfTheWindow", kA000, 0xFFFF, -1},
                                           AddressCase{"OtherSegment", 0xB800, 0, -1}),
                         zelvane::test::case_name);

TEST_F(VgaWindow, NormalisedSegmentReachesTheSameByte) {
    // Segment 0xA001 starts 16 bytes after 0xA000, so its offset 0 is pixel 128.
    video().memory[16 * 8] = 1;
    EXPECT_EQ(peekb(0xA001, 0), 0x80);
}

TEST_F(VgaWindow, Mode13hMemoryIsPlainBytes) {
    REGS r{};
    r.x.ax = 0x0013;
    video_bios(r, r, nullptr);
    pokeb(kA000, 63999, 200);
    // 320 * 200 is 64000, so this is the first byte past the picture.
    pokeb(kA000, 64000, 9);
    EXPECT_EQ(video().memory[63999], 200);
    EXPECT_EQ(video().memory[64000], 0);
    EXPECT_EQ(peekb(kA000, 63999), 200);
}

TEST_F(VgaWindow, TextModeIgnoresTheWindow) {
    closegraph();
    pokeb(kA000, 0, 0xFF);
    EXPECT_TRUE(lit().empty());
}

} // namespace
} // namespace zelvane::testing
