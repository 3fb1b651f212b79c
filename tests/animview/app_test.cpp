// The text writers, the text measure and the mouse snapshot.
#include "app.h"
#include "framework_fixture.h"

#include <graphics.h>
#include <zelvane/machine.h>
#include "zelvane/test/case_name.h"

namespace {

using fixture::pixel;
using fixture::record_at;

// GB2312 texts of the player, as bytes.
constexpr const char* kFileLabel = "\xCA\xE4\xC8\xEB.FLI\xCE\xC4\xBC\xFE:"; // 输入.FLI文件:

struct Widths {
    const char* name;
    friend void PrintTo(const Widths& c, std::ostream* os) { *os << c.name; }
    const char* text;
    int plotted; // x advance of the pixel-plotting writer
    int poked;   // of the display-memory writer
    int length;
};

class TextWidths : public fixture::AppTest, public ::testing::WithParamInterface<Widths> {};

TEST_P(TextWidths, WritersAndLengthAdvanceAsTheirLeadByteRulesSay) {
    const Widths& c = GetParam();
    EXPECT_EQ(Write(c.text, 40, 100, 15), 40 + c.plotted);
    EXPECT_EQ(Write(reinterpret_cast<const unsigned char*>(c.text), 40, 200, 15), 40 + c.poked);
    EXPECT_EQ(Length(c.text), c.length);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextWidths,
    ::testing::Values(Widths{"Empty", "", 0, 0, 0}, Widths{"FileLabel", kFileLabel, 104, 104, 104},
                      Widths{"Latin", "3d.FLI", 48, 48, 48},
                      // 0xA1 is part of a character only for the pixel writer, even as a second byte
                      Widths{"SpaceThenCharacter", "\xA1\xB0\xA1", 16, 16, 24},
                      // a Latin byte between the halves leaves the pending half alone
                      Widths{"LatinBetweenHalves", "\xB0x\xB1", 24, 24, 24},
                      Widths{"LatinThenSpaceByte", "\xB0x\xA1", 24, 16, 24},
                      // a lead byte at the end draws nothing and is never read past
                      Widths{"LoneLeadByte", "ab\xB0", 16, 16, 24},
                      Widths{"HighByteBelowLeadRange", "\x90\x90", 16, 16, 16}),
    zelvane::test::case_name);

TEST_F(TextWidths, IdeographicSpaceIsRecordZeroOnlyForThePixelWriter) {
    Write("\xA1\xA1", 100, 100, 14);
    EXPECT_EQ(record_at(100, 100, 14), 0);
    Write(reinterpret_cast<const unsigned char*>("\xA1\xA1"), 100, 200, 14);
    EXPECT_EQ(record_at(100, 200, 14), -1);
    EXPECT_TRUE(fixture::any_pixel(100, 200, 115, 207, 14)); // two 8x8 characters instead
}

struct Placement {
    const char* name;
    friend void PrintTo(const Placement& c, std::ostream* os) { *os << c.name; }
    bool poked;
    int x;     // where the text starts
    int first; // where its two glyphs land
    int second;
};

class GlyphPlacement : public fixture::AppTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(GlyphPlacement, GlyphOfTheCharacterLandsAtTheWritersPosition) {
    const Placement& c = GetParam();
    const char* text = " \xB0\xA2\xD0\xE4"; // a space (no ink), then records 15 * 94 + 1 and 47 * 94 + 67
    if (c.poked)
        Write(reinterpret_cast<const unsigned char*>(text), c.x, 300, 4);
    else
        Write(text, c.x, 300, 4);
    EXPECT_EQ(record_at(c.first, 300, 4), 15 * 94 + 1);
    EXPECT_EQ(record_at(c.second, 300, 4), 47 * 94 + 67);
    EXPECT_EQ(pixel(c.first, 301), 0) << "a clear bit leaves the background";
}

// the display-memory writer puts a glyph on the 8-pixel column that holds its x
INSTANTIATE_TEST_SUITE_P(Writers, GlyphPlacement,
                         ::testing::Values(Placement{"PlottedAtX", false, 101, 109, 125},
                                           Placement{"PokedOnItsByteColumn", true, 101, 104, 120},
                                           Placement{"PokedAlignedX", true, 96, 104, 120}),
                         zelvane::test::case_name);

TEST_F(TextWidths, RecordPastTheEndOfTheFontDrawsNothingAndLaterCharactersStillDraw) {
    // 0x80 0x80 is row 95, column 95: past the 94 rows of the fixture font
    EXPECT_EQ(Write("\x80\x80\xB0\xA1", 200, 100, 4), 232);
    EXPECT_FALSE(fixture::any_pixel(200, 100, 215, 115, 4));
    EXPECT_EQ(record_at(216, 100, 4), 15 * 94);
}

TEST_F(TextWidths, DisplayMemoryWriterClipsAtTheRightAndBottomEdges) {
    const auto* text = reinterpret_cast<const unsigned char*>("\xB0\xA2");
    Write(text, 632, 470, 4); // the right half and the last six rows are off the screen
    EXPECT_EQ(pixel(632, 470), 4);
    EXPECT_EQ(pixel(639, 470), 0);
    EXPECT_EQ(pixel(0, 471), 0) << "the glyph's right half must not wrap to the next line";
    EXPECT_FALSE(fixture::any_pixel(0, 471, 7, 479, 4));
    Write(text, -8, 0, 4); // the left half is off the screen
    EXPECT_EQ(pixel(7, 15), 4);
    EXPECT_FALSE(fixture::any_pixel(632, 0, 639, 15, 4));
}

TEST_F(TextWidths, DisplayMemoryWriterLeavesTheGraphicsControllerInWriteModeZero) {
    Write(reinterpret_cast<const unsigned char*>("\xB0\xA2"), 0, 0, 4);
    const auto& video = zelvane::machine().hardware.video;
    EXPECT_EQ(video.gc_mode & 3, 0);
    EXPECT_EQ(video.gc_bitmask, 0xFF);
}

struct MouseScope {
    const char* name;
    friend void PrintTo(const MouseScope& c, std::ostream* os) { *os << c.name; }
    int flag;       // -1: the plain snapshot
    int hidden_in;  // hides outstanding inside the scope, beyond those before it
    int hidden_out; // and after it
};

class MouseSnapshot : public fixture::AppTest, public ::testing::WithParamInterface<MouseScope> {};

TEST_P(MouseSnapshot, HidesAndShowsNestAsTheFlagSays) {
    const MouseScope& c = GetParam();
    const int before = fixture::hidden_depth();
    {
        std::optional<Mouse> m;
        if (c.flag < 0)
            m.emplace();
        else
            m.emplace(c.flag);
        EXPECT_EQ(fixture::hidden_depth() - before, c.hidden_in);
    }
    EXPECT_EQ(fixture::hidden_depth() - before, c.hidden_out);
}

INSTANTIATE_TEST_SUITE_P(Flags, MouseSnapshot,
                         ::testing::Values(MouseScope{"PlainSnapshotLeavesThePointer", -1, 0, 0},
                                           MouseScope{"ScopeGuardShowsAgain", 1, 1, 0},
                                           MouseScope{"ZeroHidesForGood", 0, 1, 1}),
                         zelvane::test::case_name);

TEST_F(MouseSnapshot, ReadsPositionAndButtons) {
    fixture::move(123, 45);
    fixture::press();
    Mouse m;
    EXPECT_EQ(m.x(), 123);
    EXPECT_EQ(m.y(), 45);
    EXPECT_TRUE(m.lp());
    EXPECT_FALSE(m.lf());
    fixture::release();
    m.Reset();
    EXPECT_TRUE(m.lf());
    EXPECT_TRUE(m.rf());
}

} // namespace
