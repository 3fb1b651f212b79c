// Chinese text: which glyph records are read, where each lands, what is left untouched.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "graphics.h"
#include "hz.h"
#include "screen_fixture.h"
#include "winx.h"
#include "zelvane/test/case_name.h"

using fixture::glyph_at;
using fixture::record_of;

namespace {

constexpr int none = -1; // a cell that stays empty

// The record a plain Latin letter is drawn from: its full-width form 0xA3, byte + 0x80.
int full_width(char c) {
    return record_of(0xA3, static_cast<unsigned char>(c) + 0x80);
}

struct TextCase {
    const char* name;
    std::string text; // may hold bytes after its terminating 0, which must not be drawn
    std::vector<int> cells;
};

class HzCells : public TextScreenTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(HzCells, DrawsEachCharacterInItsOwnCellAndLeavesTheGapColumn) {
    const TextCase& c = GetParam();
    constexpr int x = 40, y = 100;
    disp_hz(x, y, c.text.c_str(), 4);
    for (std::size_t k = 0; k < c.cells.size(); k++) {
        int cx = x + 17 * static_cast<int>(k);
        if (c.cells[k] == none)
            EXPECT_TRUE(fixture::all_pixels(cx, y, cx + 15, y + 15, 0)) << "cell " << k;
        else
            EXPECT_EQ(glyph_at(cx, y, 4), c.cells[k]) << "cell " << k;
        EXPECT_TRUE(fixture::all_pixels(cx + 16, y, cx + 16, y + 15, 0)) << "gap after cell " << k;
    }
    int end = x + 17 * static_cast<int>(c.cells.size());
    EXPECT_TRUE(fixture::all_pixels(end, 0, 639, 479, 0)) << "something drawn past the text";
    EXPECT_TRUE(fixture::all_pixels(0, 0, x - 1, 479, 0));
    EXPECT_TRUE(fixture::all_pixels(0, 0, 639, y - 1, 0));
    EXPECT_TRUE(fixture::all_pixels(0, y + 16, 639, 479, 0));
}

const TextCase text_cases[] = {
    {"Empty", "", {}},
    {"FirstCharacterOfRow16", "\xB0\xA1", {15 * 94}},
    {"IdeographicSpaceIsRecordZero", "\xA1\xA1", {0}},
    {"ThreeCharactersSeventeenApart", "\xB0\xA1\xA1\xA1\xB0\xA2", {15 * 94, 0, 15 * 94 + 1}},
    {"LastCodeOfTheTable", "\xF7\xFE", {86 * 94 + 93}},
    {"LatinLettersAsFullWidthForms",
     "Zelvane",
     {full_width('Z'), full_width('e'), full_width('l'), full_width('v'), full_width('a'), full_width('n'),
      full_width('e')}},
    {"PackageNameBeforeAFullWidthDash",
     "Zel\xA3\xAD",
     {full_width('Z'), full_width('e'), full_width('l'), record_of(0xA3, 0xAD)}},
    {"SpaceIsTheIdeographicSpace", "3D S", {full_width('3'), full_width('D'), 0, full_width('S')}},
    {"OtherSingleBytesAdvanceOneEmptyCell", "\x01\x80\xFF\xA0\xB0\xA1", {none, none, none, none, 15 * 94}},
    {"LoneLeadByteStopsAtTheTerminator", std::string("\xB0\0\xB0\xA1", 4), {none}},
};

INSTANTIATE_TEST_SUITE_P(Texts, HzCells, ::testing::ValuesIn(text_cases), zelvane::test::case_name);

TEST_F(TextScreenTest, ShadowOnePixelOffKeepsBothDrawings) {
    disp_hz(101, 101, "\xB0\xA1", 8);
    disp_hz(100, 100, "\xB0\xA1", 4);
    EXPECT_EQ(glyph_at(100, 100, 4), 15 * 94);
    // the shadow shows below and right of the glyph: its bottom row and its top row's last pixel
    EXPECT_TRUE(fixture::all_pixels(101, 116, 116, 116, 8));
    EXPECT_EQ(fixture::pixel(116, 101), 8);
    EXPECT_EQ(fixture::pixel(100, 116), 0); // neither drawing reaches there
}

TEST_F(TextScreenTest, RedrawingInTheBackgroundColourErases) {
    cls(7);
    disp_hz(200, 50, "\xB0\xA1Zel", 4);
    ASSERT_EQ(glyph_at(200, 50, 4), 15 * 94);
    disp_hz(200, 50, "\xB0\xA1Zel", 7);
    EXPECT_TRUE(fixture::all_pixels(0, 0, 639, 479, 7));
}

TEST_F(TextScreenTest, PlotsRegardlessOfTheCurrentColourAndWriteMode) {
    setcolor(2);
    setwritemode(XOR_PUT);
    disp_hz(10, 10, "\xB0\xA1", 4);
    disp_hz(10, 10, "\xB0\xA1", 4); // not undone by drawing it again
    EXPECT_EQ(glyph_at(10, 10, 4), 15 * 94);
}

TEST_F(TextScreenTest, ClipsAtTheScreenEdge) {
    disp_hz(630, 470, "\xB0\xA1\xB0\xA1", 4);
    EXPECT_TRUE(fixture::all_pixels(630, 470, 639, 470, 4)); // the glyph's top row, up to the edge
    EXPECT_TRUE(fixture::all_pixels(0, 0, 629, 479, 0));     // nothing wraps round to the left
    EXPECT_TRUE(fixture::all_pixels(630, 0, 639, 469, 0));
}

// The font is only ever read where a character needs it: a code whose record is missing or
// cut short draws an empty cell and the next character still lands in its own cell.
struct ShortFontCase {
    const char* name;
    long font_bytes;
};

class HzShortFont : public ScreenTest, public ::testing::WithParamInterface<ShortFontCase> {
  protected:
    void TearDown() override {
        if (fp != nullptr) fclose(fp);
        fp = nullptr;
        ScreenTest::TearDown();
    }
};

TEST_P(HzShortFont, MissingRecordDrawsNothingAndThePenAdvances) {
    fixture::write_font("hzk16", 16 * 94);
    std::filesystem::resize_file("hzk16", static_cast<std::uintmax_t>(GetParam().font_bytes));
    ASSERT_EQ(Openlib(), 1);
    disp_hz(40, 40, "\xA1\xA2\xB1\xA1\xA1\xA3", 4); // record 1, record 16 * 94, record 2
    EXPECT_EQ(glyph_at(40, 40, 4), 1);
    EXPECT_TRUE(fixture::all_pixels(57, 40, 73, 55, 0));
    EXPECT_EQ(glyph_at(74, 40, 4), 2);
}

const ShortFontCase short_fonts[] = {
    {"RecordPastTheEnd", 16 * 94 * 32L},
    {"RecordCutShort", 16 * 94 * 32L + 31},
};

INSTANTIATE_TEST_SUITE_P(Fonts, HzShortFont, ::testing::ValuesIn(short_fonts), zelvane::test::case_name);

TEST_F(ScreenTest, OpenlibWithoutTheFontReportsAndClosesGraphics) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(Openlib(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error:can't open chinese font!");
    EXPECT_EQ(fp, nullptr);
}

TEST_F(ScreenTest, OpenlibTakesTheFontWhateverTheCaseOfItsName) {
    fixture::write_font("HZK16", 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Openlib(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(fp, nullptr);
    fclose(fp);
    fp = nullptr;
}

TEST_F(TextScreenTest, QuitEndsTheProgramWithStatusZero) {
    EXPECT_EXIT(quit(), ::testing::ExitedWithCode(0), "");
}

} // namespace
