// The font file hzk16 against the bitmap font it is built from, as pcf2bdf reads that font.
#include "netpbm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include "zelvane/test/case_name.h"

namespace {

std::vector<unsigned char> hzk16() {
    std::ifstream in(ZELVANE_RUN_DIR "/hzk16", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::array<unsigned char, 32> record(const std::vector<unsigned char>& font, unsigned b0, unsigned b1) {
    std::array<unsigned char, 32> r{};
    std::size_t at = ((b0 - 0xA1) * 94 + (b1 - 0xA1)) * 32;
    std::copy_n(font.begin() + static_cast<std::ptrdiff_t>(at), 32, r.begin());
    return r;
}

// The source font's glyphs as 16x16 records, keyed by the font's own code (GB2312 without the
// high bits), through pcf2bdf. Rows are placed by the glyph box against the 14-pixel ascent.
const std::map<unsigned, std::array<unsigned char, 32>>& bdf_glyphs() {
    static const auto glyphs = [] {
        std::map<unsigned, std::array<unsigned char, 32>> out;
        auto text = zelvane::testing::run_output("pcf2bdf '" ZELVANE_HZK16_SOURCE "'");
        if (!text) return out;
        std::istringstream in(std::string(text->begin(), text->end()));
        std::string word;
        unsigned code = 0;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        while (in >> word) {
            if (word == "ENCODING") in >> code;
            if (word == "BBX") in >> w >> h >> xoff >> yoff;
            if (word != "BITMAP") continue;
            std::array<unsigned char, 32> r{};
            const int top = 14 - (yoff + h);
            for (int row = 0; row < h; ++row) {
                std::string hex;
                in >> hex;
                unsigned long bits = std::stoul(hex, nullptr, 16);
                bits <<= 16 - 4 * static_cast<int>(hex.size()); // left-align to 16 pixels
                bits >>= xoff;
                int y = top + row;
                if (y < 0 || y >= 16) continue;
                r[2 * y] = static_cast<unsigned char>(bits >> 8);
                r[2 * y + 1] = static_cast<unsigned char>(bits & 0xFF);
            }
            out[code] = r;
        }
        return out;
    }();
    return glyphs;
}

TEST(Hzk16, HoldsOneRecordOfThirtyTwoBytesPerCodePosition) {
    EXPECT_EQ(hzk16().size(), 94u * 94u * 32u);
}

struct Known {
    const char* name;
    unsigned b0, b1;
};
void PrintTo(const Known& k, std::ostream* os) {
    *os << k.name;
}

class KnownCharacters : public ::testing::TestWithParam<Known> {};

TEST_P(KnownCharacters, RecordIsTheSourceFontsGlyph) {
    const auto& k = GetParam();
    ASSERT_FALSE(bdf_glyphs().empty()) << "pcf2bdf could not read " ZELVANE_HZK16_SOURCE;
    auto font = hzk16();
    ASSERT_EQ(font.size(), 94u * 94u * 32u);
    auto it = bdf_glyphs().find((k.b0 & 0x7F) << 8 | (k.b1 & 0x7F));
    ASSERT_NE(it, bdf_glyphs().end());
    EXPECT_EQ(record(font, k.b0, k.b1), it->second);
    EXPECT_NE(it->second, (std::array<unsigned char, 32>{})) << "a known character with no ink";
}

INSTANTIATE_TEST_SUITE_P(Characters, KnownCharacters,
                         ::testing::Values(Known{"FirstHanzi", 0xB0, 0xA1},      // 啊
                                           Known{"San", 0xC8, 0xFD},             // 三, the title
                                           Known{"Wei", 0xCE, 0xAC},             // 维
                                           Known{"Tui", 0xCD, 0xCB},             // 退, the exit button
                                           Known{"LastHanzi", 0xF7, 0xFE},       // 齄
                                           Known{"FullWidthThree", 0xA3, 0xB3},  // ３
                                           Known{"FullWidthS", 0xA3, 0xD3},      // Ｓ
                                           Known{"FullStop", 0xA1, 0xA3},        // 。
                                           Known{"FullWidthComma", 0xA3, 0xAC}), // ，
                         zelvane::test::case_name);

class BlankCodes : public ::testing::TestWithParam<Known> {};

TEST_P(BlankCodes, RecordIsEmpty) {
    auto font = hzk16();
    ASSERT_EQ(font.size(), 94u * 94u * 32u);
    EXPECT_EQ(record(font, GetParam().b0, GetParam().b1), (std::array<unsigned char, 32>{}));
}

// The source font also carries a later standard's extra rows; GB2312 leaves them undefined,
// and so does hzk16 (the demonstration ends two captions with the code AC F2 from there).
INSTANTIATE_TEST_SUITE_P(Codes, BlankCodes,
                         ::testing::Values(Known{"IdeographicSpace", 0xA1, 0xA1},
                                           Known{"UndefinedInRowTwo", 0xA2, 0xA1},
                                           Known{"ExtensionRowTwelve", 0xAC, 0xF2},
                                           Known{"EndOfLevelTwoRow", 0xD7, 0xFA},
                                           Known{"ExtensionRowNinety", 0xFA, 0xA1}),
                         zelvane::test::case_name);

} // namespace
