// The BMP and PCX writers, checked against netpbm's readers and against the layout the
// lessons' own readers take apart byte by byte.
#include "netpbm.h"
#include "zelvane/render/encode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include "zelvane/test/case_name.h"
#include "zelvane/test/temp_dir.h"
#include "zelvane/little_endian.h"

using namespace zelvane::render;
using zelvane::testing::indices_of;
using zelvane::testing::netpbm_decode;
using zelvane::testing::to_indices;

namespace {

// Every index, in a pattern that changes along both axes.
Canvas pattern(int w, int h) {
    Canvas c(w, h);
    // Modulo 16, a step right adds 3 or 4 and a step down adds 5, so neighbouring pixels always
    // differ and swapped pixels or shifted rows show up in the comparison.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            c.set(x, y, static_cast<std::uint8_t>((x * 3 + y * 5 + x / 7) % 16));
    return c;
}

// A failed write is recorded without stopping the test, and the path is returned either way.
// Callers put the width or case name into the file name to keep their files apart.
std::string temp_file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string path = zelvane::test::scratch_path("encode-" + name).string();
    EXPECT_FALSE(write_file(path, bytes).has_value());
    return path;
}

struct Size {
    int w, h;
};
void PrintTo(const Size& s, std::ostream* os) {
    *os << s.w << "x" << s.h;
}

class BmpSizes : public ::testing::TestWithParam<Size> {};

TEST_P(BmpSizes, HeadersColourTableAndPaddedRowsDecodeAsDrawn) {
    auto [w, h] = GetParam();
    Canvas c = pattern(w, h);
    auto bytes = encode_bmp4(c, vga_palette());
    // Eight 4-bit pixels fill four bytes, and rows are padded to a multiple of four. Width 9 needs
    // 4 * (16 / 8) = 8 bytes.
    const unsigned row_bytes = 4 * ((w + 7) / 8);
    // The 118 bytes before the pixels are a 14-byte file header, the 40-byte information header
    // and 16 colours of four bytes. This must stop the test on a mismatch, because the checks
    // below index into the bytes.
    ASSERT_EQ(bytes.size(), 118u + row_bytes * h);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(zelvane::le32(bytes, 2), bytes.size());
    EXPECT_EQ(zelvane::le32(bytes, 10), 118u); // pixels at 118
    EXPECT_EQ(zelvane::le32(bytes, 14), 40u);  // the 40-byte information header
    EXPECT_EQ(zelvane::le16(bytes, 18), static_cast<unsigned>(w));
    EXPECT_EQ(zelvane::le16(bytes, 22), static_cast<unsigned>(h)); // positive: bottom row first
    EXPECT_EQ(zelvane::le16(bytes, 28), 4u);
    // The colour table starts at 54, after both headers, and stores blue first. The fourth byte of
    // each entry is not checked.
    for (int i = 0; i < 16; ++i) {
        const Rgb& p = vga_palette()[i];
        EXPECT_EQ(bytes[54 + 4 * i], p.b);
        EXPECT_EQ(bytes[54 + 4 * i + 1], p.g);
        EXPECT_EQ(bytes[54 + 4 * i + 2], p.r);
    }
    // the first stored row is the picture's bottom row, left pixel in the high four bits
    EXPECT_EQ(bytes[118] >> 4, c.at(0, h - 1));

    auto decoded = netpbm_decode("bmptopnm", temp_file("bmp-" + std::to_string(w), bytes));
    ASSERT_TRUE(decoded);
    ASSERT_EQ(decoded->width(), w);
    ASSERT_EQ(decoded->height(), h);
    EXPECT_EQ(to_indices(*decoded, vga_palette()), indices_of(c));
}

// Width 8 fills a row's four bytes exactly, 9 spills into a second group of four, and 1 and 7 end
// in the middle of a byte.
INSTANTIATE_TEST_SUITE_P(Widths, BmpSizes,
                         ::testing::Values(Size{1, 3}, Size{7, 2}, Size{8, 2}, Size{9, 4}, Size{36, 37}, Size{252, 5}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" + std::to_string(info.param.h);
                         });

// Decodes a PCX stream as the lessons' reader does, one plane row at a time, and fails the
// test when a run reaches past the end of a plane row.
std::vector<std::vector<std::uint8_t>> strict_plane_rows(const std::vector<std::uint8_t>& file, int rows,
                                                         unsigned bytes_per_line) {
    std::vector<std::vector<std::uint8_t>> out;
    std::size_t at = 128;
    // Each picture row is stored as four plane rows, one after the other, so the output holds
    // plane k of row y at index 4 * y + k.
    for (int r = 0; r < rows * 4; ++r) {
        std::vector<std::uint8_t> plane;
        while (plane.size() < bytes_per_line) {
            if (at >= file.size()) {
                ADD_FAILURE() << "data ends inside plane row " << r;
                return out;
            }
            std::uint8_t b = file[at++];
            std::size_t count = 1;
            // A byte with both top bits set is a count in its low six bits, and the next byte is
            // the value: C3 FF stands for three bytes of FF. Other bytes stand for themselves.
            if ((b & 0xC0) == 0xC0) {
                count = b & 0x3F;
                b = file[at++];
            }
            // The failure is recorded but decoding goes on, so one bad run can lead to further
            // messages for later rows.
            if (plane.size() + count > bytes_per_line) ADD_FAILURE() << "a run crosses the end of plane row " << r;
            plane.insert(plane.end(), count, b);
        }
        out.push_back(plane);
    }
    EXPECT_EQ(at, file.size()) << "bytes after the last plane row";
    return out;
}

// Holds its canvas by value, so the parameter list can be built from temporaries.
struct PcxCase {
    const char* name;
    Canvas canvas;
};
void PrintTo(const PcxCase& c, std::ostream* os) {
    *os << c.name;
}

class PcxPictures : public ::testing::TestWithParam<PcxCase> {};

TEST_P(PcxPictures, PlaneRowsStandAloneAndDecodeAsDrawn) {
    const Canvas& c = GetParam().canvas;
    auto bytes = encode_pcx4(c, vga_palette());
    // Plane rows take an even number of bytes. Width 24 would fit in three, but (39 / 16) * 2
    // gives 4, and the decoder has to consume that padding as well.
    const unsigned bpl = ((c.width() + 15) / 16) * 2;
    ASSERT_GE(bytes.size(), 128u);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[1], 5);
    EXPECT_EQ(bytes[2], 1);
    EXPECT_EQ(bytes[3], 1);
    // The header stores the last column and row, not the size, hence the minus one.
    EXPECT_EQ(zelvane::le16(bytes, 8), static_cast<unsigned>(c.width() - 1));
    EXPECT_EQ(zelvane::le16(bytes, 10), static_cast<unsigned>(c.height() - 1));
    EXPECT_EQ(bytes[65], 4);
    EXPECT_EQ(zelvane::le16(bytes, 66), bpl);
    // The header's palette starts at byte 16 with three bytes per colour, red first, so colour 14
    // begins at byte 58.
    EXPECT_EQ(bytes[16 + 3 * 14], vga_palette()[14].r);

    // plane k of each row holds bit k of every pixel, leftmost pixel in the top bit
    auto planes = strict_plane_rows(bytes, c.height(), bpl);
    ASSERT_EQ(planes.size(), static_cast<std::size_t>(4 * c.height()));
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Rebuilds the index from its four planes. Pixel x = 10 is mask 0x20 of byte 1, and
            // index 9 has that bit set in planes 0 and 3 only.
            int value = 0;
            for (int k = 0; k < 4; ++k)
                if (planes[4 * y + k][x / 8] & (0x80 >> (x % 8))) value |= 1 << k;
            ASSERT_EQ(value, c.at(x, y)) << "at " << x << "," << y;
        }

    auto decoded = netpbm_decode("pcxtoppm", temp_file(std::string("pcx-") + GetParam().name, bytes));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(to_indices(*decoded, vga_palette()), indices_of(c));
}

Canvas uniform(int w, int h, std::uint8_t v) {
    return Canvas(w, h, v);
}
Canvas high_literals() {
    // plane bytes 0xC0-0xFF that are not runs must still be written as counted runs of one
    Canvas c(32, 10);
    // In each group of eight, pixels 0, 1 and 7 are 15, which sets bits C1 in every plane. The
    // other five carry the row number, so a plane byte is FF where that number has the plane's bit
    // and C1 where it does not. Row 5 gives FF in planes 0 and 2.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 32; ++x)
            c.set(x, y, (x % 8 < 2 || x % 8 == 7) ? 15 : static_cast<std::uint8_t>(y % 16));
    return c;
}

// A count holds at most 63. The 640-pixel row has 80 equal bytes per plane and needs at least two
// runs, and the 1040-pixel row has 130 and needs at least three. Uniform rows also tempt a run to
// carry on into the next plane row, which the strict decoder reports.
INSTANTIATE_TEST_SUITE_P(Fixtures, PcxPictures,
                         ::testing::Values(PcxCase{"Uniform640Wide", uniform(640, 10, 15)},
                                           PcxCase{"RunsLongerThan63", uniform(1040, 2, 9)},
                                           PcxCase{"HighBytesAsLiterals", high_literals()},
                                           PcxCase{"WidthNotAMultipleOf16", pattern(24, 10)},
                                           PcxCase{"Pattern", pattern(256, 20)}),
                         zelvane::test::case_name);

// Index 16 needs a fifth bit, which neither four-bit format can hold. One such pixel among 160
// must be enough to make both writers throw.
TEST(Writers, RefuseIndicesAboveFifteen) {
    Canvas c(16, 10, 3);
    c.set(5, 5, 16);
    EXPECT_THROW(encode_bmp4(c, vga_palette()), std::invalid_argument);
    EXPECT_THROW(encode_pcx4(c, vga_palette()), std::invalid_argument);
}

// Success is an empty optional and failure a message, so the test must stop here if there is none
// before it looks inside. The missing directory is what makes the write fail.
TEST(Writers, WriteFileNamesTheFileThatFailed) {
    auto error = write_file("/nonexistent-dir/x.dat", std::vector<std::uint8_t>{1, 2});
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("/nonexistent-dir/x.dat"), std::string::npos);
}

} // namespace
