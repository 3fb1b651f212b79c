// PCX pictures: bands of ten rows, what an early end of the file leaves, run-length decoding
// at the plane-row boundary, the palette conversion, refused files, and agreement with netpbm.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics.h"
#include "pcx.h"
#include "screen_fixture.h"
#include "zelvane/test/case_name.h"
#include "zelvane/test/pictures.h"

using fixture::all_pixels;
using fixture::pixel;
using Bytes = std::vector<std::uint8_t>;

namespace {

using zelvane::test::PcxHeader;

// A picture from colour indices; row_starts receives where each picture row's data begins.
Bytes pcx_file(const PcxHeader& h, const std::function<int(int, int)>& index,
               std::vector<std::size_t>* row_starts = nullptr) {
    // Everything is appended after the header, so file.size() is at each moment the offset of the
    // next byte.
    Bytes file = zelvane::test::pcx_header(h);
    // A negative bytes_per_line means the smallest that fits, e.g. (20 + 7) / 8 = 3 for width 20.
    // Zero is kept as it is, which the NoBytesPerPlaneRow case relies on.
    int bytes = h.bytes_per_line >= 0 ? h.bytes_per_line : (h.width + 7) / 8;
    for (int y = 0; y < h.height; y++) {
        if (row_starts) row_starts->push_back(file.size());
        // Four planes are written whatever h.planes says, so a header that claims one plane still
        // has full data behind it.
        for (int plane = 0; plane < 4; plane++) {
            Bytes row(static_cast<std::size_t>(bytes), 0);
            // The second bound keeps x inside a row shorter than the width: with 2 bytes, x stops
            // at 15. Within a byte the leftmost pixel is the highest bit, so x = 10 sets 0x80 >> 2
            // = 0x20 in byte 1.
            for (int x = 0; x < h.width && x < 8 * bytes; x++)
                if (index(x, y) >> plane & 1) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            // Each plane row is encoded by itself, so no run reaches into the next one.
            zelvane::test::pcx_encode_row(file, row);
        }
    }
    return file;
}

// Gives 1 to 15: (4, 2) yields 1 + 14 % 15 = 15 and (5, 0) yields 1 + 15 % 15 = 1. A pixel left
// undrawn, at 0, can therefore not pass for a drawn one, and neighbouring rows differ, so a
// shifted row is noticed.
int pattern(int x, int y) {
    return 1 + (x * 3 + y) % 15; // never the background colour 0
}

// row counts from the top of the picture, not of the screen; the origin is added only for reading
// the pixel.
bool row_shows_pattern(int org_x, int org_y, int width, int row) {
    for (int x = 0; x < width; x++)
        if (pixel(org_x + x, org_y + row) != pattern(x, row)) return false;
    return true;
}

// With palette_changed at 1 showpcx leaves the palette registers alone, as KeptOncePaletteChanged
// checks, so tests built on this fixture deal with pixels only.
class PcxTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        palette_changed = 1;
    }
};

struct BandCase {
    const char* name;
    int width, depth, org_x, org_y;
    int cut_in_row; // the file ends a few bytes into this picture row; -1: complete
    int rows_drawn;
};

class PcxBands : public PcxTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(PcxBands, WholeBandsOfTenRowsReachTheScreen) {
    const BandCase& c = GetParam();
    PcxHeader h;
    h.width = c.width;
    h.height = c.depth;
    std::vector<std::size_t> row_starts;
    Bytes file = pcx_file(h, pattern, &row_starts);
    // Keeps all rows before cut_in_row and 3 bytes of that row. Its four planes take at least one
    // byte each, so the row is sure to be incomplete.
    if (c.cut_in_row >= 0) file.resize(row_starts[static_cast<std::size_t>(c.cut_in_row)] + 3);
    fixture::write_file("pic.dat", file);

    showpcx("pic.dat", c.org_x, c.org_y);
    // ASSERT stops at the first wrong row, as one fault could otherwise report hundreds.
    for (int row = 0; row < c.rows_drawn; row++)
        ASSERT_TRUE(row_shows_pattern(c.org_x, c.org_y, c.width, row)) << row;
    if (c.org_y + c.rows_drawn < 480) {
        EXPECT_TRUE(all_pixels(0, c.org_y + c.rows_drawn, 639, 479, 0));
    }
    if (c.org_y > 0) {
        EXPECT_TRUE(all_pixels(0, 0, 639, c.org_y - 1, 0));
    }
    if (c.org_x + c.width < 640) {
        EXPECT_TRUE(all_pixels(c.org_x + c.width, 0, 639, 479, 0));
    }
}

// An early end drops the whole band it falls in: a cut in row 475 leaves 47 bands, 470 rows, and
// one in row 35 leaves 30. A complete picture of 25 rows still shows its last 5. At y = 460 only
// 20 of the 40 rows fit on the screen.
const BandCase band_cases[] = {
    {"FullScreenInFortyEightBands", 640, 480, 0, 0, -1, 480},
    {"EndInsideTheLastBandLeavesItOut", 640, 480, 0, 0, 475, 470},
    {"BandsFollowAt230PlusTenK", 32, 100, 10, 230, 35, 30},
    {"EndInsideTheFirstBandDrawsNothing", 32, 100, 10, 230, 5, 0},
    {"ShortLastBandIsShown", 32, 25, 10, 230, -1, 25},
    {"ClippedAtTheBottomOfTheScreen", 32, 40, 600, 460, -1, 20},
};

INSTANTIATE_TEST_SUITE_P(Pictures, PcxBands, ::testing::ValuesIn(band_cases), zelvane::test::case_name);

// Plane rows longer than the width needs (padded) or shorter than it: the screen shows the
// pixels of the width that the plane rows hold.
struct PlaneRowCase {
    const char* name;
    // shown is the smaller of width and 8 * bytes_per_line: 20 against 48 gives 20, and 40 against
    // 16 gives 16.
    int width, bytes_per_line, shown;
};

class PcxPlaneRows : public PcxTest, public ::testing::WithParamInterface<PlaneRowCase> {};

TEST_P(PcxPlaneRows, ShowsThePixelsThePlaneRowsHold) {
    const PlaneRowCase& c = GetParam();
    PcxHeader h;
    h.width = c.width;
    h.height = 20;
    h.bytes_per_line = c.bytes_per_line;
    fixture::write_file("pic.dat", pcx_file(h, pattern));
    showpcx("pic.dat", 40, 30);
    for (int row = 0; row < 20; row++)
        ASSERT_TRUE(row_shows_pattern(40, 30, c.shown, row)) << row;
    // With 6-byte rows the padding would reach 28 pixels past the width, so nothing may appear
    // from column 60 on.
    EXPECT_TRUE(all_pixels(40 + c.shown, 0, 639, 479, 0));
    EXPECT_TRUE(all_pixels(0, 50, 639, 479, 0));
}

const PlaneRowCase plane_row_cases[] = {
    {"PaddedPlaneRows", 20, 6, 20},
    {"WidthBeyondThePlaneRows", 40, 2, 16},
};

INSTANTIATE_TEST_SUITE_P(Pictures, PcxPlaneRows, ::testing::ValuesIn(plane_row_cases), zelvane::test::case_name);

// A 16 x 10 picture of 2-byte plane rows, written byte by byte: the stream and the plane rows
// it must decode to (picture row by picture row, planes 0 to 3).
struct RunCase {
    const char* name;
    Bytes stream;
    std::vector<std::array<std::uint8_t, 2>> plane_rows;
};

// Builds a stream of 40 plane rows, 10 picture rows of 4 planes, with the bytes under test at its
// start and its end. It counts on the default PcxHeader describing the 16 x 10 picture.
RunCase run_case(const char* name, Bytes first_row_stream, std::vector<std::array<std::uint8_t, 2>> first_rows,
                 Bytes last_plane_stream, std::array<std::uint8_t, 2> last_plane) {
    RunCase c{name, zelvane::test::pcx_header(PcxHeader{}), {}};
    c.stream.insert(c.stream.end(), first_row_stream.begin(), first_row_stream.end());
    c.plane_rows = first_rows;
    // Blank plane rows fill up to 39, leaving the fortieth, plane 3 of row 9, for last_plane. A
    // 0x00 byte is a plain pixel byte because its two top bits are not both set.
    while (c.plane_rows.size() < 39) {
        c.stream.insert(c.stream.end(), {0x00, 0x00});
        c.plane_rows.push_back({0, 0});
    }
    // Nothing follows these bytes, so a count byte put last meets the end of the file.
    c.stream.insert(c.stream.end(), last_plane_stream.begin(), last_plane_stream.end());
    c.plane_rows.push_back(last_plane);
    return c;
}

class PcxRuns : public PcxTest, public ::testing::WithParamInterface<RunCase> {};

// Rebuilds each colour index from the expected plane rows and compares it with the screen. In the
// first case plane 0 holds 0xAA and plane 1 holds 0x55, so row 0 alternates between colours 1 and
// 2.
TEST_P(PcxRuns, EachPlaneRowDecodesOnItsOwn) {
    const RunCase& c = GetParam();
    fixture::write_file("pic.dat", c.stream);
    showpcx("pic.dat", 0, 0);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 16; x++) {
            int index = 0;
            // Plane rows are stored four to a picture row, so plane 2 of row 3 is entry 14; each
            // plane gives the index bit of its own number.
            for (int plane = 0; plane < 4; plane++)
                if (c.plane_rows[static_cast<std::size_t>(4 * y + plane)][x / 8] & (0x80 >> (x % 8)))
                    index |= 1 << plane;
            EXPECT_EQ(pixel(x, y), index) << "at " << x << ", " << y;
        }
}

// A byte with both top bits set is a count in its low six bits, applied to the byte after it. 0xC2
// 0xAA fills a two-byte row; 0xC3 0xAA loses its third copy; 0xC0 0x7F uses up both bytes and
// stores nothing. A lone 0xC2 at the end of the file repeats 255, which turns all of row 9 into
// colour 8.
const RunCase run_cases[] = {
    run_case("RunFillingAPlaneRowEndsIt", {0xC2, 0xAA, 0x55, 0x55}, {{0xAA, 0xAA}, {0x55, 0x55}}, {0x00, 0x00}, {0, 0}),
    // plane 3 is decoded last into the slot before plane 2's: a run carried on would spoil plane 2
    run_case("RunPastThePlaneRowIsCutThere", {0x00, 0x00, 0x00, 0x00, 0x33, 0x33, 0xC3, 0xAA, 0x55, 0x55},
             {{0, 0}, {0, 0}, {0x33, 0x33}, {0xAA, 0xAA}, {0x55, 0x55}}, {0x00, 0x00}, {0, 0}),
    run_case("ZeroCountStoresNothing", {0xC0, 0x7F, 0x12, 0x34}, {{0x12, 0x34}}, {0x00, 0x00}, {0, 0}),
    run_case("CountByteAtTheEndOfTheFileRepeats255", {}, {}, {0xC2}, {0xFF, 0xFF}),
};

INSTANTIATE_TEST_SUITE_P(Streams, PcxRuns, ::testing::ValuesIn(run_cases), zelvane::test::case_name);

struct PaletteCase {
    const char* name;
    int palette_changed;
    // A register keeps two bits per colour: the weight-2 bits are 0x04 red, 0x02 green and 0x01
    // blue, the weight-1 bits 0x20, 0x10 and 0x08. Red level 3 with green level 2 is 0x24 | 0x02 =
    // 0x26.
    std::array<int, 4> registers; // colours 0-3 afterwards
};

// Built on ScreenTest rather than PcxTest because each case sets palette_changed itself.
class PcxPalette : public ScreenTest, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(PcxPalette, PictureColoursQuantisedToTheEgaPalette) {
    const PaletteCase& c = GetParam();
    palette_changed = c.palette_changed;
    PcxHeader h;
    h.palette[0] = {255, 128, 0};  // red level 3, green level 2, blue level 0
    h.palette[1] = {52, 120, 188}; // the lowest value of each upper level
    h.palette[2] = {51, 119, 187}; // the highest value of each lower level
    h.palette[3] = {0, 0, 0};
    fixture::write_file("pic.dat", pcx_file(h, pattern));
    showpcx("pic.dat", 0, 0);
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(fixture::palette_register(i), c.registers[i]) << "colour " << i;
    // The flag is a global that outlives the test, so it goes back to the value PcxTest uses.
    palette_changed = 1;
}

// Levels begin at 52, 120 and 188. Hence {52, 120, 188} gives levels 1, 2, 3, and one less in each
// gives 0, 1, 2. With the flag at 1 the registers keep the 0, 1, 2, 3 they had before.
const PaletteCase palette_cases[] = {
    {"LoadedWhilePaletteUnchanged", 0, {0x26, 0x20 | 0x02 | 0x08 | 0x01, 0x10 | 0x01, 0}},
    {"KeptOncePaletteChanged", 1, {0, 1, 2, 3}},
};

INSTANTIATE_TEST_SUITE_P(Palettes, PcxPalette, ::testing::ValuesIn(palette_cases), zelvane::test::case_name);

struct RefusedCase {
    const char* name;
    std::function<Bytes()> file; // null: no file at all
    const char* message;
};

class PcxRefused : public ScreenTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(PcxRefused, ReportedOnStandardOutputAndNothingDrawn) {
    const RefusedCase& c = GetParam();
    // At 0 an accepted picture would load its palette, so an unchanged register 1 really shows
    // that the file was refused first.
    palette_changed = 0;
    // A std::function made from nullptr tests false, so MissingFile writes nothing.
    if (c.file) fixture::write_file("pic.dat", c.file());
    testing::internal::CaptureStdout();
    showpcx("pic.dat", 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    EXPECT_TRUE(all_pixels(0, 0, 639, 479, 0));
    EXPECT_EQ(fixture::palette_register(1), 1); // no palette loaded from a refused file
    palette_changed = 1;
}

// The all-white palette would turn register 1 into 0x3F if it were loaded, well away from the 1
// that the test expects.
PcxHeader header_with(int width, int planes, int bytes_per_line, int manufacture) {
    PcxHeader h;
    h.width = width;
    h.planes = planes;
    h.bytes_per_line = bytes_per_line;
    h.manufacture = manufacture;
    h.palette.fill({255, 255, 255});
    return h;
}

// HeaderCutShort is 127 bytes of value 10, one short of the 128-byte header; its first byte is
// correct, so only the length can cause the refusal. The cases after it have a complete header
// with one unacceptable property each.
const RefusedCase refused_cases[] = {
    {"MissingFile", nullptr, "CAN'T OPEN pic.dat,\n"},
    {"HeaderCutShort", [] { return Bytes(127, 10); }, "ERROR READING pic.dat!\n"},
    {"FirstByteNotTen", [] { return pcx_file(header_with(16, 4, -1, 5), pattern); }, "pic.dat,NOT an PCX file!\n"},
    // 100 bytes per plane row would not fit the band: refused before a byte is decoded
    {"HundredBytesPerPlaneRow", [] { return pcx_file(header_with(800, 4, 100, 10), pattern); },
     "pic.dat,NOT an PCX file!\n"},
    {"OnePlane", [] { return pcx_file(header_with(16, 1, -1, 10), pattern); }, "pic.dat,NOT an PCX file!\n"},
    {"NoBytesPerPlaneRow", [] { return pcx_file(header_with(16, 4, 0, 10), pattern); }, "pic.dat,NOT an PCX file!\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, PcxRefused, ::testing::ValuesIn(refused_cases), zelvane::test::case_name);

// Pictures written by netpbm's ppmtopcx decode to the pixels its pcxtoppm reads back.
struct NetpbmCase {
    const char* name;
    int width, height, x, y;
};

class PcxNetpbm : public PcxTest, public ::testing::WithParamInterface<NetpbmCase> {};

// Compares colours rather than indices, because the encoder may number the sixteen colours in any
// order: each index on the screen is looked up in the file's own palette.
TEST_P(PcxNetpbm, SamePixelsAsPcxtoppm) {
    const NetpbmCase& c = GetParam();
    fixture::write_ppm("in.ppm", fixture::sixteen_colour_picture(c.width, c.height));
    ASSERT_TRUE(fixture::run("ppmtopcx -planes=4 in.ppm > pic.dat 2>/dev/null"));
    ASSERT_TRUE(fixture::run("pcxtoppm pic.dat > back.ppm 2>/dev/null"));
    auto reference = fixture::read_ppm("back.ppm");
    ASSERT_TRUE(reference);
    Bytes file = fixture::read_file("pic.dat");
    // Byte 65 of a PCX header is the number of planes; this makes sure the tool wrote the
    // four-plane form.
    ASSERT_EQ(file[65], 4);

    showpcx("pic.dat", c.x, c.y);
    int mismatches = 0;
    for (int row = 0; row < c.height && c.y + row < 480; row++)
        for (int col = 0; col < c.width && c.x + col < 640; col++) {
            int index = pixel(c.x + col, c.y + row);
            // The header palette begins at byte 16 with three bytes per colour, so index 2 is read
            // from bytes 22, 23 and 24.
            fixture::Rgb shown{file[16 + 3 * index], file[17 + 3 * index], file[18 + 3 * index]};
            // The counter advances only for pixels that differ, because && skips it otherwise. The
            // first five are reported one by one, while the total goes on counting for the check
            // after the loops.
            if (!(shown == reference->at(col, row)) && mismatches++ < 5)
                ADD_FAILURE() << "pixel " << col << ", " << row << " is colour " << index;
        }
    EXPECT_EQ(mismatches, 0);
    if (c.x + c.width < 640) {
        EXPECT_TRUE(all_pixels(c.x + c.width, 0, 639, 479, 0));
    }
}

// Width 100 ends in the middle of a byte, 100 / 8 = 12.5, so leftover bits follow the last pixel;
// the check to the right of column 106 would catch them if drawn.
const NetpbmCase netpbm_cases[] = {
    {"FullScreen", 640, 480, 0, 0},
    {"WidthNotAMultipleOfEight", 100, 25, 7, 3},
    {"SmallAtTheSidePicturePlace", 128, 230, 400, 140},
};

INSTANTIATE_TEST_SUITE_P(Pictures, PcxNetpbm, ::testing::ValuesIn(netpbm_cases), zelvane::test::case_name);

} // namespace
