// The static text: its lines, its size and which writer draws it.
#include "mtext.h"
#include "framework_fixture.h"

#include <graphics.h>
#include "zelvane/test/case_name.h"

namespace {

struct Lines {
    const char* name;
    friend void PrintTo(const Lines& c, std::ostream* os) { *os << c.name; }
    const char* text;
    int width, height;
};

class TextLines : public fixture::AppTest, public ::testing::WithParamInterface<Lines> {};

TEST_P(TextLines, SizeComesFromTheEndedLines) {
    const Lines& c = GetParam();
    MText text(150, 205, "T1", c.text, 0);
    EXPECT_EQ(text.w(), c.width);
    EXPECT_EQ(text.h(), c.height);
    text.TextColor(4);
    text.Process();
    EXPECT_EQ(fixture::any_pixel(0, 0, 639, 479, 4), c.height > 0 && c.width > 0);
}

INSTANTIATE_TEST_SUITE_P(Texts, TextLines,
                         ::testing::Values(Lines{"FileLabel", "\xCA\xE4\xC8\xEB.FLI\xCE\xC4\xBC\xFE:\n", 104, 16},
                                           Lines{"NoLineEndDrawsNothing", "abc", 0, 0}, Lines{"Empty", "", 0, 0},
                                           Lines{"WidestLineAndTailDropped", "ab\nabcd\nabcdefgh", 32, 32},
                                           Lines{"CrLfIsALineAndAnEmptyLine", "ab\r\n", 16, 32},
                                           Lines{"LongLineLosesItsTail",
                                                 "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                                                 "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaXX\n",
                                                 1024, 16}),
                         zelvane::test::case_name);

TEST_F(TextLines, LinesAreSixteenPixelsApartInColourZeroAndDrawnOnce) {
    setfillstyle(SOLID_FILL, 15);
    bar(0, 0, 639, 479);
    MText text(100, 100, "T", "\xB0\xA1\r\xB0\xA2\n", 0);
    text.Process();
    EXPECT_EQ(fixture::record_at(100, 100, 0), 15 * 94);
    EXPECT_EQ(fixture::record_at(100, 116, 0), 15 * 94 + 1);
    bar(0, 0, 639, 479);
    text.Process(); // later steps draw nothing
    EXPECT_FALSE(fixture::any_pixel(100, 100, 140, 132, 0));
}

TEST_F(TextLines, FastTextGoesThroughTheDisplayMemoryWriter) {
    // the ideographic space is a glyph for the pixel writer, two 8x8 characters for the other
    MText slow(100, 100, "S", "\xA1\xA1\n", 0);
    MText fast(100, 200, "F", "\xA1\xA1\n", 1);
    slow.TextColor(4);
    fast.TextColor(4);
    slow.Process();
    fast.Process();
    EXPECT_EQ(fixture::record_at(100, 100, 4), 0);
    EXPECT_EQ(fixture::record_at(100, 200, 4), -1);
    EXPECT_TRUE(fixture::any_pixel(100, 200, 115, 207, 4));
}

} // namespace
